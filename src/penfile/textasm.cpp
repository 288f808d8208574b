// The text form's reader (asm): lines matched against the shared table, bytes out.
#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <utility>

#include "penfile/passcodes.h"
#include "penfile/textform.h"
#include "penfile/textformtable.h"

using namespace TextForm;

namespace {

constexpr int kMaxNonEmptyPasses = 255;
constexpr std::size_t kMaxFileLineStyles = 65534;
constexpr std::size_t kMaxFileBytes = 65535;
// Garbage (a binary file fed by mistake) would otherwise give one error per line.
constexpr std::size_t kMaxErrors = 20;
constexpr std::size_t kMaxQuotedToken = 40;

// The codes by the length of their mnemonic, so a line's code is found among a handful.
struct MnemonicIndex {
    static constexpr std::size_t kLongest = 32;
    std::array<std::array<std::uint8_t, 8>, kLongest> codes{};   // 0 ends a list
    constexpr MnemonicIndex()
    {
        for (std::uint8_t c = PassCode::kFirst; c <= PassCode::kLast; ++c) {
            auto& list = codes[kForms[c].mnemonic.size()];
            std::size_t n = 0;
            while (list[n] != 0)
                ++n;
            list[n] = c;
        }
    }
};
constexpr MnemonicIndex kMnemonicIndex;

// A tick's two halves are written back as its one packed byte.
bool IsTickCode(std::uint8_t c) { return CodeInfo(c).form == OperandForm::Packed; }

struct Token {
    std::string_view text;
    std::size_t offset;   // in the line
};

// The longest form has 7 tokens; one more is enough to name what is surplus.
constexpr std::size_t kMaxTokens = 8;

// A line's tokens without allocating: the assembler reads tens of thousands of lines.
struct Tokens {
    std::array<Token, kMaxTokens> items;
    std::size_t count = 0;
    std::span<const Token> All() const { return std::span(items.data(), count); }
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Words here are a few letters long: a plain loop beats a call to memcmp.
bool Same(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    return (c | 0x20) - 'a' + 10;
}

bool IsColorToken(std::string_view t)
{
    return t.size() == 7 && t[0] == '#' && std::all_of(t.begin() + 1, t.end(), IsHexDigit);
}

// Calls add(Token) for each of the line's tokens up to its comment, until add answers false. A
// comment starts with '#' as the first thing on a line or with a '#' that stands alone ("# ...");
// any other '#' begins a colour.
template <typename Add>
void ForEachToken(std::string_view line, Add&& add)
{
    const char* const begin = line.data();
    const char* const end = begin + line.size();
    const char* p = begin;
    bool first = true;
    while (true) {
        while (p != end && IsBlank(*p))
            ++p;
        if (p == end)
            return;
        const char* tokenEnd = p + 1;
        while (tokenEnd != end && !IsBlank(*tokenEnd))
            ++tokenEnd;
        const std::string_view text(p, static_cast<std::size_t>(tokenEnd - p));
        if (*p == '#' && (first || text.size() == 1))
            return;
        if (!add(Token{text, static_cast<std::size_t>(p - begin)}))
            return;
        first = false;
        p = tokenEnd;
    }
}

Tokens Tokenize(std::string_view line)
{
    Tokens tokens;
    ForEachToken(line, [&](const Token& t) {
        tokens.items[tokens.count++] = t;
        return tokens.count < kMaxTokens;
    });
    return tokens;
}

// Columns as GNU tools count them: from 1, tab stops every 8, one column per UTF-8 character.
int ColumnOf(std::string_view line, std::size_t offset)
{
    int column = 1;
    for (std::size_t i = 0; i < offset && i < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        if (c == '\t')
            column = (column - 1) / 8 * 8 + 9;
        else if ((c & 0xC0) != 0x80)
            ++column;
    }
    return column;
}

// A token as messages show it: printable ASCII as is, anything else escaped, cut to a few
// dozen characters as shown.
std::string Quoted(std::string_view token)
{
    std::string out = "'";
    std::size_t i = 0;
    for (; i < token.size() && out.size() <= kMaxQuotedToken; ++i) {
        const auto c = static_cast<unsigned char>(token[i]);
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else {
            out += "\\x";
            AppendHexByte(out, c);
        }
    }
    if (i < token.size())
        out += "...";
    out += '\'';
    return out;
}

// A number as messages show it: as written, unless it is long.
std::string Cut(std::string_view token)
{
    return token.size() <= kMaxQuotedToken ? std::string(token) : std::string(token.substr(0, kMaxQuotedToken)) + "...";
}

// A whole number: decimal with an optional sign, or 0x followed by hex digits. Values too large
// for any operand come back as one beyond the largest, so they fail the range check.
std::optional<long> ParseNumber(std::string_view t)
{
    constexpr long kTooLarge = 1L << 20;
    int base = 10;
    bool negative = false;
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        base = 16;
        t.remove_prefix(2);
    } else if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
        negative = t[0] == '-';
        t.remove_prefix(1);
    }
    if (t.empty())
        return std::nullopt;
    long value = 0;
    for (const char c : t) {
        const bool digit = base == 16 ? IsHexDigit(c) : c >= '0' && c <= '9';
        if (!digit)
            return std::nullopt;
        value = std::min(kTooLarge, value * base + HexValue(c));
    }
    return negative ? -value : value;
}

