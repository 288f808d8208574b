#include <gtest/gtest.h>

#include "penfile/pendocument.h"

namespace {

std::vector<CLineStyle*> Table(const CPenDocument& doc)
{
    std::vector<CLineStyle*> table;
    for (const auto& style : doc.m_lineStyles)
        table.push_back(style.get());
    return table;
}

} // namespace

TEST(PenDocument, NewDocumentHoldsThreeLineStyles)
{
    CPenDocument doc;
    doc.InitNewDocument();
    ASSERT_EQ(doc.LineStyleCount(), 3);
    EXPECT_TRUE(doc.LineStyleAt(0)->empty());
    EXPECT_TRUE(doc.LineStyleAt(1)->empty());
    ASSERT_EQ(doc.LineStyleAt(2)->size(), 1u);
    EXPECT_EQ(*(*doc.LineStyleAt(2))[0], (CLinePass{1}));
    EXPECT_FALSE(doc.IsModified());
}

TEST(PenDocument, TableOperationsSetTheModifiedFlag)
{
    CPenDocument doc;
    doc.InitNewDocument();
    const std::vector<CLineStyle*> start = Table(doc);

    CLineStyle* added = doc.NewLineStyle();
    EXPECT_TRUE(doc.IsModified());
    ASSERT_EQ(added->size(), 1u);
    EXPECT_TRUE((*added)[0]->empty());
    EXPECT_EQ(doc.IndexOfLineStyle(added), 3);

    doc.SetModifiedFlag(false);
    auto pasted = std::make_unique<CLineStyle>();
    CLineStyle* pastedPtr = pasted.get();
    doc.AddLineStyle(std::move(pasted));
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.IndexOfLineStyle(pastedPtr), 4);

    doc.SetModifiedFlag(false);
    EXPECT_EQ(doc.MoveLineStyle(0, 4), start[0]);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(Table(doc), (std::vector<CLineStyle*>{start[1], start[2], added, pastedPtr, start[0]}));
    EXPECT_EQ(doc.MoveLineStyle(4, 1), start[0]);
    EXPECT_EQ(Table(doc), (std::vector<CLineStyle*>{start[1], start[0], start[2], added, pastedPtr}));
    EXPECT_EQ(doc.MoveLineStyle(5, 0), nullptr);

    doc.SetModifiedFlag(false);
    doc.DeleteLineStyle(2);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(Table(doc), (std::vector<CLineStyle*>{start[1], start[0], added, pastedPtr}));
    EXPECT_EQ(doc.IndexOfLineStyle(start[2]), -1);
    EXPECT_EQ(doc.IndexOfLineStyle(nullptr), -1);

    doc.SetModifiedFlag(false);
    doc.DeleteLineStyle(9);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.LineStyleCount(), 4);
}
