/*
 * Converts pen line styles to a line-based text and back, with one table giving each pass code its
 * mnemonic and operands for both directions. Writing walks styles, passes and codes, and falls
 * back to raw byte lines for what the table cannot express. Reading cuts the text into lines and
 * tokens, tries the table forms that share a line's mnemonic, and appends the resulting bytes to
 * the pass opened last. Errors are collected with line and column instead of ending the run at the
 * first one. A change to the table changes both the text written and the text accepted.
 */
#include "penfile/textform.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>

#include "penfile/passcodes.h"
#include "penfile/pendocument.h"

namespace {

// ParseCode counts a pass towards this limit when its first bytes arrive, so empty passes do not
// count.
constexpr int kMaxNonEmptyPasses = 255;
constexpr std::size_t kMaxFileLineStyles = 65534;
// Finish holds the computed size of the whole file against this; a line style read on its own is
// not measured.
constexpr std::size_t kMaxFileBytes = 65535;
// Garbage (a binary file fed by mistake) would otherwise give one error per line.
constexpr std::size_t kMaxErrors = 20;
// Counted in bytes of the token before escaping, so 40 unprintable bytes are shown as 160
// characters.
constexpr std::size_t kMaxQuotedToken = 40;

// The kind decides both the spelling and the bytes used: a keyword takes none, a signed or
// unsigned number one, a nibble half of a shared byte, and a colour three.
enum class Kind : std::uint8_t { Keyword, Unsigned, Signed, Nibble, Color };

// Views, not C strings: the assembler compares them on every line.
struct Element {
    Kind kind;
    std::string_view word;   // the keyword, or the operand's name in messages
};

struct Form {
    std::string_view mnemonic;
    std::array<Element, 6> elements;
    // Elements from count on are empty fillers, so loops must stop at count and not at the array's
    // size.
    int count;
};

constexpr Element Word(const char* w) { return {Kind::Keyword, w}; }
constexpr Element U8(const char* name) { return {Kind::Unsigned, name}; }
constexpr Element S8(const char* name) { return {Kind::Signed, name}; }
constexpr Element Nib(const char* name) { return {Kind::Nibble, name}; }
constexpr Element Rgb() { return {Kind::Color, "colour"}; }

// Builds a table row and takes count from the number of arguments, so the two cannot disagree.
// More than six elements do not compile.
template <typename... E>
constexpr Form Make(std::string_view mnemonic, E... elements)
{
    return Form{mnemonic, {elements...}, static_cast<int>(sizeof...(E))};
}

// One text per pass code, indexed by code. The operands appear in byte order, except that a
// tick's packed byte is written as its two halves.
constexpr std::array<Form, 25> kForms = {{
    Make(""),
    Make("draw-to-end"),
    Make("draw", U8("length")),
    Make("skip", U8("length")),
    Make("tick", Word("top"), Nib("top"), Word("bottom"), Nib("bottom")),
    Make("loop"),
    Make("pen-width", U8("width")),
    Make("pen-color", Rgb()),
    Make("pen-color", Word("user")),
    Make("pen-width", Word("user")),
    Make("pen-width", Word("user"), Word("plus"), U8("width")),
    Make("limit-width-min", U8("width")),
    Make("limit-width-max", U8("width")),
    Make("angle-tick-left", Word("top"), Nib("top"), Word("bottom"), Nib("bottom")),
    Make("angle-tick-right", Word("top"), Nib("top"), Word("bottom"), Nib("bottom")),
    Make("skip-to-end"),
    Make("polygon-begin", Word("ticks"), U8("count"), Word("top"), S8("top"), Word("height"), S8("height")),
    Make("polygon-tick", Word("step"), U8("step"), Word("top"), S8("top"), Word("height"), S8("height")),
    Make("polyline-begin", Word("points"), U8("count"), Word("y"), S8("y")),
    Make("polyline-point", Word("step"), U8("step"), Word("y"), S8("y")),
    Make("brush-color", Rgb()),
    Make("brush-color", Word("user")),
    Make("brush-transparent"),
    Make("draw-to-end-short", U8("length")),
    Make("skip-to-end-short", U8("length")),
}};

// EncodeCode tests for this word before it looks in the table, so a form given the same mnemonic
// could never be read.
constexpr std::string_view kRawMnemonic = "byte";

// The codes by the length of their mnemonic, so a line's code is found among a handful.
struct MnemonicIndex {
    // Mnemonics must be shorter than this. The index is built at compile time, so a longer one, or
    // a ninth code of the same length, stops the build instead of writing past the arrays.
    static constexpr std::size_t kLongest = 32;
    std::array<std::array<std::uint8_t, 8>, kLongest> codes{};   // 0 ends a list
    constexpr MnemonicIndex()
    {
        for (std::uint8_t c = PassCode::kFirst; c <= PassCode::kLast; ++c) {
            // Codes are added in ascending order, which is also the order in which EncodeCode
            // tries them. Length 9 has the fullest list, with the five pen-width and pen-color
            // forms, codes 6 to 10.
            auto& list = codes[kForms[c].mnemonic.size()];
            std::size_t n = 0;
            while (list[n] != 0)
                ++n;
            list[n] = c;
        }
    }
};
constexpr MnemonicIndex kMnemonicIndex;

// These are the codes whose forms contain nibbles. MatchForm adds the packed byte for them alone,
// so a new form with halves must be named here or its operand never reaches the output.
bool IsTickCode(std::uint8_t c)
{
    return c == PassCode::TickMark || c == PassCode::AngleTickLeft || c == PassCode::AngleTickRight;
}

// ---- Writing ----

void AppendInt(std::string& out, int value)
{
    // Room for the longest int, -2147483648, with its 11 characters. to_chars adds no terminating
    // zero, so the end pointer marks how much to append.
    char digits[12];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

// Always writes two digits, so 5 becomes 05. Colours depend on this, because IsColorToken accepts
// exactly six digits.
void AppendHexByte(std::string& out, std::uint8_t b)
{
    static constexpr char kHex[] = "0123456789abcdef";
    out += kHex[b >> 4];
    out += kHex[b & 15];
}

void AppendRawLine(std::string& out, std::span<const std::uint8_t> bytes)
{
    out += "    ";
    out += kRawMnemonic;
    for (const std::uint8_t b : bytes) {
        out += " 0x";
        AppendHexByte(out, b);
    }
    out += '\n';
}

// Expects a complete code whose first byte is an index into kForms; AppendPass makes sure of both.
// The line is the mnemonic followed by the form's elements in order, which is the order MatchForm
// reads them in.
void AppendCodeLine(std::string& out, std::span<const std::uint8_t> code)
{
    const Form& form = kForms[code[0]];
    out += "    ";
    out += form.mnemonic;
    std::size_t next = 1;
    int half = 0;
    for (int e = 0; e < form.count; ++e) {
        const Element& element = form.elements[static_cast<std::size_t>(e)];
        out += ' ';
        switch (element.kind) {
        case Kind::Keyword: out += element.word; break;
        // The first nibble is the low half of the byte and the second the high half: 0x53 prints
        // 3, then 5. Both read code[1], so next does not move.
        case Kind::Nibble: AppendInt(out, half++ == 0 ? code[1] & 15 : code[1] >> 4); break;
        case Kind::Unsigned: AppendInt(out, code[next++]); break;
        // Without the cast a stored 0xFB would print as 251 instead of -5, and the reader would
        // refuse it as out of range for a signed operand.
        case Kind::Signed: AppendInt(out, static_cast<std::int8_t>(code[next++])); break;
        case Kind::Color:
            out += '#';
            for (int i = 0; i < 3; ++i)
                AppendHexByte(out, code[next++]);
            break;
        }
    }
    out += '\n';
}

void AppendPass(std::string& out, const CLinePass& pass)
{
    out += "  pass\n";
    const std::span<const std::uint8_t> bytes(pass.data(), pass.size());
    ForEachCode(bytes, [&](const PassCodeAt& at) {
        // The last code of a pass may claim more bytes than remain. Limiting the slice keeps it
        // inside the pass, and AppendRawLine then writes the incomplete tail byte by byte, as it
        // does for bytes that are no pass code.
        const std::size_t available = std::min<std::size_t>(static_cast<std::size_t>(at.size), bytes.size() - at.pos);
        const auto code = bytes.subspan(at.pos, available);
        if (IsPassCode(at.code) && at.complete)
            AppendCodeLine(out, code);
        else
            AppendRawLine(out, code);
    });
}

void AppendStyle(std::string& out, const CLineStyle& style, int number)
{
    out += "style ";
    AppendInt(out, number);
    out += '\n';
    for (const auto& pass : style)
        AppendPass(out, *pass);
}

// ---- Reading ----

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
    // The span points into this object, so the Tokens must stay alive while it is used. Run keeps
    // them in a local variable for that reason.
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
    // Setting bit 0x20 turns an upper case letter into its lower case one, so 'B' and 'b' both
    // give 11. The caller must have checked that the character is a hex digit.
    return (c | 0x20) - 'a' + 10;
}

bool IsColorToken(std::string_view t)
{
    // The size is tested first, so t[0] is not read from an empty token and MatchForm can index
    // all six digits afterwards.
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
    // Tells a comment from a colour: "#ff0000" opening a line is a comment, while in "pen-color
    // #ff0000 # red" it is an operand and the lone '#' ends the line. "#red" in that last place
    // would be passed on as one more token.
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
        // Answering false once the array is full is what keeps the next token from being written
        // past its end. A count of kMaxTokens therefore means that the line may hold more.
        tokens.items[tokens.count++] = t;
        return tokens.count < kMaxTokens;
    });
    return tokens;
}

