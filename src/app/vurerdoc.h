#pragma once

#include <functional>
#include <string>

#include "editor/viewdocument.h"

class CVurErDocTemplate;
class CLineFrame;

// The document of one pen file with its windows: one pen list and at most one design window
// per line style.
class CVurErDoc : public CViewDocument {
    Q_OBJECT
public:
    explicit CVurErDoc(CVurErDocTemplate* docTemplate);

    CVurErDocTemplate* GetDocTemplate() const { return m_template; }

    // File New: three line styles, the third a solid line; not modified.
    bool OnNewDocument();
    // Loads the file; on failure the user has been told why and the document stays empty.
    bool OnOpenDocument(const QString& path);
    bool OnSaveDocument(const QString& path);
    // Save: under the document's path, or with the Save As question when it has none.
    bool DoFileSave();
    // Save As: asks for a name when path is empty.
    bool DoSave(const QString& path = {});
    // The save question for a modified document; false when the user cancels.
    bool SaveModified();
    // Closes the document's windows without the save question (the user has answered it).
    void CloseDiscarding();

    // A line style leaving the table takes its design window with it.
    void OnDocumentChanged(const CDocumentChange& change) override;

    void OpenDesignWindow(int index);
    CLineFrame* FindDesignFrame(const CLineStyle* style) const;
    void CloseDesignWindow(const CLineStyle* style);
    void CloseAllDesignWindows();
    CLineFrame* PenListFrame() const;

    bool CanCloseFrame(CLineFrame* frame) override;

    // Convert Ticks to Polygons over the whole file.
    void OnConvertTicks();
    // Check Structure over the whole file: the report, then the repairs if the user agrees.
    void OnCheckStructure();
    // Shows the check report and answers whether to repair; tests replace the dialog.
    using ReportConfirm = std::function<bool(const std::string& report)>;
    void SetReportConfirm(ReportConfirm confirm) { m_reportConfirm = std::move(confirm); }

    std::optional<bool> CommandState(int id) const override;
    void OnCommand(int id) override;

private:
    CVurErDocTemplate* m_template;
    ReportConfirm m_reportConfirm;
    bool m_askOnClose = true;
};
