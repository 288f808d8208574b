/*
 * Sets up a form for a position from 0 to 1000 and a y from -15 to 15, whose title is read at load
 * time because callers set it after construction.
 */
#include "editor/dialogs/pointpropertydlg.h"

#include <QCheckBox>
#include <QLineEdit>

// Y is not digits-only, since that would block the minus sign.
CPointPropertyDlg::CPointPropertyDlg(QWidget* parent)
    : CPropertyDlg(parent),
      m_positionEdit(BindNumber(PropertyControl::IDC_POSITION, m_position, 0, 1000, true)),
      m_yEdit(BindNumber(IDC_Y, m_y, -15, 15, false)),
      m_moveAllBox(BindCheck(PropertyControl::IDC_MOVE_ALL, QStringLiteral("&Move all"), m_moveAll))
{
    BuildLayout({{QStringLiteral("&Position:"), m_positionEdit}, {QStringLiteral("&Y:"), m_yEdit}}, m_moveAllBox);
}

void CPointPropertyDlg::LoadControls()
{
    setWindowTitle(m_title);
    CPropertyDlg::LoadControls();
}
