/*
 * Opens the dialog that suits an object's kind and writes the accepted values back to the object.
 * Apart from Draw Tools, the object editors share one path: they copy the current values into the
 * dialog, describe the change as an Edit function, have OK try that function on copies of the
 * pass, and then run the same function on the real object. Changes are measured from the values
 * read before the dialog opened. Where the object ends up somewhere other than asked, the notifier
 * is told.
 */
#include "editor/dialogs/propertydialogs.h"

#include <cstdlib>
#include <functional>
#include <limits>
#include <vector>

#include <QApplication>
#include <QWidget>

#include "editor/dialogs/drawpropertydlg.h"
#include "editor/dialogs/drawtoolspropertydlg.h"
#include "editor/dialogs/layerpropertydlg.h"
#include "editor/dialogs/pointpropertydlg.h"
#include "editor/dialogs/positionpropertydlg.h"
#include "editor/dialogs/tickpropertydlg.h"
#include "design/layer.h"
#include "design/tickobjects.h"
#include "platform/strings.h"

namespace {

using Edit = std::function<void(CDesignObject&)>;

QString TitleOf(const CDesignObject& object)
{
    return QString::fromStdString(LoadString(object.GetNameId())) + QStringLiteral(" Property");
}

// The pass bytes an edit leaves, tried on a copy of the pass with the given byte limit. The
// object is found in the copy by its first byte; nullopt when it is not there.
std::optional<std::vector<std::uint8_t>> TryEdit(const CDesignObject& object, const Edit& edit, std::size_t limit)
{
    const CLayer& layer = *object.GetLayer();
    // A copy, so the trial never touches the real layer's bytes. The trial layer is built over
    // this vector, which is returned after the edit to be compared.
    std::vector<std::uint8_t> bytes = layer.GetBytes();
    CHeadlessCanvas canvas;
    canvas.m_showsLayers = false;
    CLayer trial(bytes, canvas);
    trial.SetByteLimit(limit);
    // When the layer itself is edited, its counterpart is the trial layer, and no search is
    // needed.
    CDesignObject* target = &trial;
    if (&object != &layer) {
        target = nullptr;
        // The trial decodes its own objects, so pointers into the real layer mean nothing here.
        // Position and kind must both match, which also keeps the casts inside an Edit valid; the
        // first match ends the loop.
        for (CDesignObject* o = trial.GetNext(); o != &trial && target == nullptr; o = o->GetNext())
            if (o->GetPos() == object.GetPos() && o->GetKind() == object.GetKind())
                target = o;
        if (target == nullptr)
            return std::nullopt;
    }
    // The limited layer keeps room for the end marker's tail length itself, so the tail is left out.
    edit(*target);
    return bytes;
}

// Whether the pass limit leaves the edit as it would be without a limit. Where the limit would cut
// it short the whole edit is refused instead, so nothing changes half-way.
bool EditFitsPass(const CDesignObject& object, const Edit& edit)
{
    // Both trials run the same edit and differ just in the limit, so unequal bytes mean that the
    // limit changed the outcome. If the object cannot be found in a copy there is nothing to
    // compare, and the edit counts as fitting.
    const auto limited = TryEdit(object, edit, object.GetLayer()->GetByteLimit());
    const auto unlimited = TryEdit(object, edit, std::numeric_limits<int>::max());
    return !limited || !unlimited || *limited == *unlimited;
}

// Moves by d, with everything after it or alone.
void MoveObject(CDesignObject& object, int d, bool moveAll)
{
    if (d != 0)
        object.MoveBy(d, moveAll);
}

// A tick moving alone goes one unit at a time, so that it passes other marks at the same x.
void MoveTick(CDesignObject& tick, int d, bool moveAll)
{
    if (d == 0)
        return;
    if (moveAll) {
        tick.MoveBy(d, true);
        return;
    }
    // For d = -3 this makes up to three calls of MoveBy(-1). A step answered with 0 ends the walk,
    // and the tick stays at the last place it reached.
    const int step = d < 0 ? -1 : 1;
    for (int i = 0; i < std::abs(d); ++i)
        if (tick.MoveBy(step, false) == 0)
            break;
}

std::string NameOf(const CDesignObject& object) { return LoadString(object.GetNameId()); }

// The next object after this one that is not a gap; null at the layer's end.
const CDesignObject* NextMark(const CDesignObject& object)
{
    const CDesignObject* layer = object.GetLayer();
    for (const CDesignObject* o = object.GetNext(); o != layer; o = o->GetNext())
        if (o->GetKind() != DesignKind::Skip)
            return o;
    return nullptr;
}

} // namespace

