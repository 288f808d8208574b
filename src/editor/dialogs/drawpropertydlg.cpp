#include "editor/dialogs/drawpropertydlg.h"

#include <QCheckBox>
#include <QLineEdit>

CDrawPropertyDlg::CDrawPropertyDlg(QWidget* parent)
    : CPropertyDlg(parent),
      m_lengthEdit(AddNumberEdit(IDC_LENGTH, true)),
      m_positionEdit(AddNumberEdit(PropertyControl::IDC_POSITION, true)),
      m_moveAllBox(AddCheckBox(PropertyControl::IDC_MOVE_ALL, QStringLiteral("Move all")))
{
    setWindowTitle(QStringLiteral("Draw Property"));
    BuildLayout({{QStringLiteral("Position:"), m_positionEdit}, {QStringLiteral("Length:"), m_lengthEdit}}, m_moveAllBox);
}

void CDrawPropertyDlg::LoadControls()
{
    SetInt(m_lengthEdit, m_length);
    SetInt(m_positionEdit, m_position);
    m_moveAllBox->setChecked(m_moveAll);
}

bool CDrawPropertyDlg::SaveControls()
{
    if (!ExchangeInt(m_lengthEdit, m_length, 1, 255) || !ExchangeInt(m_positionEdit, m_position, 0, 1000))
        return false;
    m_moveAll = m_moveAllBox->isChecked();
    return true;
}
