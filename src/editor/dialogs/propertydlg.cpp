/*
 * Moves values between dialog members and their controls around a modal run. Binding records a
 * pointer to each member; loading writes the members into the controls, and OK reads them back,
 * runs the checks that span several values, and last asks whether the pass can hold the change.
 * Any refusal keeps the dialog open. The modal run and the colour chooser can be replaced through
 * two file-wide functions, which all dialogs share.
 */
#include "editor/dialogs/propertydlg.h"

#include <limits>
#include <string>

#include <QAbstractButton>
#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "platform/messages.h"
#include "platform/strings.h"

namespace {
CPropertyDlg::ModalRunner g_runner;
CPropertyDlg::ColorChooser g_chooser;

void Refuse(QLineEdit* edit, const std::string& message)
{
    ShowMessage(message, MessageKind::Warning);
    edit->setFocus();
    edit->selectAll();
}
} // namespace

CPropertyDlg::CScopedRunner::CScopedRunner(ModalRunner runner, ColorChooser chooser)
    : m_previousRunner(std::move(g_runner)), m_previousChooser(std::move(g_chooser))
{
    // Both are replaced together. A scope given no chooser leaves it empty, so the system's colour
    // dialog is used even inside an outer scope that had installed one.
    g_runner = std::move(runner);
    g_chooser = std::move(chooser);
}

CPropertyDlg::CScopedRunner::~CScopedRunner()
{
    // Each scope puts back what it found, so nested scopes must end in the reverse order of their
    // creation.
    g_runner = std::move(m_previousRunner);
    g_chooser = std::move(m_previousChooser);
}

CPropertyDlg::CPropertyDlg(QWidget* parent) : QDialog(parent) {}

void CPropertyDlg::LoadControls()
{
    for (const CBoundNumber& n : m_numbers)
        SetInt(n.edit, *n.value);
    for (const CBoundCheck& c : m_checks)
        c.box->setChecked(*c.value);
}

bool CPropertyDlg::SaveControls()
{
    // Stops at the first refused field. Fields before it have already been written to their
    // members, while later fields and the check boxes have not.
    for (const CBoundNumber& n : m_numbers)
        if (!ExchangeInt(n.edit, *n.value, n.min, n.max))
            return false;
    for (const CBoundCheck& c : m_checks)
        *c.value = c.box->isChecked();
    return true;
}

bool CPropertyDlg::DoModal()
{
    LoadControls();
    // A runner's result is taken as it is. Values it puts in the controls reach the members only
    // if it also calls accept().
    const int result = g_runner ? g_runner(*this) : exec();
    return result == QDialog::Accepted;
}

void CPropertyDlg::accept()
{
    // The members are written before the later checks, since CheckValues and m_fitsPass read them
    // there. After a refused OK followed by Cancel they may hold new values, so callers must go by
    // DoModal's result.
    if (!SaveControls() || !CheckValues())
        return;
    if (m_fitsPass && !m_fitsPass()) {
        ShowMessage(LoadString(Ids::IDS_PROPERTY_PASS_FULL), MessageKind::Warning);
        return;
    }
    QDialog::accept();
}

void CPropertyDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_firstField != nullptr) {
        m_firstField->setFocus();
        m_firstField->selectAll();
    }
}

std::optional<COLORREF> CPropertyDlg::ChooseColor(COLORREF initial)
{
    if (g_chooser)
        return g_chooser(initial);
    const QColor color = QColorDialog::getColor(ToQColor(initial), nullptr);
    if (!color.isValid())
        return std::nullopt;
    return FromQColor(color);
}

void CPropertyDlg::BuildLayout(std::initializer_list<Row> rows, QCheckBox* moveAll)
{
    auto* form = new QFormLayout;
    // Tab follows the rows as shown, whatever order the fields were made in.
    QWidget* previous = nullptr;
    const auto chain = [&previous](QWidget* next) {
        if (previous != nullptr)
            setTabOrder(previous, next);
        previous = next;
    };
    for (const Row& row : rows) {
        // The first row whose field is a line edit gets the opening focus, unless a derived class
        // has already chosen one; for other widgets the cast gives null and the search goes on.
        if (m_firstField == nullptr)
            m_firstField = qobject_cast<QLineEdit*>(row.field);
        auto* label = new QLabel(row.label, this);
        label->setBuddy(row.field);
        form->addRow(label, row.field);
        chain(row.field);
    }
    if (moveAll != nullptr) {
        form->addRow(moveAll);
        chain(moveAll);
    }
    QDialogButtonBox* buttons = AddOkCancel();
    for (QAbstractButton* button : buttons->buttons())
        chain(button);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // Ties the dialog to the size its layout asks for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QDialogButtonBox* CPropertyDlg::AddOkCancel(Qt::Orientation orientation)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, orientation, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CPropertyDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    return buttons;
}

QLineEdit* CPropertyDlg::AddNumberEdit(int id, bool digitsOnly)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::number(id));
    // The pattern also accepts empty text, so a field can be cleared while typing; ExchangeInt
    // refuses it on OK.
    if (digitsOnly)
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    return edit;
}

QCheckBox* CPropertyDlg::AddCheckBox(int id, const QString& text)
{
    auto* box = new QCheckBox(text, this);
    box->setObjectName(QString::number(id));
    return box;
}

QLineEdit* CPropertyDlg::BindNumber(int id, int& value, int min, int max, bool digitsOnly)
{
    QLineEdit* edit = AddNumberEdit(id, digitsOnly);
    // Only the address is kept, so value must live as long as the dialog, as its own members do.
    // Nothing is read from it until LoadControls.
    m_numbers.push_back({edit, &value, min, max});
    return edit;
}

QLineEdit* CPropertyDlg::BindNumber(int id, int& value, bool digitsOnly)
{
    return BindNumber(id, value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), digitsOnly);
}

QCheckBox* CPropertyDlg::BindCheck(int id, const QString& text, bool& value)
{
    QCheckBox* box = AddCheckBox(id, text);
    m_checks.push_back({box, &value});
    return box;
}

void CPropertyDlg::SetRange(QLineEdit* edit, int min, int max)
{
    // An edit that was never bound matches nothing, and the call has no effect.
    for (CBoundNumber& n : m_numbers)
        if (n.edit == edit) {
            n.min = min;
            n.max = max;
        }
}

bool CPropertyDlg::ExchangeInt(QLineEdit* edit, int& value)
{
    return ExchangeInt(edit, value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

bool CPropertyDlg::ExchangeInt(QLineEdit* edit, int& value, int min, int max)
{
    bool isNumber = false;
    // Conversion fails for empty text and for numbers too large for an int, so 99999999999 gets
    // the not-a-number message rather than the range one. value is written only after both checks
    // pass.
    const int number = edit->text().trimmed().toInt(&isNumber);
    if (!isNumber) {
        Refuse(edit, LoadString(Ids::IDS_PARSE_INT));
        return false;
    }
    if (number < min || number > max) {
        Refuse(edit, FormatString(Ids::IDS_PARSE_INT_RANGE, std::to_string(min), std::to_string(max)));
        return false;
    }
    value = number;
    return true;
}

void CPropertyDlg::SetInt(QLineEdit* edit, int value) { edit->setText(QString::number(value)); }
