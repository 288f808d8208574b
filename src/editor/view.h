#pragma once

#include <optional>

#include <QString>
#include <QWidget>

#include "editor/commandtarget.h"
#include "penfile/documentchange.h"

class CViewDocument;
class CLineStyle;

// A window onto a document: the pen list or a design view. It fills its frame. It listens to
// the document's changes from its creation until it leaves the document.
class CView : public QWidget, public CCommandTarget, public IDocumentListener {
    Q_OBJECT
public:
    explicit CView(CViewDocument* document, QWidget* parent = nullptr);
    ~CView() override;

    CViewDocument* GetDocument() const { return m_document; }
    // Leaves the document's list of views (when the frame closes); the document may close then.
    void DetachDocument();

    virtual void OnInitialUpdate() {}
    // Default for any hint: repaint everything.
    virtual void OnUpdate(CView* sender, int hint, CLineStyle* object);
    // A change of the document's table or of a line style's bytes; by default nothing.
    void OnDocumentChanged(const CDocumentChange&) override {}

    // Text of a status-bar pane this view feeds; nothing leaves the pane blank and disabled.
    virtual std::optional<QString> PaneText(int paneId) const;

    std::optional<bool> CommandState(int) const override { return std::nullopt; }
    void OnCommand(int) override {}

signals:
    // The state behind the enabled commands changed (selection, contents).
    void commandStateChanged();

private:
    friend class CViewDocument;
    CViewDocument* m_document;
};
