#pragma once

#include <optional>

#include <QString>
#include <QWidget>

#include "editor/commandtarget.h"
#include "penfile/documentchange.h"

#include "platform/geometry.h"

class CViewDocument;
class CLineStyle;

// What a preview of a window shows: the line style in hand and the window's colours.
struct ShownSample {
    const CLineStyle* style = nullptr;
    COLORREF lineColor = RGB(0, 0, 255);
    COLORREF bkColor = RGB(192, 192, 192);
};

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
    // Last word with the document before the view leaves it (not called from ~CView).
    virtual void OnDetachingDocument() {}

    virtual void OnInitialUpdate() {}
    // A change of the document's table or of a line style's bytes: the one way a view hears of
    // one. By default nothing.
    void OnDocumentChanged(const CDocumentChange&) override {}

    // The line style this window is about now; by default none.
    virtual ShownSample GetShownSample() const { return {}; }

    // The title of the window when it is not the document's; by default none.
    virtual std::optional<QString> FrameTitle() const { return std::nullopt; }

    // Text of a status-bar pane this view feeds; nothing leaves the pane blank and disabled.
    virtual std::optional<QString> PaneText(int paneId) const;

    std::optional<bool> CommandState(int) const override { return std::nullopt; }
    void OnCommand(int) override {}

signals:
    // The state behind the enabled commands changed (selection, contents).
    void commandStateChanged();
    // An edit the user asked for did not happen: why, for the status bar.
    void statusMessage(const QString& text);

private:
    friend class CViewDocument;
    CViewDocument* m_document;
};
