/*
 * Checks the sample pen file in two ways. One test has the command write a fresh sample and
 * compares it byte by byte with the committed one. The other loads the committed file, flattens
 * each pass into a list of codes, checks groups and tail lengths on that list, and gathers the
 * codes seen to prove that none is left out.
 */
#include <gtest/gtest.h>

#include <bitset>

#include <QTemporaryDir>

#include "cli/command.h"
#include "cli_runner.h"
#include "penfile/passcodes.h"
#include "penfile/pendocument.h"
#include "platform/messages.h"

namespace {

const std::string kSample = VELMORA_SOURCE_DIR "/res/samples/sample.pen";

// Returns the byte after the code for the four codes that move along the line. Other codes give 0,
// so they add nothing when a tail is summed.
int StepOf(const CLinePass& pass, const PassCodeAt& at)
{
    switch (at.code) {
    case PassCode::Draw:
    case PassCode::Skip:
    case PassCode::PolygonTick:
    case PassCode::PolylinePoint: return pass[at.pos + 1];
    default: return 0;
    }
}

// Empty when the pass is well formed and every tail length is right, else what is wrong.
std::string ProblemOf(const CLinePass& pass)
{
    // The codes are collected first because the group and tail checks look ahead from the current
    // one.
    std::vector<PassCodeAt> codes;
    ForEachCode(pass, [&](const PassCodeAt& at) { codes.push_back(at); });
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const PassCodeAt& at = codes[i];
        // This has to come before the current code's own operand byte is read.
        if (!IsPassCode(at.code) || !at.complete)
            return "bad or incomplete code at " + std::to_string(at.pos);
        if (at.code == PassCode::PolygonBegin || at.code == PassCode::PolylineBegin) {
            const std::uint8_t member = at.code == PassCode::PolygonBegin ? PassCode::PolygonTick : PassCode::PolylinePoint;
            const std::size_t k = pass[at.pos + 1];
            if (k == 0)
                return "empty group at " + std::to_string(at.pos);
            for (std::size_t j = 1; j <= k; ++j)
                if (i + j >= codes.size() || codes[i + j].code != member)
                    return "short group at " + std::to_string(at.pos);
            // Jumps over the members just checked, so a member that the loop itself reaches
            // belongs to no group.
            i += k;
        } else if (at.code == PassCode::PolygonTick || at.code == PassCode::PolylinePoint) {
            return "member outside a group at " + std::to_string(at.pos);
        } else if (at.code == PassCode::DrawToEndShort || at.code == PassCode::SkipToEndShort) {
            int tail = 0;
            for (std::size_t j = i + 1; j < codes.size(); ++j)
                tail += StepOf(pass, codes[j]);
            // The stored length is one byte and stops at 255: a tail of 300 is expected as 255,
            // while the message gives 300.
            if (pass[at.pos + 1] != std::min(tail, 255))
                return "tail length at " + std::to_string(at.pos) + " is not " + std::to_string(tail);
        }
    }
    return {};
}

} // namespace

TEST(CliMakeSample, CommittedSampleIsWhatTheGeneratorWrites)
{
    QTemporaryDir dir;
    const std::string out = dir.path().toStdString() + "/sample.pen";
    const CliRun run = RunCli({"make-sample", out});
    ASSERT_EQ(run.exitCode, kExitOk) << run.err;
    const std::vector<std::uint8_t> committed = ReadTestFile(kSample);
    ASSERT_FALSE(committed.empty());
    EXPECT_EQ(ReadTestFile(out), committed) << "regenerate it: velmora-cli make-sample res/samples/sample.pen";
}

TEST(CliMakeSample, SampleUsesEveryCodeInWellFormedPasses)
{
    CCapturingSink sink;
    CScopedMessageSink scope(sink);
    CPenDocument doc;
    ASSERT_TRUE(ReadPenFile(kSample, doc).ok);
    EXPECT_TRUE(sink.messages.empty());
    EXPECT_GE(doc.LineStyleCount(), 12);
    // Indexed by code value, so the size is kLast + 1 to make kLast itself a valid position.
    std::bitset<PassCode::kLast + 1> used;
    for (int i = 0; i < doc.LineStyleCount(); ++i) {
        for (const auto& pass : *doc.LineStyleAt(i)) {
            SCOPED_TRACE("line style " + std::to_string(i));
            EXPECT_FALSE(pass->empty());
            EXPECT_EQ(ProblemOf(*pass), "");
            ForEachCode(*pass, [&](const PassCodeAt& at) { used.set(at.code); });
        }
    }
    for (int code = PassCode::kFirst; code <= PassCode::kLast; ++code)
        EXPECT_TRUE(used.test(static_cast<std::size_t>(code))) << "code " << code << " unused";
}
