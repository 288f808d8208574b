#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <QObject>
#include <QUndoStack>

#include "penfile/documentchange.h"

class CPenDocument;

// The passes of one line style that a change replaced: from first on, the passes before gave way
// to the passes after. The passes around them are the same on both sides and are not kept.
struct CPassSplice {
    std::size_t first = 0;
    PassBytes before;
    PassBytes after;

    static CPassSplice Between(const PassBytes& before, const PassBytes& after);
    // current is one side of the change; the result is the other.
    PassBytes Undone(const PassBytes& current) const;
    PassBytes Redone(const PassBytes& current) const;
    std::size_t ByteCount() const;
};

// One change of the table as a step keeps it, with what it needs to go both ways.
struct CRecordedChange {
    DocumentChangeKind kind = DocumentChangeKind::Contents;
    int index = -1;
    int from = -1;
    CPassSplice splice;
    // The line style while it is out of the table: after a removal, or an insertion undone.
    std::unique_ptr<CLineStyle> detached;

    void Undo(CPenDocument& doc);
    void Redo(CPenDocument& doc);
    std::size_t ByteCount() const;
};

// One user gesture: the changes it made, in order. Pushed after they were made, so the first
// redo does nothing.
class CHistoryStep : public QUndoCommand {
public:
    CHistoryStep(CPenDocument& doc, const QString& text, std::vector<CRecordedChange> changes);

    void undo() override;
    void redo() override;

    const std::vector<CRecordedChange>& Changes() const { return m_changes; }
    // What the step keeps of the document, in bytes, for the memory figure of a history.
    std::size_t ByteCount() const;

private:
    CPenDocument& m_doc;
    std::vector<CRecordedChange> m_changes;
    bool m_done = true;
};

// The undo history of one document: it listens to the document's changes and makes one step of
// each gesture. It is where "modified" lives: the stack not at its clean step (the saved file).
class CDocumentHistory : public QObject, public IDocumentListener {
    Q_OBJECT
public:
    // Steps kept per document; the oldest go first.
    static constexpr int kDefaultStepLimit = 1000;

    explicit CDocumentHistory(CPenDocument& document);
    ~CDocumentHistory() override;

    QUndoStack* Stack() { return &m_stack; }
    const QUndoStack* Stack() const { return &m_stack; }

    // Only an empty history takes a new limit; a value below 1 keeps every step.
    void SetStepLimit(int limit);

    // The document differs from its file: the stack is not at the saved step, or a gesture is
    // changing it now (a drag before its release). Every change is in a step, so undoing or
    // redoing back to the saved step finds the file's bytes again.
    bool IsModified() const;

    // The document now equals its file: this step is where it is unmodified.
    void MarkSaved();
    // Forgets every step, as after loading a file; the document as it is equals its file.
    void Clear();

    // What every step keeps, in bytes.
    std::size_t ByteCount() const;

    void OnDocumentChanged(const CDocumentChange& change) override;

signals:
    void modifiedChanged(bool modified);

private:
    void Record(const CDocumentChange& change);
    void PushPending(const QString& text, bool evenEmpty = false);
    void NoteModified();

    CPenDocument& m_document;
    QUndoStack m_stack;
    std::vector<CRecordedChange> m_pending;
    // The open gesture has changed the document; its step comes at the commit.
    bool m_changing = false;
    bool m_toldModified = false;
};
