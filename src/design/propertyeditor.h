#pragma once

class CDesignObject;
class CLayer;

// The property dialogs live with the windows; the model reaches them through this hook, which
// the editor installs. Without it no dialog runs and nothing changes.
class IPropertyEditor {
public:
    virtual ~IPropertyEditor() = default;
    // Shows the object's dialog and applies it; true when pass bytes changed.
    virtual bool EditObject(CDesignObject& object) = 0;
    // Shows the Layer Property dialog and applies it (CLayer::ApplyLayerProperties).
    virtual void EditLayer(CLayer& layer, bool showSkips) = 0;
};

void SetPropertyEditor(IPropertyEditor* editor);
IPropertyEditor* GetPropertyEditor();
