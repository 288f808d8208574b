/*
 * Checks the byte blocks that line styles and single passes are turned into for copying, and the
 * way back. Exact bytes pin the layout, round trips show that the content survives, and damaged
 * blocks must end in a CArchiveException with a given text. A style block holds its passes in the
 * same record form that a pass block uses alone.
 */
#include <gtest/gtest.h>

#include "contents.h"

#include <vector>

#include "penfile/clipboardforms.h"
#include "penfile/pendocument.h"
#include "platform/archive.h"

TEST(ClipboardForms, LineStyleCopies)
{
    CPenDocument doc;
    doc.InitNewDocument();
    const Bytes solid = LineStyleToBytes(*doc.LineStyleAt(2));
    // The first byte gives the one pass; 2, 1, 0 is its record, where the length 2 counts the code
    // 1 and the closing zero.
    EXPECT_EQ(solid, (Bytes{1, 0, 0, 2, 1, 0}));
    EXPECT_EQ(PassesOf(*LineStyleFromBytes(solid)), (std::vector<Bytes>{{1}}));

    EXPECT_EQ(LineStyleToBytes(*doc.LineStyleAt(0)), (Bytes{0, 0, 0}));
    CLineStyle onlyEmpty;
    // An empty pass is not written within a style, so this one gives the same block as a style
    // without passes and comes back as none.
    onlyEmpty.AddPass();
    const Bytes block = LineStyleToBytes(onlyEmpty);
    EXPECT_EQ(block, (Bytes{0, 0, 0}));
    EXPECT_TRUE(LineStyleFromBytes(block)->empty());
}

TEST(ClipboardForms, PassCopies)
{
    // Copied alone, an empty pass is kept: its length is 1 for the closing zero, and a length of 0
    // is refused as damaged.
    EXPECT_EQ(LinePassToBytes(CLinePass{}), (Bytes{1, 0}));
    EXPECT_TRUE(LinePassFromBytes(Bytes{1, 0})->empty());
    const CLinePass dashes{2, 5, 3, 5};
    EXPECT_EQ(*LinePassFromBytes(LinePassToBytes(dashes)), dashes);
}

TEST(ClipboardForms, BytesAfterTheRecordAreIgnored)
{
    EXPECT_EQ(PassesOf(*LineStyleFromBytes(Bytes{1, 0, 0, 2, 1, 0, 0xEE, 0xEE})), (std::vector<Bytes>{{1}}));
    EXPECT_EQ(*LinePassFromBytes(Bytes{2, 1, 0, 7, 7, 7}), (CLinePass{1}));
}

TEST(ClipboardForms, DamagedBlocksAreRefusedWithTheArchiveMessage)
{
    struct Case {
        const char* name;
        Bytes block;
        bool linePass;
        const char* message;
    };
    const char* badFormat = "an unnamed file has a bad format.";
    const char* pastEnd = "An attempt was made to access an unnamed file past its end.";
    // Wrong content gives the format message, running out of bytes the other: the cut style
    // announces two passes but holds one.
    const std::vector<Case> cases = {
        {"a pass holding code 25", {1, 0, 0, 2, 25, 0}, false, badFormat},
        {"a pass with L = 0", {1, 0, 0, 0}, false, badFormat},
        {"a cut line style", {2, 0, 0, 2, 1, 0}, false, pastEnd},
        {"an empty block", {}, false, pastEnd},
        {"a pass with a bad terminator", {2, 1, 1}, true, badFormat},
        {"a pass with a stray polygon tick", {5, 17, 1, 0, 0, 0}, true, badFormat},
        {"a cut pass", {5, 2, 5}, true, pastEnd},
        {"an empty pass block", {}, true, pastEnd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            if (c.linePass)
                LinePassFromBytes(c.block);
            else
                LineStyleFromBytes(c.block);
            // Reached only when nothing was thrown. It records the failure without leaving the
            // loop, so the remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(ArchiveExceptionText(e), c.message);
        }
    }
}
