#pragma once

#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

#include <QDialog>
#include <QString>

#include "platform/geometry.h"

class QCheckBox;
class QDialogButtonBox;
class QLineEdit;

// Control ids the property dialogs share.
namespace PropertyControl {
inline constexpr int IDC_POSITION = 1016;
inline constexpr int IDC_MOVE_ALL = 1023;
} // namespace PropertyControl

// The common part of the object and layer property dialogs: values live in public members, are
// shown when the dialog runs and taken back on OK with range checks. OK stays open on a bad value,
// and on a change the pass could not hold. A dialog binds each field to its member with the
// field's range (BindNumber, BindCheck); the base shows and takes back what is bound.
class CPropertyDlg : public QDialog {
    Q_OBJECT
public:
    // Answers a modal run instead of a user (tests); returns QDialog::Accepted or Rejected.
    using ModalRunner = std::function<int(CPropertyDlg&)>;
    // Answers the colour chooser instead of a user; nullopt = Cancel.
    using ColorChooser = std::function<std::optional<COLORREF>(COLORREF initial)>;

    // Installs a runner (and a colour chooser) for the lifetime of this object.
    class CScopedRunner {
    public:
        explicit CScopedRunner(ModalRunner runner, ColorChooser chooser = {});
        ~CScopedRunner();
        CScopedRunner(const CScopedRunner&) = delete;
        CScopedRunner& operator=(const CScopedRunner&) = delete;

    private:
        ModalRunner m_previousRunner;
        ColorChooser m_previousChooser;
    };

    explicit CPropertyDlg(QWidget* parent);

    // Shows the members and runs the dialog modally; true on OK.
    bool DoModal();
    // Shows the members in the controls (done by DoModal): the bound fields, and what an override
    // adds.
    virtual void LoadControls();

    // Asked on OK once the values are valid: false refuses OK with the pass-full message.
    std::function<bool()> m_fitsPass;

    // OK: takes the values back, checks them, and closes only when all is well.
    void accept() override;

    // Finds a control by its id.
    template <typename T>
    T* Control(int id) const { return findChild<T*>(QString::number(id)); }

protected:
    // The field that has the focus when the dialog opens, its text selected.
    QLineEdit* m_firstField = nullptr;
    void showEvent(QShowEvent* event) override;

    // Takes the control values back into the members, the bound fields first in the order they
    // were bound; false when one was refused (message shown, its field focused).
    virtual bool SaveControls();
    // Checks that span several values, after SaveControls; false keeps the dialog open.
    virtual bool CheckValues() { return true; }

    // The colour chooser of the Change buttons: the system's, or the installed one.
    static std::optional<COLORREF> ChooseColor(COLORREF initial);

    // Lays out labelled rows, then the check box (if any), then OK and Cancel.
    struct Row {
        QString label;
        QWidget* field;
    };
    void BuildLayout(std::initializer_list<Row> rows, QCheckBox* moveAll);
    // OK (this dialog's checked accept) and Cancel.
    QDialogButtonBox* AddOkCancel(Qt::Orientation orientation = Qt::Horizontal);
    QLineEdit* AddNumberEdit(int id, bool digitsOnly);
    QCheckBox* AddCheckBox(int id, const QString& text);
    // A number edit bound to value, taken back within min..max (any int without them).
    QLineEdit* BindNumber(int id, int& value, int min, int max, bool digitsOnly);
    QLineEdit* BindNumber(int id, int& value, bool digitsOnly);
    // A check box bound to value.
    QCheckBox* BindCheck(int id, const QString& text, bool& value);
    // Changes a bound edit's range, for a range that depends on a member set after construction.
    void SetRange(QLineEdit* edit, int min, int max);
    // Reads an integer; shows the framework's messages and focuses the edit when it is not one
    // or lies outside min..max.
    static bool ExchangeInt(QLineEdit* edit, int& value, int min, int max);
    static bool ExchangeInt(QLineEdit* edit, int& value);
    static void SetInt(QLineEdit* edit, int value);

private:
    struct CBoundNumber {
        QLineEdit* edit;
        int* value;
        int min;
        int max;
    };
    struct CBoundCheck {
        QCheckBox* box;
        bool* value;
    };
    std::vector<CBoundNumber> m_numbers;
    std::vector<CBoundCheck> m_checks;
};
