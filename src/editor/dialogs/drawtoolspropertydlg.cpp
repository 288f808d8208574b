/*
 * Edits a set of drawing tools: pen width with its limits, pen colour and brush colour, each of
 * the three with a radio group for its source. SetSettings fills the members, LoadControls shows
 * them, SaveControls reads the controls back and GetSettings hands the members out, so the calls
 * belong in that order. The checked radio's id in its group is the mode itself, and
 * UpdateControlStates uses it to offer a value or colour only where the mode has one.
 */
#include "editor/dialogs/drawtoolspropertydlg.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// Upper bound for the width value and for both limits: 7 is accepted, 8 is not.
constexpr int kMaxWidthValue = 7;

// The control id becomes the object name as decimal text, so the button can be found by its
// number, as the radio buttons can.
QPushButton* ChangeButton(int id, QWidget* parent)
{
    auto* button = new QPushButton(QStringLiteral("Change"), parent);
    button->setObjectName(QString::number(id));
    return button;
}

// The colour a Change button stands for, shown on it.
void ShowColor(QPushButton* button, COLORREF color)
{
    QPixmap swatch(12, 12);
    swatch.fill(ToQColor(color));
    button->setIcon(QIcon(swatch));
}
} // namespace

CDrawToolsPropertyDlg::CDrawToolsPropertyDlg(QWidget* parent)
    : CPropertyDlg(parent),
      m_widthGroup(AddRadioGroup({{IDC_WIDTH_NOT_USED, "Not used"},
                                  {IDC_WIDTH_USER, "User"},
                                  {IDC_WIDTH_USER_PLUS, "User +"},
                                  {IDC_WIDTH_OWN, "Own:"}})),
      m_penGroup(AddRadioGroup({{IDC_PEN_NOT_USED, "Not used"}, {IDC_PEN_USER, "User"}, {IDC_PEN_OWN, "Own:"}})),
      m_brushGroup(AddRadioGroup({{IDC_BRUSH_NOT_USED, "Not used"},
                                  {IDC_BRUSH_USER, "User"},
                                  {IDC_BRUSH_TRANSPARENT, "Transparent"},
                                  {IDC_BRUSH_OWN, "Own:"}})),
      m_widthEdit(AddNumberEdit(IDC_WIDTH_VALUE, true)),
      m_minEdit(AddNumberEdit(IDC_MIN_WIDTH, true)),
      m_maxEdit(AddNumberEdit(IDC_MAX_WIDTH, true)),
      m_penChange(ChangeButton(IDC_PEN_CHANGE, this)),
      m_brushChange(ChangeButton(IDC_BRUSH_CHANGE, this))
{
    setWindowTitle(QStringLiteral("Draw Tools Property"));
    for (QLineEdit* edit : {m_widthEdit, m_minEdit, m_maxEdit})
        edit->setMaximumWidth(40);

    // Tab goes through the groups from left to right.
    QWidget* previous = nullptr;
    // Links each widget to the one before it, so the order of the calls is the tab order. The
    // first call has no predecessor and only sets the start.
    const auto chain = [&previous](QWidget* next) {
        if (previous != nullptr)
            setTabOrder(previous, next);
        previous = next;
    };
    // Building a box also chains its radios and then its extra control. The boxes must therefore
    // be built in the order in which they stand on screen.
    auto groupBox = [&](const char* title, QButtonGroup* radios, QWidget* extra) {
        auto* box = new QGroupBox(QString::fromLatin1(title), this);
        auto* column = new QVBoxLayout(box);
        for (QAbstractButton* radio : radios->buttons()) {
            column->addWidget(radio);
            chain(radio);
        }
        column->addWidget(extra);
        chain(extra);
        column->addStretch();
        return box;
    };
    auto* limits = new QGroupBox(QStringLiteral("Pen Width Limits"), this);
    auto* limitGrid = new QGridLayout(limits);
    limitGrid->addWidget(new QLabel(QStringLiteral("Min"), limits), 0, 0);
    limitGrid->addWidget(m_minEdit, 0, 1);
    limitGrid->addWidget(new QLabel(QStringLiteral("Max"), limits), 1, 0);
    limitGrid->addWidget(m_maxEdit, 1, 1);
    // The empty third row takes up spare height and keeps Min and Max at the top.
    limitGrid->setRowStretch(2, 1);

    auto* boxes = new QHBoxLayout;
    boxes->addWidget(groupBox("Pen Width", m_widthGroup, m_widthEdit));
    boxes->addWidget(groupBox("Pen Color", m_penGroup, m_penChange));
    boxes->addWidget(limits);
    // Chained between the pen and the brush box, because the limits box is not made by groupBox
    // and would otherwise be left out of the tab order.
    chain(m_minEdit);
    chain(m_maxEdit);
    boxes->addWidget(groupBox("Brush Color", m_brushGroup, m_brushChange));

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(boxes);
    layout->addWidget(AddOkCancel(Qt::Vertical));
    // The dialog keeps to its size hint, so it adapts when the width field is shown or hidden, and
    // the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // A switch signals both the button released and the one picked. Running UpdateControlStates
    // twice does no harm, as it works from the checked ids alone.
    for (QButtonGroup* group : {m_widthGroup, m_penGroup, m_brushGroup})
        connect(group, &QButtonGroup::idToggled, this, [this] { UpdateControlStates(); });
    // The colour goes by reference, so a choice is in the member at once and SaveControls has no
    // colour to read.
    connect(m_penChange, &QPushButton::clicked, this, [this] { ChangeColor(m_penColor, m_penChange); });
    connect(m_brushChange, &QPushButton::clicked, this, [this] { ChangeColor(m_brushColor, m_brushChange); });
}

