/*
 * Asks for the scale, line width and path shape of an exported sample. The constructor loads the
 * initial choice into the widgets, and Choice reads them back, normally once the dialog has been
 * accepted.
 */
#include "app/exportsampledlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>

#include "penfile/renderer.h"

CExportSampleDlg::CExportSampleDlg(const ExportSampleChoice& initial, bool forList, QWidget* parent)
    : QDialog(parent), m_scale(new QSpinBox(this)), m_width(new QSpinBox(this)), m_along(new QComboBox(this))
{
    setWindowTitle(tr("Export Sample"));
    // The range comes before the value because a spin box clamps what it is given: a width of 9
    // below becomes 7.
    m_scale->setRange(1, kMaxRenderScale);
    m_scale->setValue(initial.scale);
    m_scale->setSuffix(QStringLiteral("\u00d7"));
    m_width->setRange(1, 7);
    m_width->setValue(initial.width);
    m_along->addItem(tr("Straight line"));
    m_along->addItem(tr("Gallery of test lines"));
    // A list is drawn straight, so it starts at item 0 and the box is locked there.
    m_along->setCurrentIndex(initial.gallery && !forList ? 1 : 0);
    m_along->setEnabled(!forList);

    auto* form = new QFormLayout(this);
    form->addRow(tr("&Scale:"), m_scale);
    form->addRow(tr("Line &width:"), m_width);
    form->addRow(tr("&Along:"), m_along);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

// Item 1 is the gallery, so this depends on the order in which the constructor adds the items.
ExportSampleChoice CExportSampleDlg::Choice() const
{
    return {m_scale->value(), m_width->value(), m_along->currentIndex() == 1};
}
