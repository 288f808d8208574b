#pragma once

#include <QObject>
#include <QUndoStack>

class CViewDocument;

// The undo history of one document: a stack of steps whose clean state is the saved file.
class CDocumentHistory : public QObject {
    Q_OBJECT
public:
    // Steps kept per document; the oldest go first.
    static constexpr int kDefaultStepLimit = 1000;

    explicit CDocumentHistory(CViewDocument& document);
    ~CDocumentHistory() override;

    QUndoStack* Stack() { return &m_stack; }
    const QUndoStack* Stack() const { return &m_stack; }

    // Only an empty history takes a new limit; a value below 1 keeps every step.
    void SetStepLimit(int limit);

    // The document now equals its file: this step is where it is unmodified.
    void MarkSaved();
    // Forgets every step, as after loading a file.
    void Clear();

private:
    CViewDocument& m_document;
    QUndoStack m_stack;
};