// Every token, for the raw bytes line that may hold many.
std::vector<Token> TokenizeAll(std::string_view line)
{
    std::vector<Token> tokens;
    ForEachToken(line, [&](const Token& t) {
        tokens.push_back(t);
        return true;
    });
    return tokens;
}

// Columns as GNU tools count them: from 1, tab stops every 8, one column per UTF-8 character.
int ColumnOf(std::string_view line, std::size_t offset)
{
    int column = 1;
    for (std::size_t i = 0; i < offset && i < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        // A tab moves to the next of columns 9, 17, 25 and so on: from column 1 or 8 to 9, from 9
        // to 17. UTF-8 continuation bytes, 10xxxxxx in binary, leave the column as it is.
        if (c == '\t')
            column = (column - 1) / 8 * 8 + 9;
        else if ((c & 0xC0) != 0x80)
            ++column;
    }
    return column;
}

// A token as messages show it: printable ASCII as is, anything else escaped, long ones cut.
std::string Quoted(std::string_view token)
{
    std::string out = "'";
    const std::size_t shown = std::min(token.size(), kMaxQuotedToken);
    for (std::size_t i = 0; i < shown; ++i) {
        const auto c = static_cast<unsigned char>(token[i]);
        // The backslash is escaped too, as \x5c, so that a \x in a message always stands for an
        // escaped byte and never for text the user typed.
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else {
            out += "\\x";
            AppendHexByte(out, c);
        }
    }
    if (shown < token.size())
        out += "...";
    out += '\'';
    return out;
}

