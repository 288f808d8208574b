#include "editor/dialogs/pointpropertydlg.h"

#include <QCheckBox>
#include <QLineEdit>

CPointPropertyDlg::CPointPropertyDlg(QWidget* parent)
    : CPropertyDlg(parent),
      m_positionEdit(AddNumberEdit(PropertyControl::IDC_POSITION, true)),
      m_yEdit(AddNumberEdit(IDC_Y, false)),
      m_moveAllBox(AddCheckBox(PropertyControl::IDC_MOVE_ALL, QStringLiteral("&Move all")))
{
    BuildLayout({{QStringLiteral("&Position:"), m_positionEdit}, {QStringLiteral("&Y:"), m_yEdit}}, m_moveAllBox);
}

void CPointPropertyDlg::LoadControls()
{
    setWindowTitle(m_title);
    SetInt(m_positionEdit, m_position);
    SetInt(m_yEdit, m_y);
    m_moveAllBox->setChecked(m_moveAll);
}

bool CPointPropertyDlg::SaveControls()
{
    if (!ExchangeInt(m_positionEdit, m_position, 0, 1000) || !ExchangeInt(m_yEdit, m_y, -15, 15))
        return false;
    m_moveAll = m_moveAllBox->isChecked();
    return true;
}
