/*
 * Checks the text form of pen files in both directions: documents are printed to text, the text is
 * parsed back, and the pass bytes, the stored file and the reprinted text are compared. The input
 * comes from two pen files, seeded random line styles and a table with one case per code. The
 * second half feeds the parser text it must refuse and compares the message with its line and
 * column, then tries the size limits from both sides. Parsing runs in two scopes: a whole file,
 * whose line styles are numbered from 0, and a single line style, which may carry another number.
 * The small helpers at the top turn parse results into plain values that can be compared and
 * printed.
 */
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "randompass.h"
#include "penfile/contents.h"
#include "penfile/pendocument.h"
#include "penfile/textform.h"
#include "platform/messages.h"

namespace {

// A file that cannot be opened gives an empty result, not an error, so a test that could pass on
// empty input has to check for that itself.
Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Loads bytes as the editor does, the loading messages caught.
void LoadQuietly(CPenDocument& doc, const Bytes& bytes)
{
    // The sink is declared before the scope that refers to it, so it is destroyed after the scope
    // has ended.
    CCapturingSink sink;
    CScopedMessageSink scope(sink);
    doc.Load(bytes);
}

// The parsed table as a document, to store it.
void Adopt(CPenDocument& doc, TextFormParse& parsed)
{
    // The table is moved out of parsed, so anything that still has to look at parsed.styles must
    // do so before this call.
    doc.ReplaceLineStyles(std::move(parsed.styles));
}

// Copies the bytes out of the styles so that two tables compare by content and not by pointer.
// Empty styles and empty passes keep their place as empty lists, so losing one makes the
// comparison fail.
std::vector<std::vector<Bytes>> ContentsOf(const LineStyleTable& styles)
{
    std::vector<std::vector<Bytes>> out;
    for (const auto& style : styles)
        out.push_back(PassesOf(*style));
    return out;
}

// Gives one line per error and an empty string when there are none. The "t" takes the place of the
// file name in front of line and column.
std::string ErrorsOf(const TextFormParse& parsed)
{
    std::string out;
    for (const TextFormError& e : parsed.errors)
        out += FormatTextFormError("t", e) + "\n";
    return out;
}

// Text of the file, back to bytes: what asm(disasm(f)) writes must be what save writes.
void ExpectFileRoundTrip(const Bytes& file)
{
    // The reference is the document after loading, not the raw file, because loading a damaged
    // file keeps only part of what its records claim.
    CPenDocument loaded;
    LoadQuietly(loaded, file);
    const std::string text = PenFileToText(loaded);
    TextFormParse parsed = ParseTextForm(text);
    // A failed ASSERT returns from this helper alone; the calling test goes on with its next file
    // or round.
    ASSERT_TRUE(parsed.Ok()) << ErrorsOf(parsed);
    // This has to come before Adopt, which empties parsed of its styles.
    EXPECT_EQ(ContentsOf(parsed.styles), ContentsOf(loaded));
    CPenDocument assembled;
    Adopt(assembled, parsed);
    EXPECT_EQ(assembled.Store(), loaded.Store());
    // Printing the assembled document must give the same text again, so the printed form is a
    // fixed point of parsing and printing.
    EXPECT_EQ(PenFileToText(assembled), text);
}

TEST(TextForm, SampleAndDamagedFilesComeBackAsSaveWritesThem)
{
    for (const std::string& path : {std::string(VELMORA_SOURCE_DIR) + "/res/samples/sample.pen",
                                   std::string(VELMORA_TEST_DATA) + "/damaged.pen"}) {
        SCOPED_TRACE(path);
        const Bytes file = ReadFile(path);
        // Without this check a missing file would go through the round trip as empty input and
        // could pass unnoticed.
        ASSERT_FALSE(file.empty());
        ExpectFileRoundTrip(file);
    }
}

TEST(TextForm, DamagedFixtureShowsWhatLoadingKept)
{
    CPenDocument doc;
    LoadQuietly(doc, ReadFile(std::string(VELMORA_TEST_DATA) + "/damaged.pen"));
    // The expected pieces below run on into the next "style" header where nothing more may follow.
    // That is how the text for style 2 shows that its pass is really empty.
    const std::string text = PenFileToText(doc);
    // The pass of the record that ends early keeps its one code and the zero padding.
    EXPECT_NE(text.find("style 8\n  pass\n    tick top 5 bottom 3\n    byte 0x00\n    byte 0x00\n    byte 0x00\n"),
              std::string::npos)
        << text;
    // A record whose L is 0 leaves an empty pass, which is printed.
    EXPECT_NE(text.find("style 2\n  pass\nstyle 3\n"), std::string::npos) << text;
    // The polygon group cut back to its head.
    EXPECT_NE(text.find("style 5\n  pass\n    draw-to-end\n    polygon-begin ticks 3 top 4 height 2\nstyle 6\n"), std::string::npos)
        << text;
}

// Random well-formed passes, random bytes (what a damaged record keeps) and empty passes.
TEST(TextForm, RandomLineStylesRoundTripExactly)
{
    // Both generators have fixed seeds, so a failing round comes back on the next run.
    CRandomPass random(1313);
    std::mt19937 rng(77);
    for (int round = 0; round < 40; ++round) {
        CPenDocument doc;
        // The scope lives until the end of the round, so printing and storing below happen while
        // it is still open.
        CGestureScope build(doc, "Build");
        const int styles = random.Int(0, 12);
        for (int s = 0; s < styles; ++s) {
            CLineStyle style;
            const int passes = random.Int(0, 4);
            for (int p = 0; p < passes; ++p) {
                Bytes bytes;
                // Case 0 leaves the pass empty, case 1 fills it with arbitrary bytes, and the
                // remaining values take a generated pass.
                switch (random.Int(0, 3)) {
                case 0: break;
                case 1: {
                    // 254 bytes is the most the parser accepts in a pass; one byte more would
                    // print as text that it then refuses.
                    bytes.resize(static_cast<std::size_t>(random.Int(1, 254)));
                    for (auto& b : bytes)
                        b = static_cast<std::uint8_t>(rng());
                    break;
                }
                default: bytes = random.Next(); break;
                }
                style.AddPass(CLinePass(bytes.begin(), bytes.end()));
            }
            doc.AddLineStyle(style.Clone());
        }
        const std::string text = PenFileToText(doc);
        const TextFormParse parsed = ParseTextForm(text);
        ASSERT_TRUE(parsed.Ok()) << ErrorsOf(parsed) << text;
        // Compares with the document in memory first. The stored file then goes through loading as
        // well, where the comparison is with what loading gives back.
        ASSERT_EQ(ContentsOf(parsed.styles), ContentsOf(doc)) << text;
        ExpectFileRoundTrip(doc.Store());
    }
}

TEST(TextForm, EveryCodeHasItsLine)
{
    // Pairs the bytes of a pass with the line they print as. Ticks hold top in the low half of the
    // byte and bottom in the high half: 0x32 is top 2, bottom 3. Heights and y are signed bytes:
    // 0xFB is 251 - 256 = -5. Colours are stored red, green, blue. A byte outside the known codes,
    // or a code whose operands are cut short, falls back to the raw "byte" form, so no content is
    // lost.
    const std::vector<std::pair<Bytes, std::string>> cases = {
        {{1}, "draw-to-end"},
        {{2, 5}, "draw 5"},
        {{3, 255}, "skip 255"},
        {{4, 0x32}, "tick top 2 bottom 3"},
        {{5}, "loop"},
        {{6, 3}, "pen-width 3"},
        {{7, 255, 0, 0x0a}, "pen-color #ff000a"},
        {{8}, "pen-color user"},
        {{9}, "pen-width user"},
        {{10, 2}, "pen-width user plus 2"},
        {{11, 1}, "limit-width-min 1"},
        {{12, 6}, "limit-width-max 6"},
        {{13, 0x21}, "angle-tick-left top 1 bottom 2"},
        {{14, 0xF0}, "angle-tick-right top 0 bottom 15"},
        {{15}, "skip-to-end"},
        {{16, 2, 3, 0xFB}, "polygon-begin ticks 2 top 3 height -5"},
        {{17, 4, 0x80, 0x7F}, "polygon-tick step 4 top -128 height 127"},
        {{18, 1, 0xFC}, "polyline-begin points 1 y -4"},
        {{19, 10, 6}, "polyline-point step 10 y 6"},
        {{20, 0, 0x80, 0xFF}, "brush-color #0080ff"},
        {{21}, "brush-color user"},
        {{22}, "brush-transparent"},
        {{23, 7}, "draw-to-end-short 7"},
        {{24, 0}, "skip-to-end-short 0"},
        {{0}, "byte 0x00"},
        {{25}, "byte 0x19"},
        {{0xFF}, "byte 0xff"},
        {{2}, "byte 0x02"},                   // its length is missing
        {{16, 2, 3}, "byte 0x10 0x02 0x03"},  // the last code, cut short
    };
    for (const auto& [bytes, line] : cases) {
        SCOPED_TRACE(line);
        CLineStyle style = StyleOf({bytes});
        const std::string text = LineStyleToText(style, 4);
        EXPECT_EQ(text, "style 4\n  pass\n    " + line + "\n");
        // The single-style scope is needed because the header says 4; in a whole file the first
        // line style must be number 0.
        const TextFormParse parsed = ParseTextForm(text, TextFormScope::OneLineStyle);
        ASSERT_TRUE(parsed.Ok()) << ErrorsOf(parsed);
        EXPECT_EQ(PassesOf(*parsed.styles.at(0)), std::vector<Bytes>{bytes});
    }
}

TEST(TextForm, ManualListsEveryForm)
{
    const Bytes manual = ReadFile(std::string(VELMORA_SOURCE_DIR) + "/res/manual/index.html");
    const std::string html(manual.begin(), manual.end());
    ASSERT_FALSE(html.empty());
    // One code of each kind, with operands wherever it has some; the manual shows each form.
    for (std::uint8_t code = PassCode::kFirst; code <= PassCode::kLast; ++code) {
        // CodeSize counts the code byte itself, so the operands after it are all zero. The cut
        // further down relies on that.
        Bytes bytes(static_cast<std::size_t>(CodeSize(code)), 0);
        bytes[0] = code;
        const std::string text = LineStyleToText(StyleOf({bytes}), 0);
        // The "pass" line is indented by two spaces, so the first run of four is the indent of the
        // code's own line.
        const std::string line = text.substr(text.find("    ") + 4);
        // The form up to its first operand: "polygon-tick step 0 top 0 height 0" -> "polygon-tick step".
        std::string words = line.substr(0, line.find_first_of("0#\n"));
        // With zero operands the form ends at the first 0, at the # of a colour, or at the line
        // end. "pen-width user plus 0" becomes "pen-width user plus " and loses its last space
        // here.
        if (words.back() == ' ')
            words.pop_back();
        // The closing tag is left out of the search because the words stop before the first
        // operand.
        EXPECT_NE(html.find("<code>" + words), std::string::npos) << words;
    }
    // The raw form belongs to bytes outside the range of codes, so the loop above does not reach
    // it.
    EXPECT_NE(html.find("<code>byte 0x19</code>"), std::string::npos);
}

TEST(TextForm, FreeFormTextReadsToItsCanonicalForm)
{
    // Mixes what a person may type: CRLF and LF, blank lines, comments, tabs, missing indents,
    // hexadecimal numbers, a plus sign and two raw bytes on one line.
    const std::string text =
        "# two line styles\r\n"
        "style 0   # empty\r\n"
        "\r\n"
        "style\t0x1\n"
        "pass\n"
        "\tpen-color #FF00aa   # upper case is fine\n"
        "  draw 0x0c\n"
        "  polyline-begin points 1 y +3\n"
        "  polyline-point step 2 y -3\n"
        "  byte 25 0x00\n"
        "  pass\n"
        "#deface is a comment at the start of a line\n";
    const TextFormParse parsed = ParseTextForm(text);
    ASSERT_TRUE(parsed.Ok()) << ErrorsOf(parsed);
    // Style 0 has no pass at all, while style 1 has a full pass and an empty one. In the bytes,
    // 0x0c has become 12 and y -3 has become 256 - 3 = 0xFD.
    EXPECT_EQ(ContentsOf(parsed.styles),
              (std::vector<std::vector<Bytes>>{{}, {{7, 255, 0, 0xAA, 2, 12, 18, 1, 3, 19, 2, 0xFD, 25, 0}, {}}}));
    CPenDocument doc;
    CGestureScope build(doc, "Build");
    // parsed is const here, so the styles are cloned into the document instead of being moved as
    // Adopt does.
    for (const auto& style : parsed.styles)
        doc.AddLineStyle(style->Clone());
    // The canonical form drops comments and the plus sign, writes lengths in decimal and colours
    // in lower case, and gives each raw byte its own line.
    EXPECT_EQ(PenFileToText(doc),
              "style 0\n"
              "style 1\n"
              "  pass\n"
              "    pen-color #ff00aa\n"
              "    draw 12\n"
              "    polyline-begin points 1 y 3\n"
              "    polyline-point step 2 y -3\n"
              "    byte 0x19\n"
              "    byte 0x00\n"
              "  pass\n");
}

TEST(TextForm, RawBytesLineTakesAnyNumberOfBytes)
{
    std::string line = "    byte";
    Bytes expected;
    // The values run from 200 to 219, which fit in a byte and lie above the known codes.
    for (int i = 0; i < 20; ++i) {
        line += " " + std::to_string(200 + i);
        expected.push_back(static_cast<std::uint8_t>(200 + i));
    }
    const TextFormParse parsed = ParseTextForm("style 0\n  pass\n" + line + "\n");
    ASSERT_TRUE(parsed.Ok()) << ErrorsOf(parsed);
    EXPECT_EQ(ContentsOf(parsed.styles), (std::vector<std::vector<Bytes>>{{expected}}));
}

TEST(TextForm, EmptyTextIsAFileWithoutLineStyles)
{
    // Empty text is valid for a whole file; the single-style scope refuses the same text with "no
    // line style".
    TextFormParse parsed = ParseTextForm("");
    ASSERT_TRUE(parsed.Ok());
    CPenDocument doc;
    Adopt(doc, parsed);
    // These are the 8 bytes that the size sum in FileLimitsAreErrorsAtTheLineStyle starts from.
    EXPECT_EQ(doc.Store(), (Bytes{'P', 'E', 'N', '2', 8, 0, 0, 0}));
}

// One refused text. Further errors may follow the first one, but they are not compared.
struct ErrorCase {
    const char* what;
    std::string text;
    std::string error;   // the first error as "t:LINE:COLUMN: message"
};

// Appends line to prefix count times and adds nothing between them, so the caller supplies the
// newlines. A count of 0 gives the prefix alone.
std::string Lines(const std::string& prefix, const std::string& line, int count)
{
    std::string out = prefix;
    for (int i = 0; i < count; ++i)
        out += line;
    return out;
}

TEST(TextForm, ErrorsNameTheirPlace)
{
    const std::string head = "style 0\n  pass\n";
    // 127 two-byte codes fill 254 bytes; the next one is too many.
    const std::string fullPass = Lines(head, "    draw 1\n", 127);
    const std::string manyPasses = Lines("style 0\n", "  pass\n    loop\n", 255) + "  pass\n  pass\n    loop\n";
    // Columns count from 1 and point at the offending word. When something is missing they point
    // just past the last word: "    draw" is 8 characters long, so the length is expected at
    // column 9. A tab moves to the next stop, so in the tab case a space and a tab put the word at
    // column 9, not 3.
    const std::vector<ErrorCase> cases = {
        {"unknown mnemonic", head + "    drwa 5\n", "t:3:5: unknown mnemonic 'drwa'"},
        {"length too long", head + "    draw 256\n", "t:3:10: the length 256 is out of range 0..255"},
        {"hex too long", head + "    skip 0x100\n", "t:3:10: the length 0x100 is out of range 0..255"},
        {"negative length", head + "    draw -1\n", "t:3:10: the length -1 is out of range 0..255"},
        {"huge number", head + "    draw 99999999999999999999\n",
         "t:3:10: the length 99999999999999999999 is out of range 0..255"},
        {"tick half", head + "    tick top 16 bottom 0\n", "t:3:14: the top 16 is out of range 0..15"},
        {"signed", head + "    polygon-begin ticks 1 top -129 height 0\n",
         "t:3:31: the top -129 is out of range -128..127"},
        {"missing operand", head + "    draw\n", "t:3:9: expected the length"},
        {"missing keyword", head + "    tick top 1\n", "t:3:15: expected 'bottom'"},
        {"wrong keyword", head + "    tick top 1 botom 2\n", "t:3:16: expected 'bottom', found 'botom'"},
        {"two readings", head + "    pen-width x\n", "t:3:15: expected the width or 'user', found 'x'"},
        {"three readings", head + "    pen-width user 2\n", "t:3:20: expected 'plus', found '2'"},
        {"not a number", head + "    draw 5x\n", "t:3:10: expected the length, found '5x'"},
        {"bad colour", head + "    brush-color #12345g\n",
         "t:3:17: expected a colour #rrggbb or 'user', found '#12345g'"},
        {"extra operand", head + "    loop 3\n", "t:3:10: unexpected '3'"},
        {"extra after style", "style 0 x\n", "t:1:9: unexpected 'x'"},
        {"extra after pass", "style 0\npass 2\n", "t:2:6: unexpected '2'"},
        {"raw byte", head + "    byte 0x1 256\n", "t:3:14: the byte 256 is out of range 0..255"},
        {"raw without bytes", head + "    byte\n", "t:3:9: expected a byte"},
        {"style out of order", "style 1\n", "t:1:7: expected line style 0, found 1"},
        {"style without number", "style 0\nstyle\n", "t:2:6: expected the line style number"},
        {"code before pass", "style 0\n draw 5\n", "t:2:2: 'draw' before the first 'pass'"},
        {"pass before style", "\n  pass\n", "t:2:3: 'pass' before the first 'style'"},
        {"tabs stop every 8", "style 0\n\tpass\n \tdrwa\n", "t:3:9: unknown mnemonic 'drwa'"},
        {"wide characters count once", "style 0\n  pass # \xc3\xa9\n  \xc3\xa9t\xc3\xa9 1\n",
         "t:3:3: unknown mnemonic '\\xc3\\xa9t\\xc3\\xa9'"},
        {"control bytes are escaped", head + "\x1b[31m\n", "t:3:1: unknown mnemonic '\\x1b[31m'"},
        {"pass over 254 bytes", fullPass + "    draw 1\n", "t:130:5: pass longer than 254 bytes"},
        {"more than 255 passes", manyPasses, "t:513:3: more than 255 non-empty passes in line style 0"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.what);
        const TextFormParse parsed = ParseTextForm(c.text);
        // Ends the test before front() is called, which is undefined on an empty list.
        ASSERT_FALSE(parsed.Ok());
        EXPECT_EQ(FormatTextFormError("t", parsed.errors.front()), c.error);
    }
    // The limits themselves are accepted.
    EXPECT_TRUE(ParseTextForm(fullPass).Ok());
    // 255 filled passes followed by an empty one are accepted, because the limit in a whole file
    // counts non-empty passes.
    EXPECT_TRUE(ParseTextForm(Lines("style 0\n", "  pass\n    loop\n", 255) + "  pass\n").Ok());
}

TEST(TextForm, ErrorsOnSeveralLinesAreAllReported)
{
    const TextFormParse parsed = ParseTextForm("style 0\n  pass\n    drwa\n    draw 1\n    skip 300\n");
    // The whole list is compared, which shows that parsing goes on after a bad line and that the
    // good line between the two adds no error.
    EXPECT_EQ(ErrorsOf(parsed), "t:3:5: unknown mnemonic 'drwa'\nt:5:10: the length 300 is out of range 0..255\n");
}

TEST(TextForm, FileLimitsAreErrorsAtTheLineStyle)
{
    // 65534 empty line styles fit; one more does not.
    std::string styles;
    for (int i = 0; i < 65534; ++i)
        styles += "style " + std::to_string(i) + "\n";
    // (Their offset table alone is too large for a pen file too; the count is reported first.)
    const TextFormParse many = ParseTextForm(styles + "style 65534\n");
    ASSERT_FALSE(many.Ok());
    EXPECT_EQ(FormatTextFormError("t", many.errors.front()), "t:65535:1: more than 65534 line styles");

    // Line styles with one full pass each: 2 + 3 + 256 bytes; the 252nd no longer fits.
    std::string big;
    for (int i = 0; i < 252; ++i)
        big += Lines("style " + std::to_string(i) + "\n  pass\n", "    draw 1\n", 127);
    const TextFormParse large = ParseTextForm(big);
    ASSERT_FALSE(large.Ok());
    EXPECT_EQ(FormatTextFormError("t", large.errors.front()),
              "t:" + std::to_string(251 * 129 + 1) + ":1: pen file larger than 65535 bytes from line style 251 on");
    // 8 + 251 * 261 = 65519 bytes still fit.
    const std::size_t cut = big.find("style 251\n");
    // Cutting just before the header of style 251 leaves styles 0 to 250, the largest set of these
    // that fits.
    EXPECT_TRUE(ParseTextForm(std::string_view(big).substr(0, cut)).Ok());
}

TEST(TextForm, OneLineStyleTakesAnyNumberAndOnlyOne)
{
    // The number 17 would be out of order in a whole file, but here it is accepted.
    const TextFormParse one = ParseTextForm("style 17\n  pass\n    draw-to-end\n", TextFormScope::OneLineStyle);
    ASSERT_TRUE(one.Ok()) << ErrorsOf(one);
    EXPECT_EQ(ContentsOf(one.styles), (std::vector<std::vector<Bytes>>{{{1}}}));

    // A second header is refused at its own line, and text without any header at 1:1. A word runs
    // up to the next blank, so the comma stays part of 'Hello,'.
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"style 1\n  pass\n    loop\nstyle 2\n  pass\n", "t:4:1: more than one line style"},
        {"Hello, world\n", "t:1:1: unknown mnemonic 'Hello,'"},
        {"", "t:1:1: no line style"},
        {"# only a comment\n", "t:1:1: no line style"},
    };
    for (const auto& [text, error] : refused) {
        SCOPED_TRACE(text);
        const TextFormParse parsed = ParseTextForm(text, TextFormScope::OneLineStyle);
        ASSERT_FALSE(parsed.Ok());
        EXPECT_EQ(FormatTextFormError("t", parsed.errors.front()), error);
    }
}