QButtonGroup* CDrawToolsPropertyDlg::AddRadioGroup(std::initializer_list<std::pair<int, const char*>> buttons)
{
    auto* group = new QButtonGroup(this);
    int mode = 0;
    for (const auto& [id, text] : buttons) {
        auto* radio = new QRadioButton(QString::fromLatin1(text), this);
        radio->setObjectName(QString::number(id));
        // Ids count from 0 in list order and are compared with the CDrawToolsSettings modes.
        // "Own:" in the width group is fourth and gets 3, so reordering a list changes what its
        // buttons mean.
        group->addButton(radio, mode++);
    }
    return group;
}

// Changes members only; the controls show the values after LoadControls. Each mode is stored
// before its colour because the colour line tests it.
void CDrawToolsPropertyDlg::SetSettings(const CDrawToolsSettings& settings)
{
    m_widthMode = settings.widthMode;
    m_widthValue = settings.widthValue;
    // The chooser starts from the run's own colour, or from black: not from an inherited one.
    m_penColorMode = settings.penColorMode;
    m_penColor = m_penColorMode == CDrawToolsSettings::PenColorOwn ? settings.penColor : 0;
    m_brushMode = settings.brushMode;
    m_brushColor = m_brushMode == CDrawToolsSettings::BrushOwn ? settings.brushColor : 0;
    m_minWidth = settings.minWidth;
    m_maxWidth = settings.maxWidth;
}

// A colour counts only when its mode is the own one. For an inherited colour SetSettings stored 0,
// so the original value does not come back from here.
CDrawToolsSettings CDrawToolsPropertyDlg::GetSettings() const
{
    CDrawToolsSettings settings;
    settings.widthMode = m_widthMode;
    settings.widthValue = m_widthValue;
    settings.penColorMode = m_penColorMode;
    settings.penColor = m_penColor;
    settings.brushMode = m_brushMode;
    settings.brushColor = m_brushColor;
    settings.minWidth = m_minWidth;
    settings.maxWidth = m_maxWidth;
    return settings;
}

void CDrawToolsPropertyDlg::LoadControls()
{
    SetInt(m_maxEdit, m_maxWidth);
    SetInt(m_minEdit, m_minWidth);
    SetInt(m_widthEdit, m_widthValue);
    for (auto [group, mode] : {std::pair{m_penGroup, m_penColorMode}, {m_widthGroup, m_widthMode}, {m_brushGroup, m_brushMode}})
        if (QAbstractButton* radio = group->button(mode))
            radio->setChecked(true);
    ShowColor(m_penChange, m_penColor);
    ShowColor(m_brushChange, m_brushColor);
    // Needed although toggling calls it too: a radio that was already checked sends no signal.
    UpdateControlStates();
}

// The limits are read first, and a failure there returns false before any mode is taken over.
bool CDrawToolsPropertyDlg::SaveControls()
{
    if (!ExchangeInt(m_maxEdit, m_maxWidth, 0, kMaxWidthValue) || !ExchangeInt(m_minEdit, m_minWidth, 0, kMaxWidthValue))
        return false;
    m_penColorMode = m_penGroup->checkedId();
    m_widthMode = m_widthGroup->checkedId();
    m_brushMode = m_brushGroup->checkedId();
    // The value counts only beside "User +" and "Own:"; hidden, it is not read.
    if (m_widthMode == CDrawToolsSettings::WidthUserPlus || m_widthMode == CDrawToolsSettings::WidthOwn)
        return ExchangeInt(m_widthEdit, m_widthValue, 0, kMaxWidthValue);
    return true;
}

// The width field is hidden when it has no meaning, while the Change buttons stay in place and are
// only disabled.
void CDrawToolsPropertyDlg::UpdateControlStates()
{
    const int width = m_widthGroup->checkedId();
    m_widthEdit->setVisible(width == CDrawToolsSettings::WidthUserPlus || width == CDrawToolsSettings::WidthOwn);
    m_penChange->setEnabled(m_penGroup->checkedId() == CDrawToolsSettings::PenColorOwn);
    m_brushChange->setEnabled(m_brushGroup->checkedId() == CDrawToolsSettings::BrushOwn);
}

void CDrawToolsPropertyDlg::ChangeColor(COLORREF& color, QPushButton* button)
{
    // Cancel gives no colour, and both the member and the swatch stay unchanged.
    if (const std::optional<COLORREF> chosen = ChooseColor(color)) {
        color = *chosen;
        ShowColor(button, color);
    }
}