// A whole number: decimal with an optional sign, or 0x followed by hex digits. Values too large
// for any operand come back as one beyond the largest, so they fail the range check.
std::optional<long> ParseNumber(std::string_view t)
{
    // Clamping at every digit keeps the sum small however long the number is: the largest value
    // before a clamp is 1048576 * 16 + 15, which fits a 32-bit long.
    constexpr long kTooLarge = 1L << 20;
    int base = 10;
    bool negative = false;
    // A bare "0x" is too short for this branch and fails below at the 'x'. A sign and a hex prefix
    // do not combine, so "-0x10" is no number either.
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        base = 16;
        t.remove_prefix(2);
    } else if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
        negative = t[0] == '-';
        t.remove_prefix(1);
    }
    // Reached by an empty token or by a sign with nothing after it.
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
    // Covers Unsigned. Keywords and colours are dealt with in MatchForm before it asks for a
    // range.
    default: return {0, 255};
    }
}

// Gives only the noun part of a message, because EncodeCode joins several of these with "or"
// behind one "expected".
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
    // Four bytes suffice for the largest forms: the code plus a colour's three bytes, or plus
    // three numbers as in polygon-begin. Add does not check, so a longer form needs a larger
    // array.
    std::array<std::uint8_t, 4> bytes{};
    std::size_t size = 0;
    void Add(std::uint8_t b) { bytes[size++] = b; }
};

