/*
 * Gives the commands their shared handling of options, values, messages and pen files. Arguments
 * are first sorted into flags, values and positionals, and the number, colour and size readers
 * then accept a value only as a whole. Failures are printed to standard error here, so a command
 * mostly has to return the matching exit status. Loading collects the reader's messages and
 * derives the status from them.
 */
#include "cli/cliutil.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>

#include "cli/command.h"
#include "penfile/pendocument.h"
#include "platform/fileio.h"
#include "platform/messages.h"

namespace {

bool Contains(std::initializer_list<std::string_view> list, std::string_view name)
{
    return std::find(list.begin(), list.end(), name) != list.end();
}

void PrintLine(std::string_view text)
{
    // A string_view need not end in a null character, so the length is passed as the precision.
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
}

} // namespace

const std::string* CliArgs::Value(const std::string& name) const
{
    const auto it = values.find(name);
    return it == values.end() ? nullptr : &it->second;
}

const std::string* CliArgs::Output() const
{
    // The two spellings are separate keys, so with both given -o wins, whatever their order.
    const std::string* out = Value("-o");
    return out ? out : Value("--output");
}

std::optional<CliArgs> ParseCliArgs(const std::vector<std::string>& args,
                                    std::initializer_list<std::string_view> valueOptions,
                                    std::initializer_list<std::string_view> flagOptions, std::string& error)
{
    CliArgs parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Only arguments with two dashes are split at '=': "-o=x" stays whole and ends up as an
        // unknown option. Without a '=' the name is the whole argument.
        const std::size_t equals = arg.compare(0, 2, "--") == 0 ? arg.find('=') : std::string::npos;
        const std::string name = arg.substr(0, equals);
        // A flag takes no value, so "--apply=1" falls through to the unknown options.
        if (Contains(flagOptions, name) && equals == std::string::npos) {
            parsed.flags.insert(name);
        } else if (Contains(valueOptions, name)) {
            if (equals != std::string::npos) {
                parsed.values[name] = arg.substr(equals + 1);
            } else if (i + 1 < args.size()) {
                // The next argument is taken whatever it looks like, even with a leading dash. A
                // repeated option keeps its last value.
                parsed.values[name] = args[++i];
            } else {
                error = "option " + name + " needs a value";
                return std::nullopt;
            }
        } else if (arg.size() > 1 && arg[0] == '-' && !std::isdigit(static_cast<unsigned char>(arg[1]))) {
            // A lone "-" and arguments such as "-5" do not get here; they count as positional.
            error = "unknown option " + arg;
            return std::nullopt;
        } else {
            parsed.positional.push_back(arg);
        }
    }
    return parsed;
}

// Stops at the first mistake and prints only that one. The option lists in syntax do not own their
// names, so a CliSyntax written in the call is valid just until the call ends, which is long
// enough here.
std::optional<CliArgs> ParseCliCommand(const std::vector<std::string>& args, const CliSyntax& syntax)
{
    std::string error;
    auto parsed = ParseCliArgs(args, syntax.valueOptions, syntax.flagOptions, error);
    if (!parsed) {
        syntax.UsageError(error);
        return std::nullopt;
    }
    if (parsed->positional.size() != syntax.positionals) {
        syntax.UsageError(syntax.wanted);
        return std::nullopt;
    }
    if (syntax.readsStyle && !ParseStyleOption(*parsed, parsed->style, error)) {
        syntax.UsageError(error);
        return std::nullopt;
    }
    return parsed;
}

int CliUsageError(std::string_view command, std::string_view problem, std::string_view usage)
{
    CliFailure(command, problem);
    PrintLine(usage);
    return kExitError;
}

int CliFailure(std::string_view command, std::string_view problem)
{
    std::fprintf(stderr, "velmora-cli %.*s: %.*s\n", static_cast<int>(command.size()), command.data(),
                 static_cast<int>(problem.size()), problem.data());
    return kExitError;
}

// Must run before ParseCliArgs, which would reject the option or keep only its last value. "--n=a
// --n b" adds a and then b. On failure args is unchanged, but values may already hold earlier
// finds.
bool TakeRepeatedOption(std::vector<std::string>& args, std::string_view name, std::vector<std::string>& values,
                        std::string& error)
{
    const std::string prefix = std::string(name) + "=";
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == name) {
            if (i + 1 >= args.size()) {
                error = "option " + std::string(name) + " needs a value";
                return false;
            }
            values.push_back(args[++i]);
        } else if (args[i].rfind(prefix, 0) == 0) {
            values.push_back(args[i].substr(prefix.size()));
        } else {
            rest.push_back(args[i]);
        }
    }
    args.swap(rest);
    return true;
}

