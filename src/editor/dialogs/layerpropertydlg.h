#pragma once

#include "editor/dialogs/propertydlg.h"

class CLayer;
class QListWidget;

// "Layer Property": the layer's objects in ring order (Skips only when asked for), its length and
// the rows shown above and below the centre line.
class CLayerPropertyDlg : public CPropertyDlg {
    Q_OBJECT
public:
    static constexpr int IDD = 106;
    static constexpr int IDC_OBJECTS = 1020;
    static constexpr int IDC_LENGTH = 1017;
    static constexpr int IDC_TOP_ROWS = 1018;
    static constexpr int IDC_BOTTOM_ROWS = 1019;

    explicit CLayerPropertyDlg(QWidget* parent = nullptr);

    int m_length = 0;
    int m_bottomRows = 4;
    int m_topRows = 4;
    const CLayer* m_layer = nullptr;
    // The chosen entry on OK, counted without Skips; -1 for none, and always when Skips are listed.
    int m_selIndex = -1;
    bool m_showSkips = false;

    QListWidget* ObjectList() const { return m_objectList; }

    void LoadControls() override;

protected:
    bool SaveControls() override;

private:
    QListWidget* m_objectList;
    QLineEdit* m_lengthEdit;
    QLineEdit* m_bottomEdit;
    QLineEdit* m_topEdit;
};
