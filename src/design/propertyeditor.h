#pragma once

class CDesignObject;
class CLayer;

// The property dialogs live with the windows; the model reaches them through its layer's
// canvas (ILayerCanvas::GetPropertyEditor). Without one no dialog runs and nothing changes.
class IPropertyEditor {
public:
    virtual ~IPropertyEditor() = default;
    // Shows the object's dialog and applies it; true when pass bytes changed.
    virtual bool EditObject(CDesignObject& object) = 0;
    // Shows the Layer Property dialog and applies it (CLayer::ApplyLayerProperties).
    virtual void EditLayer(CLayer& layer, bool showSkips) = 0;
};
