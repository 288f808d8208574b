// The sample file drawn along the straight line, call for call, against a recording made before
// the renderer learnt to follow other paths: the pen list and the sample strip must not move a
// pixel because of it.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "penfile/linestyle.h"
#include "penfile/pendocument.h"
#include "platform/recordingdc.h"

namespace {

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WritePoints(std::ostream& os, const std::vector<POINT>& points)
{
    for (const POINT& p : points)
        os << ' ' << p.x << ',' << p.y;
}

void WriteCall(std::ostream& os, const CRecordingDC::Call& c)
{
    static const char* const kNames[] = {"line", "polygon", "polyline", "region", "rect"};
    os << kNames[static_cast<int>(c.kind)];
    WritePoints(os, c.points);
    os << " pen " << std::hex << c.pen.color << std::dec << '/' << c.pen.width << (c.pen.null ? "n" : "");
    if (c.kind == CRecordingDC::Kind::Polygon)
        os << " brush " << std::hex << c.brush.color << std::dec << (c.brush.hollow ? "h" : "");
    os << '\n';
}

// Every line style of the sample file at the places and with the settings the program draws it:
// list cells, sample strips, narrow and wide lines, thin, white and wide user pens.
std::string RecordSampleFile()
{
    std::ifstream in(VELMORA_SOURCE_DIR "/res/samples/sample.pen", std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    CPenDocument doc;
    doc.Load(bytes);
    struct Placement {
        int x0, x1, y;
        COLORREF color;
        int width;
    };
    const Placement placements[] = {
        {30, 110, 8, RGB(255, 0, 0), 1},   {5, 395, 17, RGB(0, 0, 255), 1}, {150, 230, 40, RGB(255, 255, 255), 1},
        {5, 1000, 17, RGB(0, 128, 0), 3},  {30, 37, 8, RGB(255, 0, 0), 7},  {-20, 60, 0, RGB(0, 0, 0), 0},
        {30, 30, 8, RGB(255, 0, 0), 1},
    };
    std::ostringstream os;
    for (const Placement& p : placements)
        for (int i = 0; i < doc.LineStyleCount(); ++i) {
            CRecordingDC dc;
            doc.LineStyleAt(i)->Draw(&dc, p.x0, p.x1, p.y, p.color, p.width);
            os << "style " << i << " x " << p.x0 << ".." << p.x1 << " y " << p.y << " user " << std::hex << p.color
               << std::dec << '/' << p.width << '\n';
            for (const auto& call : dc.calls)
                WriteCall(os, call);
            const POINT at = dc.GetCurrentPosition();
            os << "end at " << at.x << ',' << at.y << " pens " << dc.PensCreated() << " brushes "
               << dc.BrushesCreated() << " live " << dc.LiveObjectCount() << '\n';
        }
    return os.str();
}

} // namespace

TEST(StraightRendering, SampleFileDrawsTheRecordedCalls)
{
    const std::string expected = ReadText(VELMORA_TEST_DATA "/sample-straight.calls");
    const std::string actual = RecordSampleFile();
    if (actual != expected) {
        // Beside the build, for a diff against the recording.
        std::ofstream("sample-straight.actual.calls", std::ios::binary) << actual;
    }
    ASSERT_FALSE(expected.empty());
    EXPECT_TRUE(actual == expected) << "see sample-straight.actual.calls in the test's working directory";
}
