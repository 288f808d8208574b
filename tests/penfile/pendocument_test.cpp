/*
 * Checks how a document reshapes its table of line styles and how it tells listeners about
 * changes. The tests go by object identity as much as by bytes: a move, a removal or a put-back
 * has to hand on the same CLineStyle. Many cases attach CChangeLog, run operations inside a
 * gesture and compare the recorded kinds, indices and bytes in order. A change needs an open
 * gesture or a restore scope, while a whole new table needs neither. Listeners register on the
 * document, so they have to leave it before they are destroyed.
 */
#include <functional>

#include <gtest/gtest.h>

#include "penfile/pendocument.h"

namespace {

// Returns bare pointers, so comparing two tables compares which objects stand where and not what
// they contain. The document keeps ownership; a pointer taken before a deletion may afterwards
// only be compared.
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
    doc.InitNewDocument();
    ASSERT_EQ(doc.LineStyleCount(), 3);
    EXPECT_TRUE(doc.LineStyleAt(0)->empty());
    EXPECT_TRUE(doc.LineStyleAt(1)->empty());
    ASSERT_EQ(doc.LineStyleAt(2)->size(), 1u);
    EXPECT_EQ(*(*doc.LineStyleAt(2))[0], (CLinePass{1}));
}

TEST(PenDocument, TableOperationsReshapeTheTable)
{
    CPenDocument doc;
    doc.InitNewDocument();
    const std::vector<CLineStyle*> start = Table(doc);
    CGestureScope gesture(doc, "Edit");

    CLineStyle* added = doc.NewLineStyle();
    ASSERT_EQ(added->size(), 1u);
    EXPECT_TRUE((*added)[0]->empty());
    EXPECT_EQ(doc.IndexOfLineStyle(added), 3);

    auto pasted = std::make_unique<CLineStyle>();
    CLineStyle* pastedPtr = pasted.get();
    doc.AddLineStyle(std::move(pasted));
    EXPECT_EQ(doc.IndexOfLineStyle(pastedPtr), 4);

    // The second index is the place in the finished table, after the entry has been taken out.
    // With five entries, 0 to 4 puts start[0] last, and 4 to 1 then puts it between start[1] and
    // start[2].
    EXPECT_EQ(doc.MoveLineStyle(0, 4), start[0]);
    EXPECT_EQ(Table(doc), (std::vector<CLineStyle*>{start[1], start[2], added, pastedPtr, start[0]}));
    EXPECT_EQ(doc.MoveLineStyle(4, 1), start[0]);
    EXPECT_EQ(Table(doc), (std::vector<CLineStyle*>{start[1], start[0], start[2], added, pastedPtr}));
    // Five entries end at index 4, so 5 names nothing: the answer is null and the table keeps its
    // order.
    EXPECT_EQ(doc.MoveLineStyle(5, 0), nullptr);

    doc.DeleteLineStyle(2);
    EXPECT_EQ(Table(doc), (std::vector<CLineStyle*>{start[1], start[0], added, pastedPtr}));
    EXPECT_EQ(doc.IndexOfLineStyle(start[2]), -1);
    EXPECT_EQ(doc.IndexOfLineStyle(nullptr), -1);

    doc.DeleteLineStyle(9);
    EXPECT_EQ(doc.LineStyleCount(), 4);
}

namespace {

// Records every change the document announces, keeping removed line styles when asked to.
class CChangeLog : public IDocumentListener {
public:
    // Registering here and leaving in the destructor ties the log to a scope. Declare it after the
    // document, so that it is destroyed first and m_doc is still there for RemoveListener.
    explicit CChangeLog(CPenDocument& doc) : m_doc(doc) { m_doc.AddListener(this); }
    ~CChangeLog() override { m_doc.RemoveListener(this); }

