#include "editor/canvasreload.h"

#include <algorithm>

#include "design/layer.h"
#include "editor/designcanvas.h"
#include "penfile/linestyle.h"

namespace {

bool PassChanged(const CDocumentChange& change, std::size_t index)
{
    return index >= change.before.size() || index >= change.after.size() || change.before[index] != change.after[index];
}

} // namespace

void ReloadCanvas(CDesignCanvas& canvas, const CDocumentChange& change)
{
    CLineStyle* style = canvas.m_pLineStyle;
    if (!style)
        return;
    const int current = canvas.GetCurSel();
    const int passes = static_cast<int>(style->size());
    bool layout = false;
    // Layers of passes that are gone point into passes that live only until the change is over.
    while (canvas.GetCount() > passes) {
        canvas.DeleteItem(canvas.GetCount() - 1);
        layout = true;
    }
    // Passes that stay keep their objects, so their layers decode the new bytes in place; only
    // their rows are repainted, unless a layer grew rows.
    for (int i = 0; i < canvas.GetCount(); ++i) {
        if (!PassChanged(change, static_cast<std::size_t>(i)))
            continue;
        CLayer* layer = canvas.GetLayer(i);
        const int height = canvas.GetItemHeight(i);
        layer->Reload();
        // The selection's rectangle and status text follow the object it now is.
        layer->Select(layer->GetSelection());
        layout = layout || canvas.GetItemHeight(i) != height;
    }
    for (int i = canvas.GetCount(); i < passes; ++i) {
        canvas.AddLayerItem(*(*style)[static_cast<std::size_t>(i)]);
        layout = true;
    }
    canvas.SetCurSel(std::min(current, canvas.GetCount() - 1));
    if (layout) {
        canvas.UpdateHorizontalExtent();
        canvas.viewport()->update();
    }
}
