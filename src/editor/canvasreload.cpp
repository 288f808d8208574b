#include "editor/canvasreload.h"

#include <algorithm>
#include <memory>

#include "design/layer.h"
#include "editor/designcanvas.h"
#include "penfile/linestyle.h"

namespace {

// The byte position of a layer's selection; -1 for the layer itself.
int SelectionPosition(const CLayer& layer)
{
    const CDesignObject* selection = layer.GetSelection();
    return selection == nullptr || selection == &layer ? -1 : selection->GetPos();
}

// The object that now starts at position, unless it is a Skip (never selected); else the layer.
void SelectAt(CLayer& layer, int position)
{
    CDesignObject* found = &layer;
    if (position >= 0)
        for (CDesignObject* object : layer.GetObjects())
            if (object->GetPos() == position) {
                if (object->GetKind() != DesignKind::Skip)
                    found = object;
                break;
            }
    layer.Select(found);
}

} // namespace

void ReloadCanvas(CDesignCanvas& canvas, const CDocumentChange& change)
{
    CLineStyle* style = canvas.m_pLineStyle;
    if (!style)
        return;
    const int current = canvas.GetCurSel();
    const int passes = static_cast<int>(style->size());
    // Layers of passes that are gone point into passes that live only until the change is over.
    while (canvas.GetCount() > passes)
        canvas.DeleteItem(canvas.GetCount() - 1);
    for (int i = 0; i < canvas.GetCount(); ++i) {
        const auto index = static_cast<std::size_t>(i);
        CLayer* layer = canvas.GetLayer(i);
        const bool samePass = &layer->GetBytes() == (*style)[index].get();
        const bool sameBytes = index < change.before.size() && index < change.after.size()
            && change.before[index] == change.after[index];
        if (samePass && sameBytes)
            continue;
        const int position = SelectionPosition(*layer);
        auto fresh = std::make_unique<CLayer>(*(*style)[index], canvas);
        SelectAt(*fresh, position);
        const bool wasCurrent = canvas.GetCurSel() == i;
        canvas.DeleteItem(i);
        canvas.InsertLayerItem(i, std::move(fresh));
        if (wasCurrent)
            canvas.SetCurSel(i);
    }
    for (int i = canvas.GetCount(); i < passes; ++i)
        canvas.AddLayerItem(*(*style)[static_cast<std::size_t>(i)]);
    canvas.SetCurSel(std::min(current, canvas.GetCount() - 1));
    canvas.UpdateHorizontalExtent();
    canvas.viewport()->update();
}