struct Range {
    long min;
    long max;
};

Range RangeOf(Kind kind)
{
    switch (kind) {
    case Kind::Signed: return {-128, 127};
    case Kind::Nibble: return {0, 15};
    default: return {0, 255};
    }
}

std::string Expectation(const Element& e)
{
    if (e.kind == Kind::Keyword)
        return "'" + std::string(e.word) + "'";
    if (e.kind == Kind::Color)
        return "a colour #rrggbb";
    return "the " + std::string(e.word);
}

// How sure a failed form is of its explanation.
enum class Failure : std::uint8_t { Surplus, Expected, OutOfRange };

// How far one form got on a line's operands.
struct Match {
    bool ok = false;
    std::size_t failedAt = 0;   // operand token index of the failure (may be one past the last)
    Failure failure = Failure::Expected;
    std::string message;        // what was expected, or the whole explanation
    std::array<std::uint8_t, 4> bytes{};
    std::size_t size = 0;
    void Add(std::uint8_t b) { bytes[size++] = b; }
};

Match MatchForm(std::uint8_t code, std::span<const Token> operands)
{
    const Form& form = kForms[code];
    Match m;
    m.Add(code);
    std::array<long, 2> halves{};
    int half = 0;
    for (int e = 0; e < form.count; ++e) {
        const Element& element = form.elements[static_cast<std::size_t>(e)];
        const std::size_t index = static_cast<std::size_t>(e);
        m.failedAt = index;
        if (index >= operands.size()) {
            m.message = Expectation(element);
            return m;
        }
        const std::string_view t = operands[index].text;
        if (element.kind == Kind::Keyword) {
            if (!Same(t, element.word)) {
                m.message = Expectation(element);
                return m;
            }
            continue;
        }
        if (element.kind == Kind::Color) {
            if (!IsColorToken(t)) {
                m.message = Expectation(element);
                return m;
            }
            for (int i = 0; i < 3; ++i)
                m.Add(static_cast<std::uint8_t>(HexValue(t[1 + 2 * i]) * 16 + HexValue(t[2 + 2 * i])));
            continue;
        }
        const auto value = ParseNumber(t);
        if (!value) {
            m.message = Expectation(element);
            return m;
        }
        const Range range = RangeOf(element.kind);
        if (*value < range.min || *value > range.max) {
            m.failure = Failure::OutOfRange;
            m.message = "the " + std::string(element.word) + " " + Cut(t) + " is out of range "
                + std::to_string(range.min) + ".." + std::to_string(range.max);
            return m;
        }
        if (element.kind == Kind::Nibble)
            halves[static_cast<std::size_t>(half++)] = *value;
        else
            m.Add(static_cast<std::uint8_t>(*value));
    }
    if (IsTickCode(code))
        m.Add(static_cast<std::uint8_t>(halves[0] | halves[1] << 4));
    m.failedAt = static_cast<std::size_t>(form.count);
    if (operands.size() > m.failedAt) {
        m.message = "unexpected " + Quoted(operands[m.failedAt].text);
        m.failure = Failure::Surplus;
        return m;
    }
    m.ok = true;
    return m;
}

class CTextFormParser {
public:
    CTextFormParser(std::string_view text, TextFormScope scope) : m_text(text), m_scope(scope) {}

    TextFormParse Run()
    {
        std::size_t start = 0;
        while (start <= m_text.size() && !Full() && !m_stopped) {
            std::size_t end = m_text.find('\n', start);
            if (end == std::string_view::npos)
                end = m_text.size();
            std::string_view line = m_text.substr(start, end - start);
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            ++m_lineNumber;
            m_line = line;
            const Tokens tokens = Tokenize(line);
            ParseLine(tokens.All());
            start = end + 1;
        }
        Finish();
        return std::move(m_result);
    }

private:
    struct StyleAt {
        int line;
        int column;
    };

    bool Full() const { return m_result.errors.size() >= kMaxErrors; }

