/*
 * Builds a modal form with a layer's objects in a list above number fields for its length and its
 * rows on each side of the centre. The constructor binds the number fields to public members, so
 * the base class fills and reads them, while the unbound list is handled by the two overrides
 * here. The caller must set m_layer and m_showSkips before the dialog runs, because loading builds
 * the list from them. On OK the numbers are taken first and the chosen row second.
 */
#include "editor/dialogs/layerpropertydlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include "design/layer.h"

// The edits are bound in the order the header declares them: length, bottom, top. On OK a bad
// bottom value is therefore reported before a bad top value, although top is shown first. The
// length has no range of its own, but digits-only input keeps out a minus sign.
CLayerPropertyDlg::CLayerPropertyDlg(QWidget* parent)
    : CPropertyDlg(parent),
      m_objectList(new QListWidget(this)),
      m_lengthEdit(BindNumber(IDC_LENGTH, m_length, true)),
      m_bottomEdit(BindNumber(IDC_BOTTOM_ROWS, m_bottomRows, CLayer::kMinRows, CLayer::kMaxRows, true)),
      m_topEdit(BindNumber(IDC_TOP_ROWS, m_topRows, CLayer::kMinRows, CLayer::kMaxRows, true))
{
    setWindowTitle(QStringLiteral("Layer Property"));
    m_objectList->setObjectName(QString::number(IDC_OBJECTS));
    m_objectList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_objectList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_objectList->setMinimumHeight(260);
    // Not the list: a list with the focus shows a current entry that is not chosen.
    m_firstField = m_lengthEdit;

    auto* listLabel = new QLabel(QStringLiteral("&Objects:"), this);
    listLabel->setBuddy(m_objectList);
    auto* lengthForm = new QFormLayout;
    auto* lengthLabel = new QLabel(QStringLiteral("&Length:"), this);
    lengthLabel->setBuddy(m_lengthEdit);
    lengthForm->addRow(lengthLabel, m_lengthEdit);

    auto* height = new QGroupBox(QStringLiteral("Height from"), this);
    auto* heightForm = new QFormLayout(height);
    auto* topLabel = new QLabel(QStringLiteral("&top  to center:"), height);
    topLabel->setBuddy(m_topEdit);
    auto* bottomLabel = new QLabel(QStringLiteral("center to &bottom:"), height);
    bottomLabel->setBuddy(m_bottomEdit);
    heightForm->addRow(topLabel, m_topEdit);
    heightForm->addRow(bottomLabel, m_bottomEdit);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(listLabel);
    layout->addWidget(m_objectList, 1);
    layout->addLayout(lengthForm);
    layout->addWidget(height);
    QDialogButtonBox* buttons = AddOkCancel();
    layout->addWidget(buttons);
    setTabOrder(m_objectList, m_lengthEdit);
    setTabOrder(m_lengthEdit, m_topEdit);
    setTabOrder(m_topEdit, m_bottomEdit);
    setTabOrder(m_bottomEdit, buttons);
}

void CLayerPropertyDlg::LoadControls()
{
    // Loading runs on each DoModal, so entries from an earlier run must go first.
    m_objectList->clear();
    // The layer is itself a link of the ring, so the walk starts after it and stops on coming back
    // to it.
    if (m_layer != nullptr)
        for (const CDesignObject* o = m_layer->GetNext(); o != m_layer; o = o->GetNext())
            if (m_showSkips || o->GetKind() != DesignKind::Skip)
                m_objectList->addItem(QString::fromStdString(DescribeInWords(*o)));
    m_objectList->clearSelection();
    CPropertyDlg::LoadControls();
}

bool CLayerPropertyDlg::SaveControls()
{
    if (!CPropertyDlg::SaveControls())
        return false;
    // Reset first, so no choice from an earlier OK survives. A list row equals the index without
    // Skips just while Skips are left out: for Draw, Skip, TickMark the list has two rows, and
    // choosing the tick gives 1.
    m_selIndex = -1;
    if (!m_showSkips) {
        const QList<QListWidgetItem*> selected = m_objectList->selectedItems();
        if (!selected.isEmpty())
            m_selIndex = m_objectList->row(selected.front());
    }
    return true;
}
