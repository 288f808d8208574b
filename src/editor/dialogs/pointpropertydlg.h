#pragma once

#include "editor/dialogs/propertydlg.h"

// The position and y of a polyline point; titled with the object's name + " Property".
class CPointPropertyDlg : public CPropertyDlg {
    Q_OBJECT
public:
    static constexpr int IDD = 109;
    static constexpr int IDC_Y = 1024;

    explicit CPointPropertyDlg(QWidget* parent = nullptr);

    int m_position = 0;
    int m_y = 0;
    bool m_moveAll = false;
    QString m_title;

    void LoadControls() override;

private:
    QLineEdit* m_positionEdit;
    QLineEdit* m_yEdit;
    QCheckBox* m_moveAllBox;
};
