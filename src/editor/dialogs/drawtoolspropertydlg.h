#pragma once

#include "editor/dialogs/propertydlg.h"
#include "design/drawtoolsobject.h"

class QAbstractButton;
class QButtonGroup;
class QPushButton;

// "Draw Tools Property": the pen width, pen colour, brush and width limits of a Draw Tools run.
// Modes are the positions of the radio buttons in their groups.
class CDrawToolsPropertyDlg : public CPropertyDlg {
    Q_OBJECT
public:
    static constexpr int IDD = 101;
    // Pen width
    static constexpr int IDC_WIDTH_NOT_USED = 1002;
    static constexpr int IDC_WIDTH_USER = 1001;
    static constexpr int IDC_WIDTH_USER_PLUS = 1013;
    static constexpr int IDC_WIDTH_OWN = 1004;
    static constexpr int IDC_WIDTH_VALUE = 1003;
    // Pen colour
    static constexpr int IDC_PEN_NOT_USED = 1014;
    static constexpr int IDC_PEN_USER = 1006;
    static constexpr int IDC_PEN_OWN = 1009;
    static constexpr int IDC_PEN_CHANGE = 1008;
    // Width limits
    static constexpr int IDC_MIN_WIDTH = 1011;
    static constexpr int IDC_MAX_WIDTH = 1012;
    // Brush
    static constexpr int IDC_BRUSH_NOT_USED = 1015;
    static constexpr int IDC_BRUSH_USER = 1007;
    static constexpr int IDC_BRUSH_TRANSPARENT = 1017;
    static constexpr int IDC_BRUSH_OWN = 1010;
    static constexpr int IDC_BRUSH_CHANGE = 1016;

    explicit CDrawToolsPropertyDlg(QWidget* parent = nullptr);

    int m_maxWidth = 0;
    int m_minWidth = 0;
    int m_widthValue = 1;
    int m_penColorMode = 0;
    int m_widthMode = 0;
    int m_brushMode = 0;
    COLORREF m_penColor = 0;
    COLORREF m_brushColor = 0;

    // The members from and to the settings of a Draw Tools object.
    void SetSettings(const CDrawToolsSettings& settings);
    CDrawToolsSettings GetSettings() const;

    void LoadControls() override;

protected:
    bool SaveControls() override;

private:
    QButtonGroup* AddRadioGroup(std::initializer_list<std::pair<int, const char*>> buttons);
    void UpdateControlStates();
    void ChangeColor(COLORREF& color, QPushButton* button);

    QButtonGroup* m_widthGroup;
    QButtonGroup* m_penGroup;
    QButtonGroup* m_brushGroup;
    QLineEdit* m_widthEdit;
    QLineEdit* m_minEdit;
    QLineEdit* m_maxEdit;
    QPushButton* m_penChange;
    QPushButton* m_brushChange;
};
