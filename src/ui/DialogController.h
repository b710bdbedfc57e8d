#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/LifeToken.h"
#include "engine/Notice.h"
#include "ui/Dialog.h"
#include "ui/DialogShow.h"
#include "ui/DialogType.h"

class OkDialog;
class YesNoDialog;

// The dialog manager of a scene: makes dialogs from their templates, keeps the stack of open
// dialogs, decides what happens to the dialog on screen when another is asked for, brings back a
// covered dialog when the one above it closes, and tells listeners when the first dialog opens and
// the last one has closed.
class DialogController : public Behaviour {
public:
    using Listener = std::function<void()>;

    // The controller of the running scene.
    static inline DialogController* instance = nullptr;
    // The dialog on top, or none.
    ObjRef<Dialog> current;
    // The dialog templates, indexed by the value of DialogType; an empty slot has no template.
    std::vector<Template> baseDialogs;
    // Raised on every successful show, re-shows included.
    Notice<> onDialogsOpened;
    // Raised when the last open dialog has closed.
    Notice<> onDialogsClosed;
    // Every dialog shown and not yet closed, the top last.
    std::vector<ObjRef<Dialog>> dialogs;

    void OnCreate() override;
    void OnDestroy() override;

    // Shows a dialog of this kind unless another dialog is showing.
    Dialog* ShowDialog(int type);
    // Makes a dialog of this kind and shows it with the option; returns it, or null when nothing
    // was shown.
    Dialog* ShowDialog(DialogType type, DialogShow option);
    // Shows a dialog made by GetDialog (or one already in the stack, with SHOW_PREVIOUS).
    Dialog* ShowDialog(Dialog* dialog, DialogShow option);
    // Asks a question; either listener may be empty.
    YesNoDialog* ShowYesNoDialog(const std::string& title, const std::string& content, Listener onYesListener,
                                 Listener onNoListenter, DialogShow option);
    // Tells a message with one OK answer.
    OkDialog* ShowOkDialog(const std::string& title, const std::string& content, Listener onOkListener,
                           DialogShow option);
    // Makes a new, not yet shown dialog of this kind; null (said on stderr) when the kind has no
    // template.
    Dialog* GetDialog(DialogType type);

    void CloseCurrentDialog();
    // Closes the current dialog only when it is of this kind.
    void CloseDialog(DialogType type);
    bool IsDialogShowing() const;
    bool IsDialogShowing(DialogType type) const;

    // Listens to every dialog's opened notice; nothing to do there.
    void OnOneDialogOpened(Dialog* dialog);
    // Listens to every dialog's closed notice: takes it off the stack and brings back the one below.
    void OnOneDialogClosed(Dialog* dialog);

    // The kinds of the open dialogs, the bottom of the stack first.
    std::vector<DialogType> OpenDialogs() const;
};
