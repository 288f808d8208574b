#pragma once

#include <QDialog>

class QLineEdit;

// "Line Width": the user line width of a window (pen list or design window), an integer from 1 to 7.
class CLineWidthDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMinWidth = 1;
    static constexpr int kMaxWidth = 7;

    explicit CLineWidthDlg(QWidget* parent = nullptr);

    // Set before showing; holds the accepted value after OK.
    int m_width = 0;

    QLineEdit* WidthEdit() const { return m_edit; }

    // OK: takes the value over if it is valid, else shows the range message and stays open.
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* m_edit;
};
