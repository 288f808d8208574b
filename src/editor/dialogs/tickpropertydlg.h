#pragma once

#include "editor/dialogs/propertydlg.h"

// The position, top and bottom of a tick (top 0..15, bottom -15..0) or of a polygon point (both
// -15..15, top not below bottom); titled with the object's name + " Property".
class CTickPropertyDlg : public CPropertyDlg {
    Q_OBJECT
public:
    static constexpr int IDD = 103;
    static constexpr int IDC_TOP = 1018;
    static constexpr int IDC_BOTTOM = 1019;

    explicit CTickPropertyDlg(QWidget* parent = nullptr);

    int m_bottom = 0;
    int m_position = 0;
    int m_top = 0;
    bool m_moveAll = false;
    QString m_title;
    bool m_signedRange = false;

    void LoadControls() override;

protected:
    bool CheckValues() override;

private:
    QLineEdit* m_bottomEdit;
    QLineEdit* m_positionEdit;
    QLineEdit* m_topEdit;
    QCheckBox* m_moveAllBox;
};
