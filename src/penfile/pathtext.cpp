/*
 * Turns text into a list of points, stopping at the first fault with its line and a message.
 * CScanner hands out words and counts lines, and CPathParser builds on it: Run picks a reader by
 * the first word, both readers take numbers through Coordinate, and Add checks the limits before
 * storing a point. Finish runs only once a reader has succeeded, because it judges the points as a
 * whole. A parser holds the state of a single run, so ParsePathText makes a new one for each call.
 */
#include "penfile/pathtext.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>

namespace {

// The newline is left out because it ends a pair and moves the line count. '\r' is in, so a line
// ending in "\r\n" reads like one ending in "\n".
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Quoted for a message, cut short: the input may be anything.
std::string Shown(std::string_view text)
{
    constexpr std::size_t kMax = 24;
    std::string out;
    // The cast matters: isprint is undefined for a negative char, which bytes above 127 can be.
    for (const char c : text.substr(0, kMax))
        out += std::isprint(static_cast<unsigned char>(c)) ? c : '?';
    return "'" + out + (text.size() > kMax ? "...'" : "'");
}

// Reads the input a character at a time, counting lines.
class CScanner {
public:
    // Keeps only a view, as do the words it returns, so the text must outlive both.
    explicit CScanner(std::string_view text) : m_text(text) {}

    bool AtEnd() const { return m_pos >= m_text.size(); }
    // A NUL in the text looks the same as the end here, so callers that must tell them apart ask
    // AtEnd.
    char Peek() const { return AtEnd() ? '\0' : m_text[m_pos]; }
    int Line() const { return m_line; }
    void Next()
    {
        // Does nothing at the end, so callers may step past a last line that has no newline.
        if (!AtEnd() && m_text[m_pos++] == '\n')
            ++m_line;
    }
    // Spaces within the line; newlines too when across is set.
    void SkipSpaces(bool across)
    {
        while (!AtEnd() && (IsSpace(Peek()) || (across && Peek() == '\n')))
            Next();
    }
    // The run of characters up to a space, a separator or the end of the line.
    std::string_view Word(std::string_view separators)
    {
        const std::size_t start = m_pos;
        // Stops in front of the separator without consuming it. The result is empty when the
        // scanner already stands on one, which Coordinate reports as a missing value.
        while (!AtEnd() && !IsSpace(Peek()) && Peek() != '\n' && separators.find(Peek()) == std::string_view::npos)
            Next();
        return m_text.substr(start, m_pos - start);
    }
    void SkipLine()
    {
        while (!AtEnd() && Peek() != '\n')
            Next();
    }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
    int m_line = 1;
};

// A plain decimal number: optional sign, digits with an optional fraction. No exponents, no
// infinities, no hexadecimal.
std::optional<double> Number(std::string_view word)
{
    const std::size_t sign = word.empty() || (word[0] != '+' && word[0] != '-') ? 0 : 1;
    std::size_t digits = 0;
    bool point = false;
    // Digits are counted on both sides of the point, so "5." and ".5" pass while "-", "." and
    // "1.2.3" do not.
    for (std::size_t k = sign; k < word.size(); ++k) {
        if (std::isdigit(static_cast<unsigned char>(word[k])))
            ++digits;
        else if (word[k] == '.' && !point)
            point = true;
        else
            return std::nullopt;
    }
    if (digits == 0 || word.size() > 32)
        return std::nullopt;
    // from_chars takes a leading '-' but not a '+'. The word is not empty here, since it has at
    // least one digit.
    if (word[0] == '+')
        word.remove_prefix(1);
    double value = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc() || end != word.data() + word.size())
        return std::nullopt;
    return value;
}

class CPathParser {
public:
    explicit CPathParser(std::string_view text) : m_in(text) {}

    PathTextResult Run()
    {
        m_in.SkipSpaces(true);
        const bool wkt = StartsWithKeyword();
        const bool ok = wkt ? ReadLineString() : ReadPairs();
        if (ok)
            Finish();
        if (!m_result.Ok())
            m_result.points.clear();
        return m_result;
    }

private:
    // Returns false so that a reader can report and leave in one statement. The line is kept at 1
    // or more because PathTextResult::Ok takes 0 to mean success.
    bool Fail(int line, std::string message)
    {
        m_result.errorLine = std::max(1, line);
        m_result.error = std::move(message);
        return false;
    }

    bool StartsWithKeyword()
    {
        // Looks ahead on a copy, so m_in still stands before the keyword and ReadPairs can start
        // from the same place. Case is ignored, and "linestring(1 2" matches because the word ends
        // at the bracket.
        CScanner probe = m_in;
        std::string word;
        for (const char c : probe.Word("(,"))
            word += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return word == "LINESTRING";
    }

    // One coordinate at the scanner, ending at a space, a separator or the line's end.
    bool Coordinate(std::string_view separators, const char* which, double& value)
    {
        const int line = m_in.Line();
        const std::string_view word = m_in.Word(separators);
        if (word.empty())
            return Fail(line, std::string("missing ") + which + " coordinate");
        const auto number = Number(word);
        if (!number)
            return Fail(line, "not a number: " + Shown(word));
        // The limit itself is allowed: 8192 passes, 8192.5 fails.
        if (std::abs(*number) > kPathTextCoordinateLimit)
            return Fail(line, "value out of range (-8192 to 8192): " + Shown(word));
        value = *number;
        return true;
    }

