#pragma once

#include <functional>
#include <string>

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

    // Told, in a sentence for the status bar, when an accepted dialog's values were cut short or
    // not taken, so the user learns why the object is not where they put it.
    void SetNotifier(std::function<void(const std::string&)> notify) { m_notify = std::move(notify); }

private:
    void ReportPosition(const CDesignObject& object, int asked, int got) const;

    QWidget* DialogParent() const;
    bool EditPosition(CDesignObject& object);
    bool EditDraw(CDesignObject& object);
    bool EditTick(CDesignObject& object);
    bool EditPolygonPoint(CDesignObject& object);
    bool EditPolylinePoint(CDesignObject& object);
    bool EditDrawTools(CDesignObject& object);

    QWidget* m_owner;
    std::function<void(const std::string&)> m_notify;
};
