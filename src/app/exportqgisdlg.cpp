/*
 * Asks for the settings of a QGIS export and afterwards shows its report; the writing itself is
 * left to the caller. The request dialog fills its widgets from the defaults it is given, keeps
 * the OK button in step with the path, and reads the widgets back into a new request once it is
 * accepted. Both dialogs run modally from a static function that holds them on the stack, so their
 * child widgets go when that function returns.
 */
#include "app/exportqgisdlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr const char* kStyleFilter = "QGIS Style Files (*.xml)";

} // namespace

CExportQgisDlg::CExportQgisDlg(const QgisExportRequest& defaults, int selection, QWidget* parent)
    : QDialog(parent), m_defaults(defaults), m_path(new QLineEdit(defaults.path, this)),
      m_selectedOnly(new QCheckBox(this)), m_units(new QComboBox(this)), m_version(new QComboBox(this)),
      m_prefix(new QLineEdit(QString::fromStdString(defaults.options.prefix), this))
{
    setWindowTitle(tr("Export to QGIS"));
    auto* browse = new QPushButton(tr("&Browse..."), this);
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(m_path, 1);
    pathRow->addWidget(browse);

    // Numbers from 0 up are valid selections, so 0 still offers the choice and shows "(0)".
    // Without a selection the box stays unchecked and disabled, whatever the defaults say.
    if (selection >= 0) {
        m_selectedOnly->setText(tr("Only the selected line style (%1)").arg(selection));
        m_selectedOnly->setChecked(defaults.selectedOnly);
    } else {
        m_selectedOnly->setText(tr("Only the selected line style"));
        m_selectedOnly->setEnabled(false);
    }
    // Each entry carries its enum value as item data. The default is found by that value and
    // Request reads it back the same way, so entries can be reordered or reworded freely, but a
    // new enum value needs an entry here to be selectable.
    m_units->addItem(tr("Pixels (as on screen)"), static_cast<int>(QgisUnits::Pixel));
    m_units->addItem(tr("Millimetres (as printed at 96 dpi)"), static_cast<int>(QgisUnits::Millimetre));
    m_units->setCurrentIndex(m_units->findData(static_cast<int>(defaults.options.units)));
    m_version->addItem(tr("3.22 or later"), static_cast<int>(QgisVersion::V3_22));
    m_version->addItem(tr("3.20 (no geometry generators)"), static_cast<int>(QgisVersion::V3_20));
    m_version->addItem(tr("3.8 (no generators, no trims)"), static_cast<int>(QgisVersion::V3_8));
    m_version->setCurrentIndex(m_version->findData(static_cast<int>(defaults.options.version)));

    auto* form = new QFormLayout;
    // A row whose field is a layout gets no buddy of its own.
    auto* pathLabel = new QLabel(tr("&Style file:"), this);
    pathLabel->setBuddy(m_path);
    m_path->setMinimumWidth(320);
    form->addRow(pathLabel, pathRow);
    form->addRow(QString(), m_selectedOnly);
    form->addRow(tr("&Units:"), m_units);
    form->addRow(tr("&QGIS version:"), m_version);
    form->addRow(tr("Symbol name &prefix:"), m_prefix);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // UpdateOk uses this pointer, so it must be set before the first call at the end of the
    // constructor.
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setText(tr("Export"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    connect(browse, &QPushButton::clicked, this, &CExportQgisDlg::Browse);
    connect(m_path, &QLineEdit::textChanged, this, &CExportQgisDlg::UpdateOk);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The path was put into the edit before its signal was connected, so the button's first state
    // has to be set by hand.
    UpdateOk();
}

void CExportQgisDlg::Browse()
{
    const QString path = QFileDialog::getSaveFileName(this, tr("Export to QGIS"), m_path->text(),
                                                      QString::fromLatin1(kStyleFilter));
    // Cancelling returns an empty string, and the path typed so far then stays. A chosen path goes
    // through textChanged, which updates the OK button as typing does.
    if (!path.isEmpty())
        m_path->setText(path);
}

// A path of spaces alone counts as empty, matching the trimming in Request.
void CExportQgisDlg::UpdateOk() { m_ok->setEnabled(!m_path->text().trimmed().isEmpty()); }

QgisExportRequest CExportQgisDlg::Request() const
{
    // Starting from the defaults carries through any option that has no widget in the dialog.
    QgisExportRequest r = m_defaults;
    r.path = m_path->text().trimmed();
    // The enabled state is tested too, so a request made without a selection cannot ask for the
    // selected line style only.
    r.selectedOnly = m_selectedOnly->isEnabled() && m_selectedOnly->isChecked();
    r.options.units = static_cast<QgisUnits>(m_units->currentData().toInt());
    r.options.version = static_cast<QgisVersion>(m_version->currentData().toInt());
    r.options.prefix = m_prefix->text().toStdString();
    return r;
}

std::optional<QgisExportRequest> CExportQgisDlg::Ask(const QgisExportRequest& defaults, int selection, QWidget* parent)
{
    CExportQgisDlg dlg(defaults, selection, parent);
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    // The values are read while the dialog still exists, since they live in its widgets until
    // then.
    return dlg.Request();
}

CExportReportDlg::CExportReportDlg(const QString& summary, const QString& report, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Export to QGIS"));
    auto* text = new QPlainTextEdit(report, this);
    text->setReadOnly(true);
    // Long lines wrap: the report is read, not compared column by column.
    text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Breaking anywhere when no word boundary fits keeps a long unbroken word, such as a path,
    // inside the window's width.
    text->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(summary, this);
    label->setWordWrap(true);
    layout->addWidget(label);
    // The stretch gives the report the extra height when the window grows.
    layout->addWidget(text, 1);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    resize(640, 360);
}

void CExportReportDlg::Show(const QString& summary, const QString& report, QWidget* parent)
{
    CExportReportDlg dlg(summary, report, parent);
    // Blocks until the report is closed.
    dlg.exec();
}