// Walks the form's elements and the operands in step, one token per element, and stops at the
// first that does not fit. On failure, failedAt, failure and message let EncodeCode compare this
// form with others of the same mnemonic; the bytes gathered so far are then meaningless.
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
        // Set before any check, so each early return below already carries the right position.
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
            // The token was a number of the wrong size, which is a surer explanation than a token
            // of the wrong sort. The message is therefore complete in itself and is not joined
            // with what other forms expected.
            m.failure = Failure::OutOfRange;
            m.message = "the " + std::string(element.word) + " " + std::string(t) + " is out of range "
                + std::to_string(range.min) + ".." + std::to_string(range.max);
            return m;
        }
        // Halves wait until the loop is done, since they share one byte. A signed value goes
        // through the cast as its two's complement byte, so -5 is stored as 251.
        if (element.kind == Kind::Nibble)
            halves[static_cast<std::size_t>(half++)] = *value;
        else
            m.Add(static_cast<std::uint8_t>(*value));
    }
    // The first operand is the low half: top 3 and bottom 5 give 3 | 5 << 4, which is 0x53.
    // AppendCodeLine takes it apart the same way.
    if (IsTickCode(code))
        m.Add(static_cast<std::uint8_t>(halves[0] | halves[1] << 4));
    // The whole form fitted, so the failure, if there is one, lies at the first operand after it.
    m.failedAt = static_cast<std::size_t>(form.count);
    if (operands.size() > m.failedAt) {
        m.message = "unexpected " + Quoted(operands[m.failedAt].text);
        m.failure = Failure::Surplus;
        return m;
    }
    m.ok = true;
    return m;
}

// Holds the state of one parse: the style and pass being filled, and where they began. It keeps
// views into the text, which must outlive it, and Run moves the result out, so an object serves
// for a single run.
class CTextFormParser {
public:
    CTextFormParser(std::string_view text, TextFormScope scope) : m_text(text), m_scope(scope) {}

