/*
 * Runs ParsePathText over a table of good texts and a table of bad ones, each entry becoming a
 * test of its own. Two forms are read: lines of x,y pairs, with # comments and blank lines, and a
 * WKT LINESTRING that may span lines in any letter case. A good text yields points and a closed
 * flag; a bad one yields a line number, a message and no points.
 */
#include <gtest/gtest.h>

#include <string>

#include "penfile/pathtext.h"

namespace {

struct GoodCase {
    const char* name;
    std::string text;
    std::vector<PathPoint> points;
    bool closed;
};

struct BadCase {
    const char* name;
    std::string text;
    int line;
    std::string error;
};

// GoogleTest finds these overloads through the argument's namespace when it prints a parameter;
// without them it would dump the raw bytes of the struct.
void PrintTo(const GoodCase& c, std::ostream* os) { *os << c.name; }
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class PathTextGood : public ::testing::TestWithParam<GoodCase> {};
class PathTextBad : public ::testing::TestWithParam<BadCase> {};

// The result becomes part of the test name, so case names must be unique within their table and
// made of letters, digits or underscores.
template <typename Case>
std::string NameOf(const ::testing::TestParamInfo<Case>& info)
{
    return info.param.name;
}

} // namespace

TEST_P(PathTextGood, ReadsThePoints)
{
    const GoodCase& c = GetParam();
    const PathTextResult r = ParsePathText(c.text);
    ASSERT_TRUE(r.Ok()) << r.errorLine << ": " << r.error;
    ASSERT_EQ(r.points.size(), c.points.size());
    for (std::size_t i = 0; i < c.points.size(); ++i) {
        EXPECT_DOUBLE_EQ(r.points[i].x, c.points[i].x) << i;
        EXPECT_DOUBLE_EQ(r.points[i].y, c.points[i].y) << i;
    }
    EXPECT_EQ(r.closed, c.closed);
}

// A last point equal to the first is dropped and sets closed when three points remain, as in 0,0
// 10,0 10,10 0,0. Going out and back over two places stays open and keeps all three points.
INSTANTIATE_TEST_SUITE_P(
    Texts, PathTextGood,
    ::testing::Values(
        GoodCase{"Pairs", "10,20\n30,40\n", {{10, 20}, {30, 40}}, false},
        GoodCase{"SpacesCommentsBlankLinesAndCrLf", "# a map line\r\n  10 , 20 \r\n\r\n-5.5,+7.25\r\n.5,0",
                 {{10, 20}, {-5.5, 7.25}, {0.5, 0}}, false},
        GoodCase{"LastPointRepeatingTheFirstMakesARing", "0,0\n10,0\n10,10\n0,0\n", {{0, 0}, {10, 0}, {10, 10}}, true},
        GoodCase{"ThereAndBackStaysOpen", "0,0\n10,0\n0,0\n", {{0, 0}, {10, 0}, {0, 0}}, false},
        GoodCase{"LimitsIncluded", "-8192,8192\n8192,-8192", {{-8192, 8192}, {8192, -8192}}, false},
        GoodCase{"Wkt", "LINESTRING (10 20, 30 40, 50 60)", {{10, 20}, {30, 40}, {50, 60}}, false},
        GoodCase{"WktAcrossLinesAnyCase", "\n  linestring(\n 1 2 ,\n3.5 4\n)\n", {{1, 2}, {3.5, 4}}, false},
        GoodCase{"WktRing", "LINESTRING(0 0, 9 0, 9 9, 0 0)", {{0, 0}, {9, 0}, {9, 9}}, true}),
    NameOf<GoodCase>);

TEST_P(PathTextBad, NamesTheLineAndTheFault)
{
    const BadCase& c = GetParam();
    const PathTextResult r = ParsePathText(c.text);
    EXPECT_FALSE(r.Ok());
    EXPECT_EQ(r.errorLine, c.line);
    EXPECT_EQ(r.error, c.error);
    EXPECT_TRUE(r.points.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Texts, PathTextBad,
    ::testing::Values(
        BadCase{"NotANumber", "10,20\n\nten,5\n", 3, "not a number: 'ten'"},
        BadCase{"NoExponentsOrInfinity", "1e3,5\n", 1, "not a number: '1e3'"},
        BadCase{"Nan", "0,0\n5,nan\n", 2, "not a number: 'nan'"},
        BadCase{"MissingY", "10,20\n30\n", 2, "missing y coordinate"},
        BadCase{"MissingYAfterComma", "10,20\n30,\n", 2, "missing y coordinate"},
        BadCase{"MissingX", "10,20\n,5\n", 2, "missing x coordinate"},
        BadCase{"SpaceInsteadOfComma", "10 20\n", 1, "expected ',' between x and y"},
        BadCase{"ThirdValue", "1,2\n3,4,5\n", 2, "unexpected text after the point: ',5'"},
        BadCase{"OutOfRange", "1,2\n3,8192.5\n", 2, "value out of range (-8192 to 8192): '8192.5'"},
        BadCase{"Empty", "", 1, "a path needs at least two different points"},
        BadCase{"OnePoint", "# only\n5,5\n", 2, "a path needs at least two different points"},
        BadCase{"AllTheSamePoint", "5,5\n5,5\n5,5\n", 3, "a path needs at least two different points"},
        BadCase{"LongGarbageIsCutShort", std::string("1,2\n") + std::string(40, 'x') + ",1", 2,
                "not a number: 'xxxxxxxxxxxxxxxxxxxxxxxx...'"},
        BadCase{"ControlBytesShownSafely", std::string("1,2\n\x01\x7f,3"), 2, "not a number: '?" "?'"},
        BadCase{"WktNoParenthesis", "LINESTRING 1 2, 3 4", 1, "expected '(' after LINESTRING"},
        BadCase{"WktMissingY", "LINESTRING (1 2,\n 3)", 2, "missing y coordinate"},
        BadCase{"WktThirdValue", "LINESTRING (1 2 3, 4 5)", 1, "only x and y are read, not '3'"},
        BadCase{"WktUnclosed", "LINESTRING (1 2, 3 4\n", 2, "expected ',' or ')' at the end"},
        BadCase{"WktTrailingText", "LINESTRING (1 2, 3 4)\nPOINT (1 1)", 2,
                "unexpected text after the LINESTRING: 'POINT'"},
        BadCase{"WktOnePoint", "LINESTRING (1 2)", 1, "a path needs at least two different points"}),
    NameOf<BadCase>);

TEST(PathText, RefusesMoreThanTheMostPoints)
{
    std::string text;
    // The <= writes one point more than the limit, one per line, so the refusal falls on line
    // kPathTextMaxPoints + 1.
    for (std::size_t i = 0; i <= kPathTextMaxPoints; ++i)
        text += std::to_string(i % 100) + ",1\n";
    const PathTextResult r = ParsePathText(text);
    EXPECT_EQ(r.errorLine, static_cast<int>(kPathTextMaxPoints) + 1);
    EXPECT_EQ(r.error, "more than 100000 points");
}
