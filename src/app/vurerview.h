#pragma once

#include "editor/view.h"
#include "platform/geometry.h"

class CLineStyleListBox;
class CVurErDoc;

// The pen list window's view: the list of every line style of the document, and the commands
// on whole line styles (delete, new, modify, cut, copy, paste, colours and width of the samples).
class CVurErView : public CView {
    Q_OBJECT
public:
    static constexpr int kMaxListedLineStyles = 128;   // New Line Style and Paste stop here

    explicit CVurErView(CVurErDoc* document, QWidget* parent = nullptr);

    CVurErDoc* GetDocument() const;
    CLineStyleListBox* ListBox() const { return m_listBox; }

    void OnInitialUpdate() override;
    void OnUpdate(CView* sender, int hint, CLineStyle* object) override;
    // The list follows the table: its items are the document's line styles, in order.
    void OnDocumentChanged(const CDocumentChange& change) override;
    QSize sizeHint() const override;

    std::optional<bool> CommandState(int id) const override;
    void OnCommand(int id) override;

    void OnDelete();
    void OnNewLineStyle();
    void OnModify();
    bool OnCopy();
    void OnCut();
    void OnPaste();
    void OnLineWidth();
    void OnLineColor();
    void OnBackgroundColor();
    void MoveLineStyle(int from, int to);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void PickColor(COLORREF& color);
    bool HasSelection() const;
    bool SelectionFitsRecord() const;

    CLineStyleListBox* m_listBox;
};
