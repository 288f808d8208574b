#pragma once

#include "design/propertyeditor.h"

class QWidget;

// The property editor the design canvas installs: shows the dialog that fits the object (or the
// layer), and writes its values back into the pass bytes through the layer's own operations.
// A change the pass could not hold is refused on OK with a message, before any byte changes.
class CPropertyDialogs : public IPropertyEditor {
public:
    // The dialogs are centred on the owner's window (none: on the active window).
    explicit CPropertyDialogs(QWidget* owner = nullptr) : m_owner(owner) {}

    bool EditObject(CDesignObject& object) override;
    void EditLayer(CLayer& layer, bool showSkips) override;

private:
    QWidget* DialogParent() const;
    bool EditPosition(CDesignObject& object);
    bool EditDraw(CDesignObject& object);
    bool EditTick(CDesignObject& object);
    bool EditPolygonPoint(CDesignObject& object);
    bool EditPolylinePoint(CDesignObject& object);
    bool EditDrawTools(CDesignObject& object);

    QWidget* m_owner;
};
