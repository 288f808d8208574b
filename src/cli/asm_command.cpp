#include <cstdio>
#include <optional>
#include <string>

#include <QFile>
#include <QFileInfo>

#include "cli/cliutil.h"
#include "cli/command.h"
#include "penfile/pendocument.h"
#include "penfile/textform.h"

namespace {

constexpr const char* kUsage =
    "usage: velmora-cli asm TEXT -o OUT\n"
    "\n"
    "Reads the text form of a pen file (as velmora-cli disasm prints it; TEXT may be - for\n"
    "standard input) and writes the pen file OUT as the editor saves it. OUT is replaced whole\n"
    "or not at all. Errors name their place as TEXT:LINE:COLUMN: message, one per line on\n"
    "standard error; with any error nothing is written.\n"
    "\n"
    "  -o, --output OUT   the pen file to write\n"
    "\n"
    "Exit status: 0 written, 2 nothing written (errors in TEXT, TEXT unreadable, OUT not\n"
    "writable, bad usage).";

constexpr const char* kCommand = "asm";
// Far more than the text of the largest pen file; a bigger input is not a text form.
constexpr qint64 kMaxTextBytes = 64 * 1024 * 1024;

std::optional<std::string> ReadStandardInput()
{
    std::string text;
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) {
        text.append(buffer, n);
        if (text.size() > static_cast<std::size_t>(kMaxTextBytes))
            return std::nullopt;
    }
    if (std::ferror(stdin))
        return std::nullopt;
    return text;
}

std::optional<std::string> ReadTextFile(const std::string& path, std::string& reason)
{
    const QString name = QString::fromStdString(path);
    if (QFileInfo(name).isDir()) {
        reason = "is a directory";
        return std::nullopt;
    }
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        reason = file.errorString().toStdString();
        return std::nullopt;
    }
    const QByteArray data = file.read(kMaxTextBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        reason = file.errorString().toStdString();
        return std::nullopt;
    }
    if (data.size() > kMaxTextBytes) {
        reason = "too large for a text form";
        return std::nullopt;
    }
    return data.toStdString();
}

int RunAsm(const std::vector<std::string>& args)
{
    const auto parsed = ParseCliCommand(args, {kCommand, kUsage, {"-o", "--output"}, {}, 1, "expected one TEXT"});
    if (!parsed)
        return kExitError;
    const std::string* out = parsed->Output();
    if (!out)
        return CliUsageError(kCommand, "expected -o OUT", kUsage);
    const std::string& input = parsed->positional[0];
    const bool fromStdin = input == "-";
    std::optional<std::string> text;
    if (fromStdin) {
        text = ReadStandardInput();
        if (!text)
            return CliFailure(kCommand, "cannot read standard input");
    } else {
        std::string reason;
        text = ReadTextFile(input, reason);
        if (!text)
            return CliFailure(kCommand, "cannot read \"" + input + "\": " + reason);
    }
    TextFormParse result = ParseTextForm(*text);
    if (!result.Ok()) {
        const std::string name = fromStdin ? "<stdin>" : input;
        for (const TextFormError& e : result.errors)
            std::fprintf(stderr, "%s\n", FormatTextFormError(name, e).c_str());
        return kExitError;
    }
    CPenDocument doc;
    doc.ReplaceLineStyles(std::move(result.styles));
    return SavePenFileForCli(*out, doc) ? kExitOk : kExitError;
}

} // namespace

VELMORA_CLI_COMMAND(assemble, "asm", "write a pen file from its text form", kUsage, RunAsm)
