#pragma once

#include <functional>

#include "app/exportqgisdlg.h"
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
    // The list follows the table: its items are the document's line styles, in order.
    void OnDocumentChanged(const CDocumentChange& change) override;
    QSize sizeHint() const override;
    // The selected line style with the list's colours.
    ShownSample GetShownSample() const override;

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
    // File > Export to QGIS...: the options, the style file written whole, then the report.
    void OnExportQgis();
    // Tests answer the dialogs instead: ask gets the defaults and the selected line style (-1: none).
    using ExportAsk = std::function<std::optional<QgisExportRequest>(const QgisExportRequest& defaults, int selection)>;
    using ExportReport = std::function<void(const QString& summary, const QString& report)>;
    void SetExportDialogs(ExportAsk ask, ExportReport report)
    {
        m_exportAsk = std::move(ask);
        m_exportReport = std::move(report);
    }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void PickColor(COLORREF& color);
    bool HasSelection() const;
    bool SelectionFitsRecord() const;

    CLineStyleListBox* m_listBox;
    ExportAsk m_exportAsk;
    ExportReport m_exportReport;
};
