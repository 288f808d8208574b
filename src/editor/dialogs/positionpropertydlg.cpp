#include "editor/dialogs/positionpropertydlg.h"

#include <QCheckBox>
#include <QLineEdit>

CPositionPropertyDlg::CPositionPropertyDlg(QWidget* parent)
    : CPropertyDlg(parent),
      m_positionEdit(AddNumberEdit(PropertyControl::IDC_POSITION, true)),
      m_moveAllBox(AddCheckBox(PropertyControl::IDC_MOVE_ALL, QStringLiteral("Move all")))
{
    BuildLayout({{QStringLiteral("Position:"), m_positionEdit}}, m_moveAllBox);
}

void CPositionPropertyDlg::LoadControls()
{
    setWindowTitle(m_title);
    SetInt(m_positionEdit, m_position);
    m_moveAllBox->setChecked(m_moveAll);
}

bool CPositionPropertyDlg::SaveControls()
{
    if (!ExchangeInt(m_positionEdit, m_position, 0, 1000))
        return false;
    m_moveAll = m_moveAllBox->isChecked();
    return true;
}