    bool Add(int line, PathPoint p)
    {
        // Tested before the push, so point 100000 is stored and the next one fails.
        if (m_result.points.size() >= kPathTextMaxPoints)
            return Fail(line, "more than " + std::to_string(kPathTextMaxPoints) + " points");
        if (!m_result.points.empty()) {
            // Adds the straight distance from the previous point: (0,0) to (3,4) adds 5. The
            // closing segment of a ring is counted too, as Finish drops the repeated point only
            // later.
            m_length += std::hypot(p.x - m_result.points.back().x, p.y - m_result.points.back().y);
            if (m_length > kPathTextMaxLength)
                return Fail(line, "the path is longer than " + std::to_string(static_cast<long>(kPathTextMaxLength))
                                      + " pixels in all");
        }
        m_result.points.push_back(p);
        m_lastLine = line;
        return true;
    }

    bool ReadPairs()
    {
        while (!m_in.AtEnd()) {
            m_in.SkipSpaces(false);
            const int line = m_in.Line();
            // Blank and comment lines end here. SkipLine stops on the newline, so Next is needed
            // to reach the following line.
            if (m_in.Peek() == '\n' || m_in.AtEnd() || m_in.Peek() == '#') {
                m_in.SkipLine();
                m_in.Next();
                continue;
            }
            PathPoint p;
            if (!Coordinate(",", "x", p.x))
                return false;
            m_in.SkipSpaces(false);
            if (m_in.Peek() != ',')
                return Fail(line, m_in.Peek() == '\n' || m_in.AtEnd() ? "missing y coordinate"
                                                                       : "expected ',' between x and y");
            m_in.Next();
            m_in.SkipSpaces(false);
            if (!Coordinate(",", "y", p.y))
                return false;
            m_in.SkipSpaces(false);
            // Only spaces may follow y, so "1,2,3" and "1,2 # note" are both refused.
            if (!m_in.AtEnd() && m_in.Peek() != '\n')
                return Fail(line, "unexpected text after the point: " + Shown(m_in.Word("")));
            if (!Add(line, p))
                return false;
            m_in.Next();
        }
        return true;
    }

    // Crosses newlines first, so a bracket or comma may stand on a later line, and a fault is
    // reported on the line where the scan stopped.
    bool Expect(char c, const char* what)
    {
        m_in.SkipSpaces(true);
        if (m_in.Peek() != c)
            return Fail(m_in.Line(), std::string("expected ") + what + (m_in.AtEnd() ? " at the end" : ""));
        m_in.Next();
        return true;
    }

    bool ReadLineString()
    {
        // Consumes the keyword, which StartsWithKeyword only looked at. In "LINESTRING Z (1 2)"
        // the Expect below then meets 'Z' and fails.
        m_in.Word("(,");
        if (!Expect('(', "'(' after LINESTRING"))
            return false;
        for (;;) {
            m_in.SkipSpaces(true);
            const int line = m_in.Line();
            PathPoint p;
            if (!Coordinate(",()", "x", p.x))
                return false;
            // x and y must share a line, so newlines are not skipped here; they may stand around
            // the commas and brackets.
            m_in.SkipSpaces(false);
            if (m_in.Peek() == ',' || m_in.Peek() == ')' || m_in.Peek() == '\n' || m_in.AtEnd())
                return Fail(line, "missing y coordinate");
            if (!Coordinate(",()", "y", p.y))
                return false;
            m_in.SkipSpaces(false);
            const char after = m_in.Peek();
            if (after != ',' && after != ')' && after != '\n' && !m_in.AtEnd())
                return Fail(line, "only x and y are read, not " + Shown(m_in.Word(",()")));
            if (!Add(line, p))
                return false;
            m_in.SkipSpaces(true);
            if (m_in.Peek() == ')')
                break;
            if (!Expect(',', "',' or ')'"))
                return false;
        }
        m_in.Next();
        m_in.SkipSpaces(true);
        if (!m_in.AtEnd())
            return Fail(m_in.Line(), "unexpected text after the LINESTRING: " + Shown(m_in.Word("")));
        return true;
    }

    void Finish()
    {
        auto& points = m_result.points;
        // Compares every point with the first. An empty list has no different point either, so it
        // fails the same way.
        const bool distinct = std::any_of(points.begin(), points.end(), [&](const PathPoint& p) { return !(p == points.front()); });
        if (!distinct) {
            Fail(points.empty() ? m_in.Line() : m_lastLine, "a path needs at least two different points");
            return;
        }
        // A ring needs three points besides the repeated one: A,B,C,A becomes the closed A,B,C,
        // while A,B,A stays an open path of three points.
        if (points.size() > 3 && points.back() == points.front()) {
            points.pop_back();
            m_result.closed = true;
        }
    }

    CScanner m_in;
    PathTextResult m_result;
    int m_lastLine = 1;
    double m_length = 0;
};

} // namespace

PathTextResult ParsePathText(std::string_view text)
{
    return CPathParser(text).Run();
}