std::optional<long> ParseCliInt(std::string_view text, long min, long max)
{
    long value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character it cannot use, so "12x" is caught by ptr != end; a
    // number too large for long is reported in ec. Spaces and a leading plus sign are refused too.
    if (text.empty() || ec != std::errc() || ptr != end || value < min || value > max)
        return std::nullopt;
    return value;
}

std::optional<COLORREF> ParseCliColor(std::string_view text)
{
    if (text.size() != 7 || text[0] != '#')
        return std::nullopt;
    COLORREF rgb = 0;
    for (std::size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        rgb = rgb * 16 + static_cast<COLORREF>(digit);
    }
    // The digits were gathered in written order, with red on top, while a COLORREF has red in its
    // lowest byte: "#1A2B3C" is 0x1A2B3C here and becomes 0x3C2B1A.
    return RGB(static_cast<int>(rgb >> 16), static_cast<int>((rgb >> 8) & 0xFF), static_cast<int>(rgb & 0xFF));
}

std::optional<std::pair<int, int>> ParseCliSize(std::string_view text, int max)
{
    const std::size_t x = text.find('x');
    if (x == std::string_view::npos)
        return std::nullopt;
    // Splits at the first x, so "10x20x30" fails because "20x30" is no number. Both sides are
    // limited by an int, which makes the casts below exact.
    const auto w = ParseCliInt(text.substr(0, x), 1, max);
    const auto h = ParseCliInt(text.substr(x + 1), 1, max);
    if (!w || !h)
        return std::nullopt;
    return std::pair<int, int>(static_cast<int>(*w), static_cast<int>(*h));
}

bool ParseStyleOption(const CliArgs& args, std::optional<long>& style, std::string& error)
{
    const std::string* v = args.Value("--style");
    if (!v)
        return true;
    // Checks only the range of the number; whether the file has such a line style can be told only
    // after loading.
    style = ParseCliInt(*v, 0, 65535);
    if (!style)
        error = "--style wants a line style number, not " + *v;
    return style.has_value();
}

std::string NoSuchLineStyle(long style, const std::string& path, int count)
{
    return "no line style " + std::to_string(style) + " in " + path + " (it has " + std::to_string(count) + ")";
}

int CliLoadResult::ExitCode() const
{
    switch (status) {
    case Clean: return kExitOk;
    case Damaged: return kExitFindings;
    default: return kExitError;
    }
}

CliLoadResult LoadPenFileForCli(const std::string& path, CPenDocument& doc)
{
    CliLoadResult result;
    CCapturingSink sink;
    FileResult read;
    {
        // Messages are captured only while the file is read; the block ends the redirection before
        // anything is printed.
        CScopedMessageSink scope(sink);
        read = ReadPenFile(path, doc);
    }
    result.messages = std::move(sink.messages);
    if (!read.ok) {
        result.status = CliLoadResult::Failed;
        result.messages.push_back(read.message);
    } else {
        // A file that loads but produced messages counts as damaged, and doc then holds what the
        // loading left.
        result.status = result.messages.empty() ? CliLoadResult::Clean : CliLoadResult::Damaged;
    }
    for (const std::string& message : result.messages)
        PrintLine(message);
    return result;
}

bool OutputIsAnInput(std::string_view command, const std::string& output, const std::vector<std::string>& inputs)
{
    for (const std::string& input : inputs) {
        // The first match is reported and ends the search, so the user sees one message even if
        // several inputs are the same file.
        if (IsSameFile(output, input)) {
            CliFailure(command, "the output \"" + output + "\" is the same file as the input \"" + input
                                    + "\"; nothing written");
            return true;
        }
    }
    return false;
}

bool WriteCliOutput(const std::string& path, std::span<const std::uint8_t> bytes)
{
    const FileResult written = WriteFileAtomically(path, bytes);
    if (!written.ok)
        PrintLine(written.message);
    return written.ok;
}

bool SavePenFileForCli(const std::string& path, const CPenDocument& doc)
{
    // The reason is printed without the command's name, and the caller only has to turn false into
    // its exit status.
    const FileResult written = WritePenFile(path, doc);
    if (!written.ok)
        PrintLine(written.message);
    return written.ok;
}

std::string JsonQuote(std::string_view text)
{
    std::string out = "\"";
    for (const char ch : text) {
        // Where char is signed, bytes from 0x80 up would be negative and pass the c < 0x20 test;
        // as unsigned they are copied unchanged, which keeps UTF-8 text intact.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out += ch;
            }
        }
    }
    out += '"';
    return out;
}