    void OnDocumentChanged(const CDocumentChange& change) override
    {
        changes.push_back(change);
        // The stored copy outlives this call, so it does not keep the pointer to the announcer's
        // unique_ptr; the checks below read it from change instead.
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
            // Moving out of *removed takes the object over from the document. Left alone, it stays
            // with the announcing call, which is how TakeLineStyle can still return it.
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
    // Checks the single change just recorded and then empties the log, so a look at other fields,
    // such as before and after, has to come first. Reset and GestureCommitted are expected with
    // inGesture false: the commit is announced when the gesture is already over.
    const auto expectOne = [&](K kind, int index, CLineStyle* style) {
        ASSERT_EQ(log.Kinds(), Kinds{kind});
        EXPECT_EQ(log.changes[0].index, index);
        EXPECT_EQ(log.changes[0].style, style);
        EXPECT_FALSE(log.changes[0].restoring);
        EXPECT_EQ(log.changes[0].inGesture, kind != K::Reset && kind != K::GestureCommitted);
        log.changes.clear();
    };

    doc.InitNewDocument();
    expectOne(K::Reset, -1, nullptr);
    // Held by pointer so that reset() can end the gesture in mid-test and its commit can be
    // checked by itself.
    auto gesture = std::make_unique<CGestureScope>(doc, "Edit");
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

    doc.MoveLineStyle(0, 5);
    expectOne(K::Moved, 5, frontPtr);
    EXPECT_EQ(doc.LineStyleAt(5), frontPtr);

    CLineStyle* third = doc.LineStyleAt(2);
    doc.DeleteLineStyle(2);
    expectOne(K::Removed, 2, third);

    // After the move and the deletion the table is [empty, empty, created, pasted, front], so
    // index 3 is the pasted style and before is {2, 5}.
    doc.ReplacePasses(3, {CLinePass{2, 7}, CLinePass{1}});
    ASSERT_EQ(log.Kinds(), Kinds{K::Contents});
    EXPECT_EQ(log.changes[0].before, (PassBytes{CLinePass{2, 5}}));
    EXPECT_EQ(log.changes[0].after, (PassBytes{CLinePass{2, 7}, CLinePass{1}}));
    expectOne(K::Contents, 3, pastedPtr);
    gesture.reset();
    expectOne(K::GestureCommitted, -1, nullptr);

    const std::vector<std::uint8_t> file = doc.Store();
    doc.Load(file);
    expectOne(K::Reset, -1, nullptr);

    // Operations that change nothing announce nothing, not even their gesture's end.
    CGestureScope nothing(doc, "Nothing");
    doc.DeleteLineStyle(99);
    doc.MoveLineStyle(0, 99);
    EXPECT_EQ(doc.TakeLineStyle(-1), nullptr);
    // Index 4 is the last of the five loaded styles, and it gets the bytes it already has. Equal
    // bytes count as no change, so the gesture stays empty.
    doc.ReplacePasses(4, PassBytesOf(*doc.LineStyleAt(4)));
    doc.ReplacePasses(99, {});
    nothing.Commit();
    EXPECT_TRUE(log.changes.empty());
}

TEST(DocumentChanges, ARemovedLineStyleCanBeKeptAndPutBackItself)
{
    CPenDocument doc;
    doc.InitNewDocument();
    CChangeLog log(doc);
    CLineStyle* solid = doc.LineStyleAt(2);

    log.keepRemoved = true;
    {
        CGestureScope gesture(doc, "Delete Line Style 2");
        doc.DeleteLineStyle(2);
    }
    ASSERT_EQ(log.kept.size(), 1u);
    EXPECT_EQ(log.kept[0].get(), solid);
    EXPECT_EQ(*(*solid)[0], (CLinePass{1}));   // alive: the listener owns it now

    // A restore scope permits the insertion with no gesture open and marks it as restoring. The
    // earlier removal was made in a gesture, so its flag is false.
    CRestoreScope restore(doc);
    doc.InsertLineStyle(2, std::move(log.kept[0]));
    EXPECT_EQ(doc.LineStyleAt(2), solid);
    ASSERT_EQ(log.Kinds(), (Kinds{K::Removed, K::GestureCommitted, K::Inserted}));
    EXPECT_FALSE(log.changes[0].restoring);
    EXPECT_TRUE(log.changes[2].restoring);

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

    CGestureScope add(doc, "Add Tick Mark", &solid);
    // These writes go straight to the line style and the document is not told. The gesture finds
    // them at Commit by comparing the bytes of solid at its start with those at its end, hence one
    // Contents change for two edits.
    solid[0]->assign({4, 0x22, 1});
    solid.AddPass(CLinePass{2, 3});
    EXPECT_TRUE(log.changes.empty());
    EXPECT_TRUE(add.Commit());
    ASSERT_EQ(log.Kinds(), (Kinds{K::Contents, K::GestureCommitted}));
    EXPECT_EQ(log.changes[0].index, 2);
    EXPECT_TRUE(log.changes[0].inGesture);
    EXPECT_EQ(log.changes[0].before, (PassBytes{CLinePass{1}}));
    EXPECT_EQ(log.changes[0].after, (PassBytes{CLinePass{4, 0x22, 1}, CLinePass{2, 3}}));
    EXPECT_EQ(log.changes[1].label, "Add Tick Mark");
    log.changes.clear();

    // Bytes changed and changed back: nothing to announce, not even the commit.
    CGestureScope drag(doc, "Drag", &solid);
    (*solid[1])[1] = 9;
    (*solid[1])[1] = 3;
    // Commit returns whether the gesture changed anything; 3 to 9 and back to 3 leaves {2, 3}, so
    // the answer is false.
    EXPECT_FALSE(drag.Commit());
    EXPECT_TRUE(log.changes.empty());
    EXPECT_FALSE(doc.InGesture());
}

TEST(DocumentChanges, TableOperationsAndByteEditsInOneGestureFormOneGroup)
{
    CPenDocument doc;
    doc.InitNewDocument();
    CChangeLog log(doc);

    {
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
    CGestureScope convert(doc, "Convert Ticks to Polygons");
    // [empty, solid, A, B]
    (*doc.LineStyleAt(1))[0]->assign({2, 4});
    doc.LineStyleAt(3)->clear();
    (*doc.LineStyleAt(2))[0]->at(1) = 5;
    CLineStyle* leaving = doc.LineStyleAt(2);
    // Index 2 is A, already edited to {2, 5}. That edit has to go out before Removed, since at the
    // commit A has no index any more. B moves from 3 to 2, which is the index its own change
    // carries below.
    doc.DeleteLineStyle(2);
    convert.Commit();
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
    CGestureScope gesture(doc, "Build");
    doc.AddLineStyle(StyleWith(CLinePass{2, 1}));
    doc.LineStyleAt(0)->AddPass(CLinePass{2, 2});
    const CLinePass* first = (*doc.LineStyleAt(0))[0].get();

    struct CPassWatcher : IDocumentListener {
        const CLinePass* dropped = nullptr;
        std::vector<std::uint8_t> seen;
        void OnDocumentChanged(const CDocumentChange&) override { seen.assign(dropped->begin(), dropped->end()); }
    } watcher;
    // Set before the watcher is added, because the callback dereferences it on any change.
    watcher.dropped = (*doc.LineStyleAt(0))[1].get();
    doc.AddListener(&watcher);
    doc.ReplacePasses(0, {CLinePass{4, 0x22}});
    // The watcher is destroyed before the gesture, whose commit is announced as well. Left
    // registered, it would be called after its end, and dropped would point to a pass that has
    // gone.
    doc.RemoveListener(&watcher);

    // Going from two passes to one, pass 0 is rewritten in place and only the second object
    // leaves, so a pointer to a pass survives as long as its position does.
    EXPECT_EQ((*doc.LineStyleAt(0))[0].get(), first);
    EXPECT_EQ(*first, (CLinePass{4, 0x22}));
    EXPECT_EQ(doc.LineStyleAt(0)->size(), 1u);
    // The pass that went was still readable while the change went round.
    EXPECT_EQ(watcher.seen, (std::vector<std::uint8_t>{2, 2}));
}

// A change that no gesture holds would slip past the history: it stops the program where it is
// made (the tests run with the checks on, whatever the build).
TEST(DocumentChangesDeathTest, AChangeOutsideAnyGestureStopsWhereItIsMade)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        std::function<void(CPenDocument&)> change;
    };
    const Case cases[] = {
        {"bytes replaced", [](CPenDocument& doc) { doc.ReplacePasses(2, {CLinePass{2, 5}}); }},
        {"bytes edited in place", [](CPenDocument& doc) {
             (*doc.LineStyleAt(2))[0]->push_back(1);
             // The byte write above does not pass through the document; the announcement is the
             // first call that can notice the missing gesture.
             doc.AnnounceEdit(*doc.LineStyleAt(2));
         }},
        {"a line style added", [](CPenDocument& doc) { doc.NewLineStyle(); }},
        {"a line style removed", [](CPenDocument& doc) { doc.DeleteLineStyle(0); }},
        {"a line style moved", [](CPenDocument& doc) { doc.MoveLineStyle(0, 2); }},
        {"after a gesture ended", [](CPenDocument& doc) {
             { CGestureScope gesture(doc, "Delete Line Style 0"); }
             doc.DeleteLineStyle(0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPenDocument doc;
        doc.InitNewDocument();
        EXPECT_DEATH(c.change(doc), "a document changes only inside a gesture");
    }
}

TEST(DocumentChanges, GesturesRestoresAndNewTablesAreTheWaysToChange)
{
    CPenDocument doc;
    CChangeLog log(doc);
    // A new table (loading, File New) is a new document, not a change of one.
    doc.InitNewDocument();
    doc.Load(doc.Store());
    {
        CGestureScope gesture(doc, "Delete Line Style 0");
        doc.DeleteLineStyle(0);
    }
    {
        CRestoreScope restore(doc);
        doc.ReplacePasses(0, {CLinePass{2, 5}});
    }
    EXPECT_EQ(log.Kinds(), (Kinds{K::Reset, K::Reset, K::Removed, K::GestureCommitted, K::Contents}));
    EXPECT_TRUE(log.changes[4].restoring);
}

TEST(DocumentChanges, ACancelledGesturePutsTheBytesBackAndKeepsNothing)
{
    CPenDocument doc;
    doc.InitNewDocument();
    CLineStyle& solid = *doc.LineStyleAt(2);
    CLinePass* pass = solid[0].get();
    const PassBytes begin = PassBytesOf(solid);
    CChangeLog log(doc);
    // Only the address serves, as a token that comes back in origin; the value is not used.
    const int window = 0;   // the origin: who makes the drag
    {
        CGestureScope drag(doc, "Resize Draw", &solid, &window);
        // A drag: edits in place, announced as they go, and a replacement in the middle.
        pass->assign({2, 6});
        doc.AnnounceEdit(solid);
        // The edit to {2, 6} has not gone out as Contents yet, so this call sends two changes:
        // first the one that ends in {2, 6}, then the replacement itself.
        doc.ReplacePasses(2, {CLinePass{2, 7}, CLinePass{3, 1}});
        (*solid[1])[1] = 4;
        doc.AnnounceEdit(solid);
        // Cancel restores {1}, writing into the first pass object and dropping the second one that
        // the replacement added.
        EXPECT_TRUE(drag.Cancel());
        EXPECT_FALSE(doc.InGesture());
        // Ended: the scope's end commits nothing more.
    }
    EXPECT_EQ(PassBytesOf(solid), begin);
    EXPECT_EQ(solid[0].get(), pass);   // windows point into the pass: it stays itself
    // The edits before the replacement are announced first, as their own change.
    EXPECT_EQ(log.Kinds(), (Kinds{K::Edited, K::Contents, K::Contents, K::Edited, K::Contents, K::GestureCancelled}));
    EXPECT_EQ(log.changes[0].origin, &window);
    EXPECT_EQ(log.changes[1].after, (PassBytes{CLinePass{2, 6}}));
    // The put-back is a restore that every window follows, the drag's own included.
    const CDocumentChange& back = log.changes[4];
    EXPECT_TRUE(back.restoring);
    EXPECT_EQ(back.origin, nullptr);
    EXPECT_EQ(back.before, (PassBytes{CLinePass{2, 7}, CLinePass{3, 4}}));
    EXPECT_EQ(back.after, begin);

    // Cancelled before anything changed: nothing to say.
    log.changes.clear();
    CGestureScope idle(doc, "Move Draw", &solid);
    EXPECT_TRUE(idle.Cancel());
    EXPECT_TRUE(log.changes.empty());
    EXPECT_FALSE(idle.Cancel());   // once only
}

TEST(DocumentChangesDeathTest, OnlyAGestureThatKeptTheTableCanBeCancelled)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CPenDocument doc;
    doc.InitNewDocument();
    // The whole gesture lives in the child process. Cancel puts bytes back, not table entries, so
    // a deletion in the gesture makes it stop the program.
    EXPECT_DEATH(
        {
            CGestureScope gesture(doc, "Delete Line Style 0");
            doc.DeleteLineStyle(0);
            gesture.Cancel();
        },
        "cannot be cancelled");
}
