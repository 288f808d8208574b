#pragma once

#include <optional>

#include <QDialog>
#include <QString>

#include "export/qgisexport.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// What File > Export to QGIS... is to write: the style file, the options, and whether only the
// selected line style goes into it.
struct QgisExportRequest {
    QString path;
    QgisExportOptions options;
    bool selectedOnly = false;
};

// "Export to QGIS": the style file to write and the export's options.
class CExportQgisDlg : public QDialog {
    Q_OBJECT
public:
    // selection: the selected line style's number, or -1 when there is none.
    CExportQgisDlg(const QgisExportRequest& defaults, int selection, QWidget* parent = nullptr);

    QgisExportRequest Request() const;

    // Shows the dialog modally; nothing when the user cancels.
    static std::optional<QgisExportRequest> Ask(const QgisExportRequest& defaults, int selection, QWidget* parent);

    QLineEdit* PathEdit() const { return m_path; }

private:
    void Browse();
    void UpdateOk();

    QgisExportRequest m_defaults;
    QLineEdit* m_path;
    QCheckBox* m_selectedOnly;
    QComboBox* m_units;
    QComboBox* m_version;
    QLineEdit* m_prefix;
    QPushButton* m_ok = nullptr;
};

// The export's report, one line per line style, after the file was written.
class CExportReportDlg : public QDialog {
    Q_OBJECT
public:
    CExportReportDlg(const QString& summary, const QString& report, QWidget* parent = nullptr);
    static void Show(const QString& summary, const QString& report, QWidget* parent);
};