void CPropertyDialogs::ReportPosition(const CDesignObject& object, int asked, int got) const
{
    // The message is chosen by the side on which the object ended up: asked 40 and got 52 uses the
    // BEFORE text, asked 60 and got 52 the AFTER text. Both give the place reached, not the one
    // asked for.
    if (asked == got || !m_notify)
        return;
    m_notify(FormatString(asked < got ? Ids::IDS_CHANGED_STOPS_BEFORE : Ids::IDS_CHANGED_STOPS_AFTER,
                          NameOf(object), std::to_string(got)));
}

QWidget* CPropertyDialogs::DialogParent() const
{
    return m_owner != nullptr ? m_owner->window() : QApplication::activeWindow();
}

bool CPropertyDialogs::EditObject(CDesignObject& object)
{
    // A kind without a dialog gives false, as does Cancel. The tick and Draw Tools editors cast
    // the object to its class without a check, so a kind added to their cases must really be of
    // that class.
    switch (object.GetKind()) {
    case DesignKind::DrawToEnd:
    case DesignKind::SkipToEnd:
    case DesignKind::Loop: return EditPosition(object);
    case DesignKind::Draw: return EditDraw(object);
    case DesignKind::TickMark:
    case DesignKind::AngleTickLeft:
    case DesignKind::AngleTickRight: return EditTick(object);
    case DesignKind::PolygonBegin:
    case DesignKind::PolygonTick: return EditPolygonPoint(object);
    case DesignKind::PolylineBegin:
    case DesignKind::PolylinePoint: return EditPolylinePoint(object);
    case DesignKind::DrawTools: return EditDrawTools(object);
    default: return false;
    }
}

bool CPropertyDialogs::EditPosition(CDesignObject& object)
{
    CPositionPropertyDlg dialog(DialogParent());
    const int x = object.GetX();
    dialog.m_position = x;
    dialog.m_title = TitleOf(object);
    // The function reads the dialog's members when it is called, so the trial on OK and the real
    // edit both see what was typed. x keeps the old position: going from 25 to 30 moves by 5. It
    // holds references to locals, so it must not outlive this call.
    const Edit edit = [&](CDesignObject& o) { MoveObject(o, dialog.m_position - x, dialog.m_moveAll); };
    dialog.m_fitsPass = [&] { return EditFitsPass(object, edit); };
    // An unchanged position ends here even if the check box was switched, since that box only says
    // how a move is done.
    if (!dialog.DoModal() || dialog.m_position == x)
        return false;
    edit(object);
    ReportPosition(object, dialog.m_position, object.GetX());
    return true;
}

bool CPropertyDialogs::EditDraw(CDesignObject& object)
{
    CDrawPropertyDlg dialog(DialogParent());
    const int x = object.GetX();
    const int length = object.GetByte(1);
    dialog.m_position = x;
    dialog.m_length = length;
    // Resizing comes before moving, in the trial as in the real edit. From position 10 and length
    // 20 to position 15 and length 30, the object is first resized by 10 and then moved by 5.
    const Edit edit = [&](CDesignObject& o) {
        if (dialog.m_length != length)
            o.ResizeBy(dialog.m_length - length, dialog.m_moveAll);
        MoveObject(o, dialog.m_position - x, dialog.m_moveAll);
    };
    dialog.m_fitsPass = [&] { return EditFitsPass(object, edit); };
    if (!dialog.DoModal() || (dialog.m_length == length && dialog.m_position == x))
        return false;
    edit(object);
    // A length that fell short takes precedence over the position, so at most one message is sent.
    // It names the next mark that is not a gap, or the layer's end.
    if (object.GetByte(1) < dialog.m_length && m_notify) {
        const CDesignObject* next = NextMark(object);
        m_notify(FormatString(Ids::IDS_REFUSED_LENGTH_AFTER, NameOf(object),
                              next != nullptr ? NameOf(*next) : std::string("layer's end")));
    } else {
        ReportPosition(object, dialog.m_position, object.GetX());
    }
    return true;
}

bool CPropertyDialogs::EditTick(CDesignObject& object)
{
    auto& tick = static_cast<CTickMarkObject&>(object);
    CTickPropertyDlg dialog(DialogParent());
    const int x = tick.GetX();
    const int top = tick.GetTop();
    // The dialog takes the bottom with its sign turned: a stored -4 is shown as 4, and the Edit
    // below turns it back to -4.
    const int bottom = -tick.GetBottom();
    dialog.m_position = x;
    dialog.m_top = top;
    dialog.m_bottom = bottom;
    dialog.m_title = TitleOf(tick);
    dialog.m_signedRange = false;
    const Edit edit = [&](CDesignObject& o) {
        auto& t = static_cast<CTickMarkObject&>(o);
        MoveTick(t, dialog.m_position - x, dialog.m_moveAll);
        if (dialog.m_top != top || dialog.m_bottom != bottom)
            t.SetTopBottom(dialog.m_top, -dialog.m_bottom);
    };
    dialog.m_fitsPass = [&] { return EditFitsPass(tick, edit); };
    if (!dialog.DoModal() || (dialog.m_position == x && dialog.m_top == top && dialog.m_bottom == bottom))
        return false;
    edit(tick);
    ReportPosition(tick, dialog.m_position, tick.GetX());
    return true;
}

