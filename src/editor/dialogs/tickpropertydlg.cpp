/*
 * Binds three number fields and a check box to the dialog's members, then sets the two height
 * ranges on load to suit a tick or a polygon point. A range on one field cannot relate top to
 * bottom, so CheckValues tests the two members together.
 */
#include "editor/dialogs/tickpropertydlg.h"

#include <QCheckBox>
#include <QLineEdit>

#include "platform/messages.h"
#include "platform/strings.h"

CTickPropertyDlg::CTickPropertyDlg(QWidget* parent)
    : CPropertyDlg(parent),
      m_bottomEdit(BindNumber(IDC_BOTTOM, m_bottom, -15, 0, false)),
      m_positionEdit(BindNumber(PropertyControl::IDC_POSITION, m_position, 0, 1000, true)),
      m_topEdit(BindNumber(IDC_TOP, m_top, 0, 15, false)),
      m_moveAllBox(BindCheck(PropertyControl::IDC_MOVE_ALL, QStringLiteral("&Move all"), m_moveAll))
{
    BuildLayout({{QStringLiteral("&Position:"), m_positionEdit},
                 {QStringLiteral("&Top:"), m_topEdit},
                 {QStringLiteral("&Bottom:"), m_bottomEdit}},
                m_moveAllBox);
}

void CTickPropertyDlg::LoadControls()
{
    setWindowTitle(m_title);
    // A polygon point may stand on either side of the centre line; a tick's top is above it and
    // its bottom below.
    SetRange(m_bottomEdit, -15, m_signedRange ? 15 : 0);
    SetRange(m_topEdit, m_signedRange ? -15 : 0, 15);
    CPropertyDlg::LoadControls();
}

bool CTickPropertyDlg::CheckValues()
{
    // Equal heights pass: top 5 with bottom 5 is accepted, top 3 with bottom 5 is refused.
    if (m_signedRange && m_top < m_bottom) {
        ShowMessage(LoadString(Ids::IDS_TOP_BELOW_BOTTOM), MessageKind::Warning);
        return false;
    }
    // One end may be 0, as in top 4 and bottom 0; with both at 0 the tick would have no height.
    if (!m_signedRange && m_top == 0 && m_bottom == 0) {
        ShowMessage(LoadString(Ids::IDS_TOP_BOTTOM_ZERO), MessageKind::Warning);
        return false;
    }
    return true;
}
