#pragma once

#include <memory>
#include <vector>

#include <QObject>
#include <QString>

#include "editor/commandtarget.h"
#include "penfile/pendocument.h"

class CView;
class CLineFrame;
class CDocumentHistory;

// What an update of all views announces.
namespace Hint {
inline constexpr int kAll = 0;               // anything may have changed
inline constexpr int kLineStyleChanged = 1;  // the object is the line style whose contents changed
inline constexpr int kLineStylesMoved = 2;   // line styles were removed or moved: numbers changed
} // namespace Hint

// A pen document as the windows see it: its views, its title, and the change announcements.
// It listens to its own table changes first, and turns those that renumber line styles into
// the views' hint.
class CViewDocument : public QObject, public CPenDocument, public CCommandTarget, public IDocumentListener {
    Q_OBJECT
public:
    CViewDocument();
    ~CViewDocument() override;

    CDocumentHistory& History() const { return *m_history; }

    void OnDocumentChanged(const CDocumentChange& change) override;

    const std::vector<CView*>& Views() const { return m_views; }
    void AddView(CView* view);
    // The document closes with its last view.
    void RemoveView(CView* view);
    void UpdateAllViews(CView* sender, int hint, CLineStyle* object = nullptr);

    const QString& GetTitle() const { return m_title; }
    void SetTitle(const QString& title);
    const QString& GetPathName() const { return m_pathName; }

    void SetModifiedFlag(bool modified = true) override;

    // Whether frame may close now; asks the user when the document would close with it.
    virtual bool CanCloseFrame(CLineFrame* frame) = 0;

    // The line style a design window being created is to edit.
    CLineStyle* m_pStyleToOpen = nullptr;

signals:
    void titleChanged();
    void modifiedChanged();
    void closed();
    // A line style's bytes or the table may have changed (a notice or an update of the views),
    // for those beside the views that show the contents.
    void contentsChanged();

protected:
    // Called once when the last view has gone.
    virtual void OnCloseDocument();
    void SetPathName(const QString& path);

private:
    std::vector<CView*> m_views;
    QString m_title;
    QString m_pathName;
    bool m_closed = false;
    std::unique_ptr<CDocumentHistory> m_history;
};
