/*
 * Sets up a one-field form for a position from 0 to 1000 with a check box, and reads its title at
 * load time because callers set it after construction.
 */
#include "editor/dialogs/positionpropertydlg.h"

#include <QCheckBox>
#include <QLineEdit>

CPositionPropertyDlg::CPositionPropertyDlg(QWidget* parent)
    : CPropertyDlg(parent),
      m_positionEdit(BindNumber(PropertyControl::IDC_POSITION, m_position, 0, 1000, true)),
      m_moveAllBox(BindCheck(PropertyControl::IDC_MOVE_ALL, QStringLiteral("Move all"), m_moveAll))
{
    BuildLayout({{QStringLiteral("Position:"), m_positionEdit}}, m_moveAllBox);
}

void CPositionPropertyDlg::LoadControls()
{
    setWindowTitle(m_title);
    CPropertyDlg::LoadControls();
}
