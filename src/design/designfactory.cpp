/*
 * Turns one code of a layer's bytes into the design object that shows it. Codes are first mapped
 * by ShownAs to the one that represents them, and the switch then picks the class.
 */
#include "design/designfactory.h"

#include "design/drawtoolsobject.h"
#include "design/groupobjects.h"
#include "design/lineobjects.h"
#include "design/tickobjects.h"
#include "penfile/passcodes.h"

// The caller owns the result until it releases it into the layer's ring, as
// CDesignObject::InsertAfter does.
std::unique_ptr<CDesignObject> CreateDesignObject(std::uint8_t code, CLayer* layer, int pos)
{
    // The table says which object shows a code: the short end forms share the long ones', every
    // pen and brush setting joins one Draw Tools object.
    switch (ShownAs(code)) {
    // A case needs only the code ShownAs answers with, so a further code shown by an existing
    // object needs no case here.
    case PassCode::PenWidthOwn: return std::make_unique<CDrawToolsObject>(layer, pos);
    case PassCode::DrawToEnd: return std::make_unique<CDrawToEndObject>(layer, pos);
    case PassCode::Draw: return std::make_unique<CDrawObject>(layer, pos);
    case PassCode::Skip: return std::make_unique<CSkipObject>(layer, pos);
    case PassCode::TickMark: return std::make_unique<CTickMarkObject>(layer, pos);
    case PassCode::Loop: return std::make_unique<CLoopObject>(layer, pos);
    case PassCode::AngleTickLeft: return std::make_unique<CAngleTickLeftObject>(layer, pos);
    case PassCode::AngleTickRight: return std::make_unique<CAngleTickRightObject>(layer, pos);
    case PassCode::SkipToEnd: return std::make_unique<CSkipToEndObject>(layer, pos);
    case PassCode::PolygonBegin: return std::make_unique<CPolygonBeginObject>(layer, pos);
    case PassCode::PolygonTick: return std::make_unique<CPolygonTickObject>(layer, pos);
    case PassCode::PolylineBegin: return std::make_unique<CPolylineBeginObject>(layer, pos);
    case PassCode::PolylinePoint: return std::make_unique<CPolylinePointObject>(layer, pos);
    // InsertAfter links its result without a null test, so a code that can be inserted needs a
    // case above.
    default: return nullptr;
    }
}