    TextFormParse Run()
    {
        std::size_t start = 0;
        // The <= lets an empty text, or one ending in a newline, yield a last empty line, which
        // ParseLine ignores. When no newline is left, start becomes size + 1 and the loop ends.
        while (start <= m_text.size() && !Full() && !m_stopped) {
            std::size_t end = m_text.find('\n', start);
            if (end == std::string_view::npos)
                end = m_text.size();
            std::string_view line = m_text.substr(start, end - start);
            // Accepts CRLF line ends. IsBlank does not count '\r' as a blank, so it would
            // otherwise stick to the last token.
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            ++m_lineNumber;
            // Must be set before ParseLine, because Error works out columns from m_line and
            // EncodeRaw may need the whole line again.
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

    // The offset is in bytes within the current line. An error about an earlier line cannot go
    // through here and has to be added with its own position, as ParseCode and Finish do.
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
        // The number the new style will get, as styles are numbered from 0 in the order they
        // appear.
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
        // In a file the number must match the position, so a second style must say 1. For a single
        // line style any number from 0 up will do, since the position says nothing there.
        if (!given || *given < 0)
            Error(OffsetOf(tokens, 1), "expected the line style number");
        else if (m_scope == TextFormScope::File && *given != static_cast<long>(number))
            Error(tokens[1].offset, "expected line style " + std::to_string(number) + ", found " + std::string(tokens[1].text));
        if (tokens.size() > 2)
            Error(tokens[2].offset, "unexpected " + Quoted(tokens[2].text));
        // The style is added even after a wrong number or surplus tokens, so the passes below it
        // have a place to go and do not cause errors of their own.
        m_result.styles.push_back(std::make_unique<CLineStyle>());
        m_styleAt.push_back({m_lineNumber, ColumnOf(m_line, tokens[0].offset)});
        // Codes must not run on into the last pass of the style before; until the next pass line,
        // ParseCode reports them.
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
        m_pass = &m_result.styles.back()->AddPass();
        m_pass->reserve(32);   // most passes fit; saves regrowing for every few codes
        // Remembers where the pass began, because the error about too many non-empty passes is
        // only found at a later code line but should point here.
        m_passOffset = tokens[0].offset;
        m_passLine = m_lineNumber;
        m_passLineText = m_line;
        m_passTooLong = false;
    }

    void ParseCode(std::span<const Token> tokens)
    {
        // EncodeRaw appends to m_code, and after an error it may leave some bytes behind, so each
        // line has to start empty.
        m_code.clear();
        // The line is encoded before the pass is looked at, so mistakes in it are reported even
        // where its bytes have nowhere to go.
        if (!EncodeCode(tokens))
            return;
        if (!m_pass) {
            Error(tokens[0].offset, Quoted(tokens[0].text) + " before the first 'pass'");
            return;
        }
        // One message per pass is enough. Later lines are still checked for mistakes, but their
        // bytes are dropped until the next pass line.
        if (m_passTooLong)
            return;
        if (m_pass->size() + m_code.size() > kMaxPassBytes) {
            Error(tokens[0].offset, "pass longer than " + std::to_string(kMaxPassBytes) + " bytes");
            m_passTooLong = true;
            return;
        }
        // The counter moves only while the pass is still empty, that is once per pass. Comparing
        // for equality with 256 reports the excess once per line style and not again for the 257th
        // pass.
        if (m_pass->empty() && ++m_nonEmptyPasses == kMaxNonEmptyPasses + 1) {
            if (!Full())
                m_result.errors.push_back({m_passLine, ColumnOf(m_passLineText, m_passOffset),
                                           "more than " + std::to_string(kMaxNonEmptyPasses)
                                               + " non-empty passes in line style "
                                               + std::to_string(m_result.styles.size() - 1)});
        }
        m_pass->insert(m_pass->end(), m_code.begin(), m_code.end());
    }

    // The bytes of one code line into m_code, or false after reporting why not.
    bool EncodeCode(std::span<const Token> tokens)
    {
        const std::string_view mnemonic = tokens[0].text;
        const auto operands = tokens.subspan(1);
        // Tokenize stops at kMaxTokens, so a full list may be cut short and the line is split
        // again without a limit. The temporary vector lives until EncodeRaw has returned, which is
        // as long as the span is needed.
        if (mnemonic == kRawMnemonic)
            return EncodeRaw(tokens.size() < kMaxTokens ? tokens : std::span<const Token>(TokenizeAll(m_line)));
        std::optional<Match> best;
        std::vector<std::string> expected;
        // Overlong words share the last list, which keeps the index in bounds; Same then compares
        // the whole word, so length alone never makes a match.
        const auto& candidates = kMnemonicIndex.codes[std::min(mnemonic.size(), MnemonicIndex::kLongest - 1)];
        for (const std::uint8_t code : candidates) {
            if (code == 0)
                break;
            if (!Same(kForms[code].mnemonic, mnemonic))
                continue;
            Match m = MatchForm(code, operands);
            // The first form that fits wins. For "pen-width user" the plain number form fails at
            // the first operand and the second form matches.
            if (m.ok) {
                m_code.assign(m.bytes.begin(), m.bytes.begin() + static_cast<std::ptrdiff_t>(m.size));
                return true;
            }
            // The form that got furthest explains the line best, then the surest explanation;
            // what several forms expect at the same place is offered together.
            const bool same = best && m.failedAt == best->failedAt;
            // For "pen-width user x" one form finds a surplus token and another expects 'plus' at
            // the same place; Expected ranks above Surplus, so the latter is reported. For
            // "pen-width x" the forms tie, giving "expected the width or 'user', found 'x'", with
            // the repeated 'user' left out.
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
        // For a missing operand the place is taken from all the tokens, not just the operands: a
        // lone "draw" has none, and the error belongs after the mnemonic and not in column 1.
        Error(best->failedAt < operands.size() ? offset : EndOffset(tokens), std::move(message));
        return false;
    }

    // Takes any values from 0 to 255 without asking whether they form valid codes, so the raw
    // lines AppendPass writes for unknown or incomplete codes can be read back.
    bool EncodeRaw(std::span<const Token> tokens)
    {
        if (tokens.size() == 1) {
            Error(EndOffset(tokens), "expected a byte");
            return false;
        }
        for (const Token& t : tokens.subspan(1)) {
            const auto value = ParseNumber(t.text);
            if (!value) {
                Error(t.offset, "expected a byte, found " + Quoted(t.text));
                return false;
            }
            if (*value < 0 || *value > 255) {
                Error(t.offset, "the byte " + std::string(t.text) + " is out of range 0..255");
                return false;
            }
            m_code.push_back(static_cast<std::uint8_t>(*value));
        }
        return true;
    }

    void Finish()
    {
        if (m_scope == TextFormScope::OneLineStyle) {
            // Says so only when nothing else was reported; a stray pass line, for example, already
            // has its own error.
            if (m_result.styles.empty() && m_result.errors.empty())
                m_result.errors.push_back({1, 1, "no line style"});
            return;
        }
        // The share of 2 for each style is counted in full up front, so three styles start at 14,
        // and then each style's own record is added.
        std::size_t total = 8 + 2 * m_result.styles.size();
        for (std::size_t i = 0; i < m_result.styles.size(); ++i) {
            total += m_result.styles[i]->RecordSizeUnbounded();
            // Only the style at which the total first passes the limit is reported, at its own
            // style line; m_styleAt has one entry per style in the same order.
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
    // Points to a pass owned by the last style in m_result, and is null between a style line and
    // its first pass.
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

std::string PenFileToText(const CPenDocument& doc)
{
    std::string out;
    out.reserve(static_cast<std::size_t>(doc.LineStyleCount()) * 64);
    for (int i = 0; i < doc.LineStyleCount(); ++i)
        AppendStyle(out, *doc.LineStyleAt(i), i);
    return out;
}

std::string LineStyleToText(const CLineStyle& style, int number)
{
    std::string out;
    AppendStyle(out, style, number);
    return out;
}

// The text has no style line, so ParseTextForm would refuse it unless one is put in front.
std::string LinePassToText(const CLinePass& pass)
{
    std::string out;
    AppendPass(out, pass);
    return out;
}

// Problems in the text come back in the result's errors, next to whatever styles were read, so a
// caller must look at the errors before using the styles.
TextFormParse ParseTextForm(std::string_view text, TextFormScope scope)
{
    return CTextFormParser(text, scope).Run();
}

// Builds name:line:column: message, the form compilers use, which many editors can turn into a
// jump to the place.
std::string FormatTextFormError(std::string_view name, const TextFormError& error)
{
    return std::string(name) + ":" + std::to_string(error.line) + ":" + std::to_string(error.column) + ": "
        + error.message;
}
