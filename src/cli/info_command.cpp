/*
 * Prints the raw content of a pen file, either as readable text or as one line of JSON. RunInfo
 * loads the document and hands it to PrintText or PrintJson. The loading messages are passed on
 * only to the JSON form, and the exit status follows the load result in both.
 */
#include <cstdio>
#include <string>

#include "cli/cliutil.h"
#include "cli/command.h"
#include "penfile/pendocument.h"

namespace {

constexpr const char* kUsage =
    "usage: velmora-cli info FILE [--json]\n"
    "\n"
    "Loads FILE as the editor opens it and prints each line style's number and each pass as hex\n"
    "bytes with its extent and flags. Loading messages go to standard error, one per line.\n"
    "\n"
    "  --json   print {\"magic\": ..., \"styles\": [{\"passes\": [[bytes...], ...]}, ...], \"messages\": [...]}\n"
    "\n"
    "Exit status: 0 loaded cleanly, 1 loaded with damaged line styles, 2 not a readable pen file\n"
    "or bad usage.";

std::string HexBytes(const CLinePass& pass)
{
    std::string text;
    // Room for the longest piece: a space, two hex digits and the terminating zero.
    char byte[4];
    for (const std::uint8_t b : pass) {
        // The text is empty only before the first byte, so that byte goes without the leading
        // space: the bytes 1 and 8 give "01 08".
        std::snprintf(byte, sizeof byte, text.empty() ? "%02x" : " %02x", b);
        text += byte;
    }
    return text;
}

void PrintText(const CPenDocument& doc)
{
    const std::string magic = doc.FileMagic().empty() ? "none (empty file)" : doc.FileMagic();
    std::printf("magic %s, %d line styles\n", magic.c_str(), doc.LineStyleCount());
    for (int i = 0; i < doc.LineStyleCount(); ++i) {
        const CLineStyle& style = *doc.LineStyleAt(i);
        std::printf("%d: %zu %s\n", i, style.size(), style.size() == 1 ? "pass" : "passes");
        for (std::size_t p = 0; p < style.size(); ++p) {
            const CLinePass& pass = *style[p];
            const std::uint16_t ef = pass.GetExtentAndFlags();
            // The extent sits in the high byte and the flags in the low one: 0x0503 prints as
            // extent 5, flags 0x03.
            std::printf("  pass %zu: %s (extent %d, flags 0x%02x)\n", p,
                        pass.empty() ? "empty" : HexBytes(pass).c_str(), ef >> 8, ef & 0xFF);
        }
    }
}

void PrintJson(const CPenDocument& doc, const std::vector<std::string>& messages)
{
    // The JSON is put together by hand, so each loop writes its separator before every element but
    // the first. Strings go through JsonQuote, while bytes are plain decimal numbers. One line
    // style with the passes 1, 8 and an empty one becomes {"passes": [[1,8], []]}.
    std::string json = "{\"magic\": " + JsonQuote(doc.FileMagic()) + ", \"styles\": [";
    for (int i = 0; i < doc.LineStyleCount(); ++i) {
        json += i == 0 ? "{\"passes\": [" : ", {\"passes\": [";
        const CLineStyle& style = *doc.LineStyleAt(i);
        for (std::size_t p = 0; p < style.size(); ++p) {
            json += p == 0 ? "[" : ", [";
            for (std::size_t b = 0; b < style[p]->size(); ++b) {
                if (b > 0)
                    json += ',';
                json += std::to_string((*style[p])[b]);
            }
            json += ']';
        }
        json += "]}";
    }
    json += "], \"messages\": [";
    for (std::size_t m = 0; m < messages.size(); ++m)
        json += (m == 0 ? "" : ", ") + JsonQuote(messages[m]);
    json += "]}\n";
    std::fputs(json.c_str(), stdout);
}

int RunInfo(const std::vector<std::string>& args)
{
    const auto parsed = ParseCliCommand(args, {"info", kUsage, {}, {"--json"}, 1, "expected one FILE"});
    if (!parsed)
        return kExitError;
    CPenDocument doc;
    const CliLoadResult load = LoadPenFileForCli(parsed->positional[0], doc);
    if (load.status == CliLoadResult::Failed)
        return load.ExitCode();
    if (parsed->Has("--json"))
        PrintJson(doc, load.messages);
    else
        PrintText(doc);
    return load.ExitCode();
}

} // namespace

VELMORA_CLI_COMMAND(info, "info", "print the line styles and passes of a pen file", kUsage, RunInfo)
