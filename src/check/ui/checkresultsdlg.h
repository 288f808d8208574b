#pragma once

#include <QDialog>
#include <QString>

class QPlainTextEdit;

// "Check Structure results": the report of a structure check, one line per finding; OK applies
// the suggested repairs, Cancel changes nothing.
class CCheckResultsDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int IDD = 107;
    static constexpr int IDC_REPORT = 1025;

    explicit CCheckResultsDlg(QWidget* parent = nullptr);

    // The report text, lines ending in CR LF; set before showing.
    QString m_text;

    QPlainTextEdit* ReportEdit() const { return m_edit; }

    // Shows the report modally; true when the user pressed OK.
    static bool Confirm(const QString& report, QWidget* parent);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPlainTextEdit* m_edit;
};