    void Error(std::size_t offset, std::string message)
    {
        if (!Full())
            m_result.errors.push_back({m_lineNumber, ColumnOf(m_line, offset), std::move(message)});
    }

    // The place just after the last token, for what is missing at the end of a line.
    std::size_t EndOffset(std::span<const Token> tokens) const
    {
        return tokens.empty() ? 0 : tokens.back().offset + tokens.back().text.size();
    }

    std::size_t OffsetOf(std::span<const Token> tokens, std::size_t index) const
    {
        return index < tokens.size() ? tokens[index].offset : EndOffset(tokens);
    }

    void ParseLine(std::span<const Token> tokens)
    {
        if (tokens.empty())
            return;
        const std::string_view word = tokens[0].text;
        if (word == "style")
            ParseStyle(tokens);
        else if (word == "pass")
            ParsePass(tokens);
        else
            ParseCode(tokens);
    }

    void ParseStyle(std::span<const Token> tokens)
    {
        const std::size_t number = m_result.styles.size();
        if (m_scope == TextFormScope::OneLineStyle && number == 1) {
            Error(tokens[0].offset, "more than one line style");
            m_stopped = true;
            return;
        }
        if (m_scope == TextFormScope::File && number == kMaxFileLineStyles) {
            Error(tokens[0].offset, "more than " + std::to_string(kMaxFileLineStyles) + " line styles");
            m_stopped = true;
            return;
        }
        const auto given = tokens.size() > 1 ? ParseNumber(tokens[1].text) : std::nullopt;
        if (!given || *given < 0)
            Error(OffsetOf(tokens, 1), "expected the line style number");
        else if (m_scope == TextFormScope::File && *given != static_cast<long>(number))
            Error(tokens[1].offset, "expected line style " + std::to_string(number) + ", found " + Cut(tokens[1].text));
        if (tokens.size() > 2)
            Error(tokens[2].offset, "unexpected " + Quoted(tokens[2].text));
        m_result.styles.push_back(std::make_unique<CLineStyle>());
        m_styleAt.push_back({m_lineNumber, ColumnOf(m_line, tokens[0].offset)});
        m_pass = nullptr;
        m_nonEmptyPasses = 0;
    }

    void ParsePass(std::span<const Token> tokens)
    {
        if (m_result.styles.empty()) {
            Error(tokens[0].offset, "'pass' before the first 'style'");
            return;
        }
        if (tokens.size() > 1)
            Error(tokens[1].offset, "unexpected " + Quoted(tokens[1].text));
        CLineStyle& style = *m_result.styles.back();
        // The editor holds no more passes, empty or not, in one line style.
        if (m_scope == TextFormScope::OneLineStyle && style.size() == static_cast<std::size_t>(CLineStyle::kMaxPasses)) {
            Error(tokens[0].offset, "more than " + std::to_string(CLineStyle::kMaxPasses) + " passes in a line style");
            m_stopped = true;
            return;
        }
        m_pass = &style.AddPass();
        m_passOffset = tokens[0].offset;
        m_passLine = m_lineNumber;
        m_passLineText = m_line;
        m_passTooLong = false;
    }

    void ParseCode(std::span<const Token> tokens)
    {
        m_code.clear();
        if (!EncodeCode(tokens))
            return;
        if (!m_pass) {
            Error(tokens[0].offset, Quoted(tokens[0].text) + " before the first 'pass'");
            return;
        }
        if (m_passTooLong)
            return;
        if (m_pass->size() + m_code.size() > kMaxPassBytes) {
            Error(tokens[0].offset, "pass longer than " + std::to_string(kMaxPassBytes) + " bytes");
            m_passTooLong = true;
            return;
        }
        if (m_pass->empty() && ++m_nonEmptyPasses == kMaxNonEmptyPasses + 1) {
            if (!Full())
                m_result.errors.push_back({m_passLine, ColumnOf(m_passLineText, m_passOffset),
                                           "more than " + std::to_string(kMaxNonEmptyPasses)
                                               + " non-empty passes in line style "
                                               + std::to_string(m_result.styles.size() - 1)});
        }
        if (m_pass->empty())
            m_pass->reserve(32);   // most passes fit; saves regrowing for every few codes
        m_pass->insert(m_pass->end(), m_code.begin(), m_code.end());
    }