bool CPropertyDialogs::EditPolygonPoint(CDesignObject& object)
{
    CTickPropertyDlg dialog(DialogParent());
    // The point lies at the far end of the object, so its place is the start plus the length. The
    // report after the edit must add the length again to compare like with like.
    const int x = object.GetX() + object.GetLength();
    const int t = object.GetSignedByte(2);
    const int h = object.GetSignedByte(3);
    dialog.m_position = x;
    dialog.m_top = t;
    // Byte 2 holds the top and byte 3 the height down from it, while the dialog works with top and
    // bottom. Top 5 and height 8 show as 5 and -3.
    dialog.m_bottom = t - h;
    dialog.m_title = TitleOf(object);
    dialog.m_signedRange = true;
    const Edit edit = [&](CDesignObject& o) {
        MoveObject(o, dialog.m_position - x, dialog.m_moveAll);
        // Both bytes are written even if just one value changed, because the height depends on
        // both. Raising the top from 5 to 7 over a bottom of -3 makes the height 10, so the bottom
        // stays put.
        if (dialog.m_top != t || dialog.m_bottom != t - h) {
            o.SetByte(2, static_cast<std::uint8_t>(dialog.m_top));
            o.SetByte(3, static_cast<std::uint8_t>(dialog.m_top - dialog.m_bottom));
        }
    };
    dialog.m_fitsPass = [&] { return EditFitsPass(object, edit); };
    if (!dialog.DoModal() || (dialog.m_position == x && dialog.m_top == t && dialog.m_bottom == t - h))
        return false;
    edit(object);
    ReportPosition(object, dialog.m_position, object.GetX() + object.GetLength());
    return true;
}

bool CPropertyDialogs::EditPolylinePoint(CDesignObject& object)
{
    CPointPropertyDlg dialog(DialogParent());
    const int x = object.GetX() + object.GetLength();
    const int y = object.GetSignedByte(2);
    dialog.m_position = x;
    dialog.m_y = y;
    dialog.m_title = TitleOf(object);
    const Edit edit = [&](CDesignObject& o) {
        MoveObject(o, dialog.m_position - x, dialog.m_moveAll);
        // The range of -15 to 15 fits a signed byte: -5 is stored as 251 and read back as -5 by
        // GetSignedByte.
        if (dialog.m_y != y)
            o.SetByte(2, static_cast<std::uint8_t>(dialog.m_y));
    };
    dialog.m_fitsPass = [&] { return EditFitsPass(object, edit); };
    if (!dialog.DoModal() || (dialog.m_position == x && dialog.m_y == y))
        return false;
    edit(object);
    ReportPosition(object, dialog.m_position, object.GetX() + object.GetLength());
    return true;
}

bool CPropertyDialogs::EditDrawTools(CDesignObject& object)
{
    auto& tools = static_cast<CDrawToolsObject&>(object);
    CDrawToolsPropertyDlg dialog(DialogParent());
    dialog.SetSettings(tools.GetSettings());
    // A run without bytes has no place of its own in a fresh decode; the rewrite answers directly.
    dialog.m_fitsPass = [&] { return tools.CanRewriteSettings(dialog.GetSettings()); };
    if (!dialog.DoModal())
        return false;
    // Unlike the other object editors, this one does not compare old and new values; the answer of
    // the rewrite is passed on.
    return tools.RewriteSettings(dialog.GetSettings());
}

void CPropertyDialogs::EditLayer(CLayer& layer, bool showSkips)
{
    CLayerPropertyDlg dialog(DialogParent());
    const int length = layer.GetLength();
    dialog.m_length = length;
    dialog.m_topRows = layer.GetTop();
    dialog.m_bottomRows = layer.GetBottom();
    dialog.m_layer = &layer;
    dialog.m_showSkips = showSkips;
    // Only the length is tried against the pass limit, as a resize of the layer; the rows and the
    // chosen entry go straight to ApplyLayerProperties after OK.
    dialog.m_fitsPass = [&] {
        return EditFitsPass(layer, [&](CDesignObject& o) { o.ResizeBy(dialog.m_length - length, false); });
    };
    if (!dialog.DoModal())
        return;
    layer.ApplyLayerProperties(dialog.m_selIndex, dialog.m_length, dialog.m_topRows, dialog.m_bottomRows);
    // Tells the user when the layer stayed longer than asked: with 100 asked and 120 left, the
    // message gives 120.
    if (layer.GetLength() > dialog.m_length && m_notify)
        m_notify(FormatString(Ids::IDS_REFUSED_LAYER_SHORTER, std::to_string(layer.GetLength())));
}
