#pragma once

#include <QDialog>

class QComboBox;
class QSpinBox;

// What File > Export Sample draws: the scale, the user width, and for one line style whether
// along the straight line or the gallery of test lines.
struct ExportSampleChoice {
    int scale = 1;
    int width = 1;
    bool gallery = false;
};

class CExportSampleDlg : public QDialog {
    Q_OBJECT
public:
    // forList: the whole pen list, which is only drawn straight.
    CExportSampleDlg(const ExportSampleChoice& initial, bool forList, QWidget* parent = nullptr);
    ExportSampleChoice Choice() const;

private:
    QSpinBox* m_scale;
    QSpinBox* m_width;
    QComboBox* m_along;
};
