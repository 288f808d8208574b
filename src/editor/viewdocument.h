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

// A pen document as the windows see it: its views, its title, its history. The views hear its
// changes as the typed notices of the document (see CPenDocument), and nothing else.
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

    const QString& GetTitle() const { return m_title; }
    void SetTitle(const QString& title);
    const QString& GetPathName() const { return m_pathName; }

    // Whether the document differs from its file: the history's clean state, nothing else.
    bool IsModified() const;

    // Whether frame may close now; asks the user when the document would close with it.
    virtual bool CanCloseFrame(CLineFrame* frame) = 0;

    // The line style a design window being created is to edit.
    CLineStyle* m_pStyleToOpen = nullptr;

signals:
    void titleChanged();
    // IsModified() changed (the window title's mark, the enabled commands).
    void modifiedChanged();
    void closed();
    // A notice came: a line style's bytes or the table may have changed, for those beside the
    // views that show the contents.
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
