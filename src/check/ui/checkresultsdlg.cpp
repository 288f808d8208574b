/*
 * Shows the report of a structure check in a read-only text box and turns the user's answer into a
 * bool. Confirm puts the report into m_text and runs the dialog modally; showEvent then copies
 * m_text into the box, so the text has to be set before the dialog appears.
 */
#include "check/ui/checkresultsdlg.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

CCheckResultsDlg::CCheckResultsDlg(QWidget* parent) : QDialog(parent), m_edit(new QPlainTextEdit(this))
{
    setWindowTitle(QStringLiteral("Check Structure results"));
    m_edit->setObjectName(QString::number(IDC_REPORT));
    m_edit->setReadOnly(true);
    // Wrapping stays off so that a long finding keeps to one line and the tab-aligned messages
    // stay in their column.
    m_edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The report aligns its messages with a tab after each head.
    m_edit->setTabStopDistance(QFontMetricsF(m_edit->font()).horizontalAdvance(QStringLiteral("Line 000, pass 00:  ")));

    auto* prompt = new QLabel(QStringLiteral("Press OK to apply these suggested changes or press Cancel."), this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_edit, 1);
    layout->addWidget(prompt);
    layout->addWidget(buttons);
    resize(620, 340);
}

void CCheckResultsDlg::showEvent(QShowEvent* event)
{
    // The edit shows line feeds; the report's CR LF pairs would leave stray carriage returns.
    QString text = m_text;
    text.remove(QLatin1Char('\r'));
    m_edit->setPlainText(text);
    QDialog::showEvent(event);
}

bool CCheckResultsDlg::Confirm(const QString& report, QWidget* parent)
{
    CCheckResultsDlg dialog(parent);
    dialog.m_text = report;
    // Cancel and closing the dialog with Escape both end in a rejected result, so they give false.
    return dialog.exec() == QDialog::Accepted;
}
