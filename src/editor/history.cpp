/*
 * Turns a document's change notices into undo steps and replays them in either direction. Changes
 * collect in a pending list until their gesture commits and then go onto a QUndoStack as one
 * command; a change outside a gesture is pushed at once. Notices marked as restoring are ignored,
 * so a replay does not record itself. A contents change keeps the passes between the common start
 * and end, while a removed line style is held by the step until it goes back. The modified state
 * comes from the stack's clean step and the flag for an open gesture.
 */
#include "editor/history.h"

#include <algorithm>
#include <utility>

#include "penfile/pendocument.h"

namespace {

std::size_t BytesOf(const PassBytes& passes)
{
    std::size_t total = 0;
    // Capacity is counted rather than size, because the reserved buffer is what a pass takes up in
    // memory.
    for (const CLinePass& pass : passes)
        total += sizeof(CLinePass) + pass.capacity();
    return total;
}

// Builds a new list from the head of current, all of with, and the tail after the replaced passes.
// With five passes, first 2, replaced 1 and three passes in with, the result has seven: two kept,
// three new, two kept.
PassBytes Spliced(const PassBytes& current, std::size_t first, std::size_t replaced, const PassBytes& with)
{
    // A step applies only to the state it was recorded against; anything else is left alone.
    if (first + replaced > current.size())
        return current;
    PassBytes result;
    result.reserve(current.size() - replaced + with.size());
    result.insert(result.end(), current.begin(), current.begin() + static_cast<std::ptrdiff_t>(first));
    result.insert(result.end(), with.begin(), with.end());
    result.insert(result.end(), current.begin() + static_cast<std::ptrdiff_t>(first + replaced), current.end());
    return result;
}

// The text of a change that came without a gesture around it: a programming error, stopped where
// checks are on; elsewhere the change still gets its own step, so that modified stays true.
QString DefaultText(const CDocumentChange& change)
{
    switch (change.kind) {
    case DocumentChangeKind::Inserted: return QObject::tr("Insert Line Style %1").arg(change.index);
    case DocumentChangeKind::Removed: return QObject::tr("Delete Line Style %1").arg(change.index);
    case DocumentChangeKind::Moved: return QObject::tr("Move Line Style %1").arg(change.from);
    default: return QObject::tr("Change Line Style %1").arg(change.index);
    }
}

} // namespace

