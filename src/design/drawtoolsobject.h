#pragma once

#include <vector>

#include "design/designobject.h"

// The setting groups of a Draw Tools run. The width limits belong to none.
enum class SettingGroup { PenWidth = 0, PenColor = 1, Brush = 2 };

// What the Draw Tools Property dialog shows and returns.
struct CDrawToolsSettings {
    enum WidthMode { WidthNotUsed = 0, WidthUser = 1, WidthUserPlus = 2, WidthOwn = 3 };
    enum PenColorMode { PenColorNotUsed = 0, PenColorUser = 1, PenColorOwn = 2 };
    enum BrushMode { BrushNotUsed = 0, BrushUser = 1, BrushTransparent = 2, BrushOwn = 3 };

    int widthMode = WidthNotUsed;
    int widthValue = 1;
    int penColorMode = PenColorNotUsed;
    COLORREF penColor = 0;
    int brushMode = BrushNotUsed;
    COLORREF brushColor = 0;
    int minWidth = 0;   // 0 = none
    int maxWidth = 0;   // 0 = none

    friend bool operator==(const CDrawToolsSettings&, const CDrawToolsSettings&) = default;
};

// A run of consecutive pen and brush settings, shown as one object. Later settings of a group
// override earlier ones; the overridden bytes stay in the run until it is rewritten.
class CDrawToolsObject : public CDesignObject {
public:
    // Holds the one setting at pos (none when pos is -1).
    CDrawToolsObject(CLayer* layer, int pos);

    int GetKind() const override;
    int GetNameId() const override;
    int GetByteCount() const override { return m_byteCount; }
    RECT GetBounds(int x) const override;
    void Paint(LayerPaintContext& context, int x) const override;
    int GetPenWidth() const override;
    COLORREF GetPenColor() const override;
    COLORREF GetBrushColor() const override;
    void ShiftPosition(int delta) override;
    int GetEndPosition() const override;

    // Registers the setting whose code stands at p (inside or right after the run).
    void AddSetting(int p);

    // The values the property dialog shows.
    CDrawToolsSettings GetSettings() const;
    // Writes the run anew in the order width, pen colour, brush, min, max. False when nothing
    // changed, or when the new run would not fit the pass (nothing changed then either).
    bool RewriteSettings(const CDrawToolsSettings& settings);
    // Whether RewriteSettings(settings) fits the pass.
    bool CanRewriteSettings(const CDrawToolsSettings& settings) const;

    int GetWidthPos() const { return m_widthPos; }
    int GetPenColorPos() const { return m_penColorPos; }
    int GetMaxLimitPos() const { return m_maxLimitPos; }
    int GetMinLimitPos() const { return m_minLimitPos; }
    int GetBrushPos() const { return m_brushPos; }

    // Helpers of the structure check.
    bool HasSetting(SettingGroup group) const;
    // Width: own n, 1000 + n for user plus, 1 for user; colours: the colour, -2 for the user
    // colour, -1 for no brush.
    int GetSettingValue(SettingGroup group) const;
    void RemoveSetting(SettingGroup group);
    // Removes the n bytes of the setting code at pass position p.
    void RemoveSettingCode(int p, int n);

private:
    int SettingPos(SettingGroup group) const;
    static std::vector<std::uint8_t> BuildRun(const CDrawToolsSettings& settings);

    int m_widthPos = -1;
    int m_penColorPos = -1;
    int m_maxLimitPos = -1;
    int m_minLimitPos = -1;
    int m_brushPos = -1;
    int m_byteCount = 0;
};
