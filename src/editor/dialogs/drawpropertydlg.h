#pragma once

#include "editor/dialogs/propertydlg.h"

// "Draw Property": the position and length of a Draw.
class CDrawPropertyDlg : public CPropertyDlg {
    Q_OBJECT
public:
    static constexpr int IDD = 102;
    static constexpr int IDC_LENGTH = 1017;

    explicit CDrawPropertyDlg(QWidget* parent = nullptr);

    int m_length = 1;
    int m_position = 0;
    bool m_moveAll = false;

private:
    QLineEdit* m_lengthEdit;
    QLineEdit* m_positionEdit;
    QCheckBox* m_moveAllBox;
};
