/*
 * Binds the dialog's fields to its members, with length from 1 to 255 and position from 0 to 1000,
 * and lists Position before Length whatever the creation order.
 */
#include "editor/dialogs/drawpropertydlg.h"

#include <QCheckBox>
#include <QLineEdit>

CDrawPropertyDlg::CDrawPropertyDlg(QWidget* parent)
    : CPropertyDlg(parent),
      m_lengthEdit(BindNumber(IDC_LENGTH, m_length, 1, 255, true)),
      m_positionEdit(BindNumber(PropertyControl::IDC_POSITION, m_position, 0, 1000, true)),
      m_moveAllBox(BindCheck(PropertyControl::IDC_MOVE_ALL, QStringLiteral("Move all"), m_moveAll))
{
    setWindowTitle(QStringLiteral("Draw Property"));
    BuildLayout({{QStringLiteral("Position:"), m_positionEdit}, {QStringLiteral("Length:"), m_lengthEdit}}, m_moveAllBox);
}
