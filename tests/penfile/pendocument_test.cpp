/*
 * Tests the document's table of line styles and the changes it announces to its listeners. The
 * document owns the styles, so the tests keep raw pointers and follow a style through moves and
 * deletions by its address. CChangeLog records the announcements, whose kinds, indices and bytes
 * are then compared. A table operation is announced at once, while bytes edited directly in a pass
 * are announced through a gesture, when it commits or when the edited style leaves the table.
 */
#include <gtest/gtest.h>

#include "penfile/pendocument.h"

namespace {

std::vector<CLineStyle*> Table(const CPenDocument& doc)
{
    std::vector<CLineStyle*> table;
    for (const auto& style : doc.LineStyles())
        table.push_back(style.get());
    return table;
}

} // namespace

TEST(PenDocument, NewDocumentHoldsThreeLineStyles)
{
    CPenDocument doc;
    // The first two styles hold no passes at all; the third holds one pass with the single code 1.
    // Setting this up leaves the document unmodified.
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

    // A new style goes to the end and starts with one empty pass, not with none.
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
    // The target is the index after the move. With five styles, 0 to 4 puts start[0] last, and 4
    // to 1 then puts it right behind start[1]. Index 5 is one past the end and returns null.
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

namespace {

// Records every change the document announces, keeping removed line styles when asked to.
class CChangeLog : public IDocumentListener {
public:
    // The log must be declared after the document, so that it is destroyed first and can still
    // unregister.
    explicit CChangeLog(CPenDocument& doc) : m_doc(doc) { m_doc.AddListener(this); }
    ~CChangeLog() override { m_doc.RemoveListener(this); }

    void OnDocumentChanged(const CDocumentChange& change) override
    {
        changes.push_back(change);
        // This points at the owning pointer of the leaving style; the stored copy drops it so that
        // nothing reads it after the call.
        changes.back().removed = nullptr;
        // The table already has its new shape when a change arrives.
        if (change.kind == DocumentChangeKind::Inserted || change.kind == DocumentChangeKind::Moved
            || change.kind == DocumentChangeKind::Contents) {
            EXPECT_EQ(m_doc.LineStyleAt(change.index), change.style);
        }
        if (change.kind == DocumentChangeKind::Removed) {
            EXPECT_EQ(m_doc.IndexOfLineStyle(change.style), -1);
            ASSERT_NE(change.removed, nullptr);
            EXPECT_EQ(change.removed->get(), change.style);
            // Moving out takes ownership, so the style outlives the deletion; left alone,
            // TakeLineStyle hands it to its caller.
            if (keepRemoved)
                kept.push_back(std::move(*change.removed));
        }
    }

    std::vector<DocumentChangeKind> Kinds() const
    {
        std::vector<DocumentChangeKind> kinds;
        for (const CDocumentChange& c : changes)
            kinds.push_back(c.kind);
        return kinds;
    }

    std::vector<CDocumentChange> changes;
    bool keepRemoved = false;
    std::vector<std::unique_ptr<CLineStyle>> kept;

private:
    CPenDocument& m_doc;
};

using Kinds = std::vector<DocumentChangeKind>;
using K = DocumentChangeKind;

std::unique_ptr<CLineStyle> StyleWith(CLinePass pass)
{
    auto style = std::make_unique<CLineStyle>();
    style->AddPass(std::move(pass));
    return style;
}

} // namespace

TEST(DocumentChanges, EveryTableOperationAnnouncesOneChangeOfItsKind)
{
    CPenDocument doc;
    CChangeLog log(doc);
    // Clears the log at the end, so a call sees just what happened since the previous one. The
    // ASSERT leaves the lambda, not the test, and skips the clearing, so one failure makes later
    // calls fail too.
    const auto expectOne = [&](K kind, int index, CLineStyle* style) {
        ASSERT_EQ(log.Kinds(), Kinds{kind});
        EXPECT_EQ(log.changes[0].index, index);
        EXPECT_EQ(log.changes[0].style, style);
        EXPECT_FALSE(log.changes[0].restoring);
        EXPECT_FALSE(log.changes[0].inGesture);
        log.changes.clear();
    };

    doc.InitNewDocument();
    expectOne(K::Reset, -1, nullptr);
    CLineStyle* created = doc.NewLineStyle();
    expectOne(K::Inserted, 3, created);
    auto pasted = StyleWith(CLinePass{2, 5});
    CLineStyle* pastedPtr = pasted.get();
    doc.AddLineStyle(std::move(pasted));
    expectOne(K::Inserted, 4, pastedPtr);
    auto front = StyleWith(CLinePass{1});
    CLineStyle* frontPtr = front.get();
    doc.InsertLineStyle(0, std::move(front));
    expectOne(K::Inserted, 0, frontPtr);

    // The table is now [front, empty, empty, solid, created, pasted]. After this move front is at
    // 5 and index 2 is the solid style; deleting that leaves pasted at 3, where ReplacePasses
    // finds it.
    doc.MoveLineStyle(0, 5);
    expectOne(K::Moved, 5, frontPtr);
    EXPECT_EQ(doc.LineStyleAt(5), frontPtr);

    CLineStyle* third = doc.LineStyleAt(2);
    doc.DeleteLineStyle(2);
    expectOne(K::Removed, 2, third);

    doc.ReplacePasses(3, {CLinePass{2, 7}, CLinePass{1}});
    ASSERT_EQ(log.Kinds(), Kinds{K::Contents});
    EXPECT_EQ(log.changes[0].before, (PassBytes{CLinePass{2, 5}}));
    EXPECT_EQ(log.changes[0].after, (PassBytes{CLinePass{2, 7}, CLinePass{1}}));
    expectOne(K::Contents, 3, pastedPtr);

    const std::vector<std::uint8_t> file = doc.Store();
    // Loading is announced as one Reset without a style, not as separate insertions; the pointers
    // kept above are not used past this point.
    doc.Load(file);
    expectOne(K::Reset, -1, nullptr);

    // Operations that change nothing announce nothing.
    doc.DeleteLineStyle(99);
    doc.MoveLineStyle(0, 99);
    EXPECT_EQ(doc.TakeLineStyle(-1), nullptr);
    doc.ReplacePasses(4, PassBytesOf(*doc.LineStyleAt(4)));
    doc.ReplacePasses(99, {});
    EXPECT_TRUE(log.changes.empty());
}

TEST(DocumentChanges, ARemovedLineStyleCanBeKeptAndPutBackItself)
{
    CPenDocument doc;
    doc.InitNewDocument();
    CChangeLog log(doc);
    CLineStyle* solid = doc.LineStyleAt(2);

    log.keepRemoved = true;
    doc.DeleteLineStyle(2);
    ASSERT_EQ(log.kept.size(), 1u);
    EXPECT_EQ(log.kept[0].get(), solid);
    EXPECT_EQ(*(*solid)[0], (CLinePass{1}));   // alive: the listener owns it now

    // Changes are marked restoring while this object lives, here to the end of the test, so the
    // Take below is marked as well.
    CRestoreScope restore(doc);
    doc.InsertLineStyle(2, std::move(log.kept[0]));
    EXPECT_EQ(doc.LineStyleAt(2), solid);
    ASSERT_EQ(log.Kinds(), (Kinds{K::Removed, K::Inserted}));
    EXPECT_FALSE(log.changes[0].restoring);
    EXPECT_TRUE(log.changes[1].restoring);

    // A listener that keeps nothing leaves the object to the caller of Take.
    log.keepRemoved = false;
    std::unique_ptr<CLineStyle> taken = doc.TakeLineStyle(2);
    EXPECT_EQ(taken.get(), solid);
    EXPECT_TRUE(log.changes.back().restoring);
}

TEST(DocumentChanges, AGestureAnnouncesTheBytesItChangedOnceAtItsCommit)
{
    CPenDocument doc;
    doc.InitNewDocument();
    CChangeLog log(doc);
    CLineStyle& solid = *doc.LineStyleAt(2);

    // Edits made straight on the passes are not announced until the commit, which reports the
    // style given here if its bytes differ from those at the start.
    doc.BeginGesture("Add Tick Mark", &solid);
    solid[0]->assign({4, 0x22, 1});
    solid.AddPass(CLinePass{2, 3});
    EXPECT_TRUE(log.changes.empty());
    EXPECT_TRUE(doc.CommitGesture());
    ASSERT_EQ(log.Kinds(), (Kinds{K::Contents, K::GestureCommitted}));
    EXPECT_EQ(log.changes[0].index, 2);
    EXPECT_TRUE(log.changes[0].inGesture);
    EXPECT_EQ(log.changes[0].before, (PassBytes{CLinePass{1}}));
    EXPECT_EQ(log.changes[0].after, (PassBytes{CLinePass{4, 0x22, 1}, CLinePass{2, 3}}));
    EXPECT_EQ(log.changes[1].label, "Add Tick Mark");
    log.changes.clear();

    // Bytes changed and changed back: nothing to announce, not even the commit.
    doc.BeginGesture("Drag", &solid);
    (*solid[1])[1] = 9;
    (*solid[1])[1] = 3;
    EXPECT_FALSE(doc.CommitGesture());
    EXPECT_TRUE(log.changes.empty());
    EXPECT_FALSE(doc.InGesture());
}

TEST(DocumentChanges, TableOperationsAndByteEditsInOneGestureFormOneGroup)
{
    CPenDocument doc;
    doc.InitNewDocument();
    CChangeLog log(doc);

    {
        // Both scopes end at the closing brace, inner first; the outer one then commits, so there
        // is one GestureCommitted, labelled Paste.
        CGestureScope gesture(doc, "Paste");
        doc.AddLineStyle(StyleWith(CLinePass{2, 1}));
        doc.AddLineStyle(StyleWith(CLinePass{2, 2}));
        // A nested gesture joins the outer one.
        CGestureScope inner(doc, "Delete");
        doc.DeleteLineStyle(0);
    }
    ASSERT_EQ(log.Kinds(), (Kinds{K::Inserted, K::Inserted, K::Removed, K::GestureCommitted}));
    for (std::size_t i = 0; i + 1 < log.changes.size(); ++i)
        EXPECT_TRUE(log.changes[i].inGesture);
    EXPECT_EQ(log.changes.back().label, "Paste");
    log.changes.clear();

    // The file-wide commands: every line style is in scope, each changed one is announced.
    // A line style that leaves during the gesture announces its edits before it goes.
    doc.BeginGesture("Convert Ticks to Polygons");
    // [empty, solid, A, B]
    (*doc.LineStyleAt(1))[0]->assign({2, 4});
    doc.LineStyleAt(3)->clear();
    (*doc.LineStyleAt(2))[0]->at(1) = 5;
    CLineStyle* leaving = doc.LineStyleAt(2);
    // Deleting A announces its edit and then its removal. The commit reports the solid style at 1
    // and B at 2, since B moved down from 3: indices are those at commit time.
    doc.DeleteLineStyle(2);
    doc.CommitGesture();
    ASSERT_EQ(log.Kinds(), (Kinds{K::Contents, K::Removed, K::Contents, K::Contents, K::GestureCommitted}));
    EXPECT_EQ(log.changes[0].style, leaving);
    EXPECT_EQ(log.changes[0].after, (PassBytes{CLinePass{2, 5}}));
    EXPECT_EQ(log.changes[2].index, 1);
    EXPECT_EQ(log.changes[2].after, (PassBytes{CLinePass{2, 4}}));
    EXPECT_EQ(log.changes[3].index, 2);
    EXPECT_TRUE(log.changes[3].after.empty());
}

TEST(DocumentChanges, ReplacedPassesKeepTheirObjectsWhereTheyStay)
{
    CPenDocument doc;
    // Without InitNewDocument the table starts empty, so this style is at index 0.
    doc.AddLineStyle(StyleWith(CLinePass{2, 1}));
    doc.LineStyleAt(0)->AddPass(CLinePass{2, 2});
    const CLinePass* first = (*doc.LineStyleAt(0))[0].get();

    struct CPassWatcher : IDocumentListener {
        const CLinePass* dropped = nullptr;
        std::vector<std::uint8_t> seen;
        // Reads the second pass during the announcement, when it is on its way out; freeing it
        // earlier would make this a read of destroyed memory.
        void OnDocumentChanged(const CDocumentChange&) override { seen.assign(dropped->begin(), dropped->end()); }
    } watcher;
    watcher.dropped = (*doc.LineStyleAt(0))[1].get();
    doc.AddListener(&watcher);
    doc.ReplacePasses(0, {CLinePass{4, 0x22}});
    // The watcher is destroyed before doc and does not unregister itself, so it has to be removed
    // by hand.
    doc.RemoveListener(&watcher);

    // Slot 0 keeps its pass object and just receives new bytes, so pointers to it stay usable.
    EXPECT_EQ((*doc.LineStyleAt(0))[0].get(), first);
    EXPECT_EQ(*first, (CLinePass{4, 0x22}));
    EXPECT_EQ(doc.LineStyleAt(0)->size(), 1u);
    // The pass that went was still readable while the change went round.
    EXPECT_EQ(watcher.seen, (std::vector<std::uint8_t>{2, 2}));
}