CPassSplice CPassSplice::Between(const PassBytes& before, const PassBytes& after)
{
    const std::size_t shorter = std::min(before.size(), after.size());
    std::size_t prefix = 0;
    while (prefix < shorter && before[prefix] == after[prefix])
        ++prefix;
    std::size_t suffix = 0;
    // The suffix may use only what the prefix left of the shorter list, otherwise both could count
    // the same pass. Going from A A to A A A gives prefix 2 and suffix 0, so before is empty and
    // after holds one A.
    while (suffix < shorter - prefix && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    CPassSplice splice;
    splice.first = prefix;
    splice.before.assign(before.begin() + static_cast<std::ptrdiff_t>(prefix),
                         before.end() - static_cast<std::ptrdiff_t>(suffix));
    splice.after.assign(after.begin() + static_cast<std::ptrdiff_t>(prefix),
                        after.end() - static_cast<std::ptrdiff_t>(suffix));
    return splice;
}

PassBytes CPassSplice::Undone(const PassBytes& current) const
{
    // The list to be undone contains the after passes, so their number is what gets cut out;
    // Redone mirrors this with before.
    return Spliced(current, first, after.size(), before);
}

PassBytes CPassSplice::Redone(const PassBytes& current) const
{
    return Spliced(current, first, before.size(), after);
}

std::size_t CPassSplice::ByteCount() const
{
    return sizeof(*this) + BytesOf(before) + BytesOf(after);
}

void CRecordedChange::Undo(CPenDocument& doc)
{
    switch (kind) {
    // Keeping the style that is taken out lets a later redo insert the same object again.
    case DocumentChangeKind::Inserted: detached = doc.TakeLineStyle(index); break;
    case DocumentChangeKind::Removed: doc.InsertLineStyle(index, std::move(detached)); break;
    // The change went from from to index, so the arguments are swapped here: a move from 2 to 5 is
    // undone by moving 5 to 2.
    case DocumentChangeKind::Moved: doc.MoveLineStyle(index, from); break;
    case DocumentChangeKind::Contents:
        if (const CLineStyle* style = doc.LineStyleAt(index))
            doc.ReplacePasses(index, splice.Undone(PassBytesOf(*style)));
        break;
    default: break;
    }
}

void CRecordedChange::Redo(CPenDocument& doc)
{
    switch (kind) {
    case DocumentChangeKind::Inserted: doc.InsertLineStyle(index, std::move(detached)); break;
    case DocumentChangeKind::Removed: detached = doc.TakeLineStyle(index); break;
    case DocumentChangeKind::Moved: doc.MoveLineStyle(from, index); break;
    case DocumentChangeKind::Contents:
        if (const CLineStyle* style = doc.LineStyleAt(index))
            doc.ReplacePasses(index, splice.Redone(PassBytesOf(*style)));
        break;
    default: break;
    }
}

std::size_t CRecordedChange::ByteCount() const
{
    // sizeof(*this) already includes the splice member and splice.ByteCount() adds that size
    // again, so it is subtracted once.
    std::size_t total = sizeof(*this) + splice.ByteCount() - sizeof(splice);
    if (detached) {
        total += sizeof(CLineStyle);
        for (const auto& pass : *detached)
            total += sizeof(CLinePass) + pass->capacity();
    }
    return total;
}

CHistoryStep::CHistoryStep(CPenDocument& doc, const QString& text, std::vector<CRecordedChange> changes)
    : QUndoCommand(text), m_doc(doc), m_changes(std::move(changes))
{
}

void CHistoryStep::undo()
{
    CRestoreScope restore(m_doc);
    // Backwards, because each index is valid only in the table as the earlier changes left it.
    // After an insertion at 1 and a removal at 3, the removed style must return to 3 before the
    // one at 1 is taken out.
    for (auto it = m_changes.rbegin(); it != m_changes.rend(); ++it)
        it->Undo(m_doc);
    m_done = false;
}

// QUndoStack::push calls redo at once; since m_done starts as true, that call returns before it
// can apply the changes a second time.
void CHistoryStep::redo()
{
    // Pushed when its changes had just been made.
    if (m_done)
        return;
    CRestoreScope restore(m_doc);
    for (CRecordedChange& change : m_changes)
        change.Redo(m_doc);
    m_done = true;
}

std::size_t CHistoryStep::ByteCount() const
{
    std::size_t total = sizeof(*this) + static_cast<std::size_t>(text().capacity()) * sizeof(QChar);
    for (const CRecordedChange& change : m_changes)
        total += change.ByteCount();
    return total;
}

CDocumentHistory::CDocumentHistory(CPenDocument& document) : m_document(document)
{
    m_document.AddListener(this);
    m_stack.setUndoLimit(kDefaultStepLimit);
    // Undoing back to the saved step makes the document unmodified again; leaving it, modified.
    connect(&m_stack, &QUndoStack::cleanChanged, this, &CDocumentHistory::NoteModified);
}

CDocumentHistory::~CDocumentHistory()
{
    // The steps go with the document: their end is no change of its state.
    m_stack.disconnect(this);
    m_document.RemoveListener(this);
}

void CDocumentHistory::SetStepLimit(int limit)
{
    // QUndoStack accepts a limit only while it is empty, and reads 0 as no limit, which is why
    // negative values are raised to 0.
    if (m_stack.count() == 0)
        m_stack.setUndoLimit(std::max(limit, 0));
}

void CDocumentHistory::MarkSaved()
{
    m_stack.setClean();
}

void CDocumentHistory::Clear()
{
    // The pending changes and the flag go before the stack is cleared: clearing can emit
    // cleanChanged, and NoteModified would then still count the gesture as open.
    m_pending.clear();
    m_changing = false;
    m_stack.clear();
    // The stack emits nothing about its clean state if it was clean already, so a modified state
    // that came from m_changing alone has to be taken back here.
    NoteModified();
}

std::size_t CDocumentHistory::ByteCount() const
{
    std::size_t total = 0;
    // The cast relies on the stack holding CHistoryStep objects only; another command type pushed
    // through Stack() would break it.
    for (int i = 0; i < m_stack.count(); ++i)
        total += static_cast<const CHistoryStep*>(m_stack.command(i))->ByteCount();
    return total;
}

bool CDocumentHistory::IsModified() const
{
    return !m_stack.isClean() || m_changing;
}

void CDocumentHistory::NoteModified()
{
    const bool modified = IsModified();
    // Listeners hear of transitions only. The told value is stored before the signal, so a nested
    // call from a slot compares against the new state.
    if (modified != m_toldModified) {
        m_toldModified = modified;
        emit modifiedChanged(modified);
    }
}

void CDocumentHistory::OnDocumentChanged(const CDocumentChange& change)
{
    // Undo and redo announce their changes too; they are no new steps.
    if (change.restoring)
        return;
    switch (change.kind) {
    case DocumentChangeKind::Reset: Clear(); return;
    case DocumentChangeKind::GestureCommitted:
        m_changing = false;
        // If nothing is pending and keep is false, no step is pushed and the stack stays silent;
        // the NoteModified call that follows then withdraws the modified state an Edited notice
        // had set.
        PushPending(QString::fromStdString(change.label), change.keep);
        NoteModified();
        return;
    case DocumentChangeKind::GestureCancelled:
        m_changing = false;
        m_pending.clear();
        NoteModified();
        return;
    // The gesture's commit announces the change itself; until then the document is modified.
    case DocumentChangeKind::Edited:
        m_changing = true;
        NoteModified();
        return;
    default: break;
    }
    Record(change);
    if (change.inGesture) {
        m_changing = true;
        NoteModified();
    } else {
        PushPending(DefaultText(change));
    }
}

// For a removal, change.removed points at the sender's owning pointer, so the style is taken from
// the sender although change is const. A listener that looks there afterwards finds it empty.
void CDocumentHistory::Record(const CDocumentChange& change)
{
    CRecordedChange recorded;
    recorded.kind = change.kind;
    recorded.index = change.index;
    recorded.from = change.from;
    if (change.kind == DocumentChangeKind::Contents)
        recorded.splice = CPassSplice::Between(change.before, change.after);
    // Undoing a deletion gives back the same line style, not a copy.
    if (change.kind == DocumentChangeKind::Removed && change.removed)
        recorded.detached = std::move(*change.removed);
    m_pending.push_back(std::move(recorded));
}

void CDocumentHistory::PushPending(const QString& text, bool evenEmpty)
{
    if (m_pending.empty() && !evenEmpty)
        return;
    // The exchange empties m_pending before push runs, ready for the next gesture. The stack owns
    // the step from here on and deletes any steps that could still have been redone, with the line
    // styles they hold.
    m_stack.push(new CHistoryStep(m_document, text, std::exchange(m_pending, {})));
}
