/*
 * Asks for a line width and closes on OK once the text parses as an integer in range. m_width
 * carries the value both ways: showEvent copies it into the field, accept writes it back after
 * both checks, and Cancel leaves it as it was.
 */
#include "editor/linewidthdlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "editor/commandids.h"
#include "platform/messages.h"
#include "platform/strings.h"

namespace {
QString Text(int id) { return QString::fromStdString(LoadString(id)); }
}

CLineWidthDlg::CLineWidthDlg(QWidget* parent) : QDialog(parent), m_edit(new QLineEdit(this))
{
    setWindowTitle(Text(Ids::IDS_LINE_WIDTH_TITLE));
    m_edit->setObjectName(QString::number(Cmd::IDC_LINE_WIDTH_EDIT));
    m_edit->setMaxLength(10);
    auto* form = new QFormLayout;
    form->addRow(Text(Ids::IDS_LINE_WIDTH_LABEL), m_edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CLineWidthDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void CLineWidthDlg::showEvent(QShowEvent* event)
{
    // Filled at show time, because the caller sets m_width after construction. Left at its default
    // 0, the field shows 0, which accept refuses.
    m_edit->setText(QString::number(m_width));
    m_edit->selectAll();
    m_edit->setFocus();
    QDialog::showEvent(event);
}

void CLineWidthDlg::accept()
{
    bool isNumber = false;
    const int value = m_edit->text().trimmed().toInt(&isNumber);
    // Checked before the range, as a failed toInt returns 0 and would pass for a number that is
    // too small. Empty text, 2.5 and 9999999999, which fits the field but overflows int, end here;
    // 0 and 8 get the range message.
    if (!isNumber) {
        ShowMessage(LoadString(Ids::IDS_PARSE_INT), MessageKind::Warning);
    } else if (value < kMinWidth || value > kMaxWidth) {
        ShowMessage(FormatString(Ids::IDS_PARSE_INT_RANGE, std::to_string(kMinWidth), std::to_string(kMaxWidth)),
                    MessageKind::Warning);
    } else {
        m_width = value;
        QDialog::accept();
        return;
    }
    m_edit->selectAll();
    m_edit->setFocus();
}
