#pragma once

#include <QMdiSubWindow>

class CView;
class CViewDocument;

// The MDI child frame of every document window: the pen list of a document or a design window.
// It holds exactly one view and builds its title itself.
class CLineFrame : public QMdiSubWindow {
    Q_OBJECT
public:
    // menuId is the menu (and accelerator table) the frame got when it was loaded.
    CLineFrame(CView* view, int menuId, QWidget* parent = nullptr);

    CView* GetActiveView() const { return m_view; }
    CViewDocument* GetDocument() const;
    int MenuId() const { return m_menuId; }
    bool IsDesignWindow() const;

    // The document title, plus ", line %d" for a design window; set only when it differs.
    void OnUpdateFrameTitle(bool addToTitle);

    static CLineFrame* FrameOf(const QWidget* view);

signals:
    // The main window's title may have to follow.
    void frameTitleChanged();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    CView* m_view;
    int m_menuId;
};
