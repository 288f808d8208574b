#pragma once

#include "editor/dialogs/propertydlg.h"

// The position of an end marker or a Loop; titled with the object's name + " Property".
class CPositionPropertyDlg : public CPropertyDlg {
    Q_OBJECT
public:
    static constexpr int IDD = 104;

    explicit CPositionPropertyDlg(QWidget* parent = nullptr);

    int m_position = 0;
    bool m_moveAll = false;
    QString m_title;

    void LoadControls() override;

private:
    QLineEdit* m_positionEdit;
    QCheckBox* m_moveAllBox;
};
