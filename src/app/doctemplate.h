#pragma once

#include <functional>
#include <vector>

#include <QObject>
#include <QString>

class CMainFrame;
class CVurErDoc;
class CLineFrame;
class CView;

// Creates pen documents with their pen list windows, names new documents, and hands each new
// child frame the shared menu: 129 for pen lists, 130 while a design window is being loaded.
class CVurErDocTemplate : public QObject {
    Q_OBJECT
public:
    explicit CVurErDocTemplate(CMainFrame* mainFrame);
    ~CVurErDocTemplate() override;

    // A new document ("Mapinfo1", "Mapinfo2", ...) with its pen list.
    CVurErDoc* OpenNewDocument();
    // Opens path, or brings its pen list forward when it is open already; null on failure.
    CVurErDoc* OpenDocumentFile(const QString& path);
    CVurErDoc* FindOpenDocument(const QString& path) const;

    const std::vector<CVurErDoc*>& Documents() const { return m_documents; }
    // The save question for every modified document; false as soon as one is cancelled.
    bool SaveAllModified();
    // Closes every document without questions.
    void CloseAllDocuments();

    int SharedMenuId() const { return m_sharedMenuId; }
    void SwapMenus();

    // Puts view in a new child frame with the shared menu, shows and activates it.
    CLineFrame* CreateFrame(CView* view);
    void ActivateFrame(CLineFrame* frame);

    // The file dialogs, replaceable for tests: save = false asks for a file to open.
    using FileNamePrompt = std::function<QString(bool save, const QString& suggestion)>;
    void SetFileNamePrompt(FileNamePrompt prompt) { m_prompt = std::move(prompt); }
    QString PromptOpenFileName();
    QString PromptSaveFileName(const CVurErDoc* doc);

    void NoteRecentFile(const QString& path) { emit recentFileUsed(path); }

signals:
    void recentFileUsed(const QString& path);
    void documentsChanged();

private:
    CVurErDoc* CreateDocument();
    void CreatePenList(CVurErDoc* doc);
    void RemoveDocument(CVurErDoc* doc);
    QString DefaultPrompt(bool save, const QString& suggestion) const;

    CMainFrame* m_mainFrame;
    std::vector<CVurErDoc*> m_documents;
    int m_untitledCount = 0;
    int m_sharedMenuId;
    int m_designMenuId;
    FileNamePrompt m_prompt;
};