TEST(TextForm, GarbageStopsAfterAFewErrors)
{
    std::string garbage;
    std::mt19937 rng(5);
    // About one random byte in 256 is a newline, so this makes some 780 lines, nearly all of them
    // wrong.
    for (int i = 0; i < 200000; ++i)
        garbage += static_cast<char>(rng());
    const TextFormParse parsed = ParseTextForm(garbage);
    EXPECT_FALSE(parsed.Ok());
    // Without a cap the list would grow with the number of bad lines.
    EXPECT_LE(parsed.errors.size(), 20u);
}

} // namespace

namespace {

// What a message may echo of a token: a few dozen characters and the cut.
constexpr std::size_t kMaxErrorLine = 120;

TEST(TextForm, HostileTextIsRefusedWithShortMessages)
{
    const std::string head = "style 0\n  pass\n";
    // 7 << 20 is 7340032 characters, below the text limit of 8388608. The parser therefore has to
    // deal with the token itself and cannot refuse the text for its size.
    const std::string digits(7 << 20, '9');
    struct Case {
        const char* what;
        std::string text;
        std::string start;   // of the first message
    };
    // The raw line holds 1048576 bytes of five characters each, about 5.2 million, and so also
    // stays under the text limit. The last case is built to pass it: 8 + 7 * 1198373 = 8388619
    // bytes.
    const std::vector<Case> cases = {
        {"a huge number", head + "    draw " + digits + "\n", "t:3:10: the length 9999"},
        {"a huge raw byte", head + "    byte " + digits + "\n", "t:3:10: the byte 9999"},
        {"a huge style number", "style 0\nstyle 1" + digits + "\n", "t:2:7: expected line style 1, found 1999"},
        {"a huge word", head + "    draw " + std::string(7 << 20, 'x') + "\n", "t:3:10: expected the length, found 'xxx"},
        {"a huge mnemonic", head + std::string(7 << 20, 'q') + "\n", "t:3:1: unknown mnemonic 'qqq"},
        {"a huge word of control bytes", head + std::string(7 << 20, '\x01') + "\n", "t:3:1: unknown mnemonic '\\x01\\x01"},
        // Far more bytes than a pass holds on one line: refused at the pass's limit.
        {"a raw line of millions of bytes", head + "    byte" + Lines("", " 0x01", 1 << 20) + "\n",
         "t:3:5: pass longer than 254 bytes"},
        {"more than the text of any pen file", Lines("style 0\n", "  pass\n", (kMaxTextFormBytes / 7) + 1),
         "t:1:1: text longer than 8388608 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TextFormParse parsed = ParseTextForm(c.text);
        ASSERT_FALSE(parsed.Ok());
        // The length is checked for every reported error, since a later message could echo a huge
        // token just as well as the first.
        for (const TextFormError& e : parsed.errors)
            EXPECT_LE(FormatTextFormError("t", e).size(), kMaxErrorLine) << FormatTextFormError("t", e).substr(0, 200);
        // rfind with position 0 can match only at the start, so this is a prefix test. The full
        // message is not compared because it is cut.
        EXPECT_EQ(FormatTextFormError("t", parsed.errors.front()).rfind(c.start, 0), 0u)
            << FormatTextFormError("t", parsed.errors.front()).substr(0, 200);
    }
    // The limit itself is text.
    EXPECT_TRUE(ParseTextForm(Lines("style 0\n", "  pass\n", (kMaxTextFormBytes - 8) / 7)).Ok());
}

// A paste makes one line style of the editor: no more passes than it holds, empty or not.
TEST(TextForm, OneLineStyleHoldsNoMorePassesThanTheEditor)
{
    // These passes are all empty. Unlike the whole-file scope, this one counts them too.
    const std::string full = Lines("style 3\n", "  pass\n", CLineStyle::kMaxPasses);
    const TextFormParse fits = ParseTextForm(full, TextFormScope::OneLineStyle);
    ASSERT_TRUE(fits.Ok()) << ErrorsOf(fits);
    EXPECT_EQ(fits.styles.front()->size(), 255u);

    // One pass over the limit, and a number far beyond it. The larger text is about 5 million
    // bytes, still under the text limit, so the pass limit is what stops it.
    for (const int passes : {256, 1000000}) {
        SCOPED_TRACE(passes);
        const TextFormParse parsed =
            ParseTextForm(Lines("style 0\n", "pass\n", passes) + "    draw 1\n", TextFormScope::OneLineStyle);
        ASSERT_FALSE(parsed.Ok());
        EXPECT_EQ(ErrorsOf(parsed), "t:257:1: more than 255 passes in a line style\n");
        // Whatever was built before the error must stay within the limit, so the result does not
        // grow with the text.
        EXPECT_TRUE(parsed.styles.empty() || parsed.styles.front()->size() <= 255u);
    }
}

} // namespace