    // The bytes of one code line into m_code, or false after reporting why not.
    bool EncodeCode(std::span<const Token> tokens)
    {
        const std::string_view mnemonic = tokens[0].text;
        const auto operands = tokens.subspan(1);
        if (mnemonic == kRawMnemonic)
            return EncodeRaw();
        std::optional<Match> best;
        std::vector<std::string> expected;
        const auto& candidates = kMnemonicIndex.codes[std::min(mnemonic.size(), MnemonicIndex::kLongest - 1)];
        for (const std::uint8_t code : candidates) {
            if (code == 0)
                break;
            if (!Same(kForms[code].mnemonic, mnemonic))
                continue;
            Match m = MatchForm(code, operands);
            if (m.ok) {
                m_code.assign(m.bytes.begin(), m.bytes.begin() + static_cast<std::ptrdiff_t>(m.size));
                return true;
            }
            // The form that got furthest explains the line best, then the surest explanation;
            // what several forms expect at the same place is offered together.
            const bool same = best && m.failedAt == best->failedAt;
            if (!best || m.failedAt > best->failedAt || (same && m.failure > best->failure)) {
                expected.assign(1, m.message);
                best = std::move(m);
            } else if (same && m.failure == Failure::Expected && best->failure == Failure::Expected
                       && std::find(expected.begin(), expected.end(), m.message) == expected.end()) {
                expected.push_back(m.message);
            }
        }
        if (!best) {
            Error(tokens[0].offset, "unknown mnemonic " + Quoted(mnemonic));
            return false;
        }
        const std::size_t offset = OffsetOf(operands, best->failedAt);
        if (best->failure != Failure::Expected) {
            Error(offset, best->message);
            return false;
        }
        std::string message = "expected ";
        for (std::size_t i = 0; i < expected.size(); ++i)
            message += (i == 0 ? "" : " or ") + expected[i];
        if (best->failedAt < operands.size())
            message += ", found " + Quoted(operands[best->failedAt].text);
        Error(best->failedAt < operands.size() ? offset : EndOffset(tokens), std::move(message));
        return false;
    }

    // The bytes of a raw line, read token by token: one byte more than a pass holds is enough to
    // tell it is too long, however long the line.
    bool EncodeRaw()
    {
        bool first = true;
        bool ok = true;
        std::size_t end = 0;
        ForEachToken(m_line, [&](const Token& t) {
            end = t.offset + t.text.size();
            if (std::exchange(first, false))
                return true;
            const auto value = ParseNumber(t.text);
            if (!value) {
                Error(t.offset, "expected a byte, found " + Quoted(t.text));
                ok = false;
            } else if (*value < 0 || *value > 255) {
                Error(t.offset, "the byte " + Cut(t.text) + " is out of range 0..255");
                ok = false;
            } else {
                m_code.push_back(static_cast<std::uint8_t>(*value));
            }
            return ok && m_code.size() <= kMaxPassBytes;
        });
        if (ok && m_code.empty()) {
            Error(end, "expected a byte");
            return false;
        }
        return ok;
    }

    void Finish()
    {
        if (m_scope == TextFormScope::OneLineStyle) {
            if (m_result.styles.empty() && m_result.errors.empty())
                m_result.errors.push_back({1, 1, "no line style"});
            return;
        }
        std::size_t total = 8 + 2 * m_result.styles.size();
        for (std::size_t i = 0; i < m_result.styles.size(); ++i) {
            total += m_result.styles[i]->RecordSizeUnbounded();
            if (total > kMaxFileBytes) {
                if (!Full())
                    m_result.errors.push_back({m_styleAt[i].line, m_styleAt[i].column,
                                               "pen file larger than " + std::to_string(kMaxFileBytes)
                                                   + " bytes from line style " + std::to_string(i) + " on"});
                return;
            }
        }
    }

    std::string_view m_text;
    TextFormScope m_scope;
    TextFormParse m_result;
    std::vector<StyleAt> m_styleAt;
    int m_lineNumber = 0;
    std::string_view m_line;
    CLinePass* m_pass = nullptr;
    std::vector<std::uint8_t> m_code;   // the bytes of the line being read
    std::size_t m_passOffset = 0;
    int m_passLine = 0;
    std::string_view m_passLineText;
    bool m_passTooLong = false;
    int m_nonEmptyPasses = 0;
    bool m_stopped = false;   // what follows cannot be read sensibly
};

} // namespace

TextFormParse ParseTextForm(std::string_view text, TextFormScope scope)
{
    if (text.size() > kMaxTextFormBytes) {
        TextFormParse refused;
        refused.errors.push_back({1, 1, "text longer than " + std::to_string(kMaxTextFormBytes)
                                            + " bytes, more than the text of any pen file"});
        return refused;
    }
    return CTextFormParser(text, scope).Run();
}

std::string FormatTextFormError(std::string_view name, const TextFormError& error)
{
    return std::string(name) + ":" + std::to_string(error.line) + ":" + std::to_string(error.column) + ": "
        + error.message;
}
