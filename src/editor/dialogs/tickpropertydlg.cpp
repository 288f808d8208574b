#include "editor/dialogs/tickpropertydlg.h"

#include <QCheckBox>
#include <QLineEdit>

#include "platform/messages.h"
#include "platform/strings.h"

CTickPropertyDlg::CTickPropertyDlg(QWidget* parent)
    : CPropertyDlg(parent),
      m_bottomEdit(AddNumberEdit(IDC_BOTTOM, false)),
      m_positionEdit(AddNumberEdit(PropertyControl::IDC_POSITION, true)),
      m_topEdit(AddNumberEdit(IDC_TOP, false)),
      m_moveAllBox(AddCheckBox(PropertyControl::IDC_MOVE_ALL, QStringLiteral("&Move all")))
{
    BuildLayout({{QStringLiteral("&Position:"), m_positionEdit},
                 {QStringLiteral("&Top:"), m_topEdit},
                 {QStringLiteral("&Bottom:"), m_bottomEdit}},
                m_moveAllBox);
}

void CTickPropertyDlg::LoadControls()
{
    setWindowTitle(m_title);
    SetInt(m_bottomEdit, m_bottom);
    SetInt(m_positionEdit, m_position);
    SetInt(m_topEdit, m_top);
    m_moveAllBox->setChecked(m_moveAll);
}

bool CTickPropertyDlg::SaveControls()
{
    const int low = -15;
    const int high = m_signedRange ? 15 : 0;
    if (!ExchangeInt(m_bottomEdit, m_bottom, low, high) || !ExchangeInt(m_positionEdit, m_position, 0, 1000)
        || !ExchangeInt(m_topEdit, m_top, m_signedRange ? -15 : 0, 15))
        return false;
    m_moveAll = m_moveAllBox->isChecked();
    return true;
}

bool CTickPropertyDlg::CheckValues()
{
    if (m_signedRange && m_top < m_bottom) {
        ShowMessage(LoadString(Ids::IDS_TOP_BELOW_BOTTOM), MessageKind::Warning);
        return false;
    }
    if (!m_signedRange && m_top == 0 && m_bottom == 0) {
        ShowMessage(LoadString(Ids::IDS_TOP_BOTTOM_ZERO), MessageKind::Warning);
        return false;
    }
    return true;
}
