/*
 * Builds dialogs from templates and runs the stack that decides which one is on top. A request
 * goes through GetDialog, gets its texts and answers, and enters ShowDialog, which settles the
 * fate of the dialog on screen, attaches the listeners and pushes the new one. Closing comes back
 * through the dialog's own notice to OnOneDialogClosed, which removes the entry and shows the next
 * one down again. `current` and `dialogs` are kept apart because a replaced dialog stays in the
 * stack while its hiding animation plays.
 */
#include "ui/DialogController.h"

#include <algorithm>

#include "app/DialogHooks.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Snapshot.h"
#include "ui/CExtension.h"
#include "ui/OkDialog.h"
#include "ui/YesNoDialog.h"

void DialogController::OnCreate() {
    // The hooks below read `instance` at each call and capture no controller, so they still work
    // after this one is gone.
    instance = this;
    // Escape on the home scene and the scene keys leave the keys to a showing dialog.
    DialogHooks::isDialogShowing = [] { return instance && instance->IsDialogShowing(); };
    // The headless runner lists the open dialogs in its snapshots.
    Snapshot::AddProvider("dialogs", [](Json& snapshot) {
        Json kinds = Json::array();
        if (instance)
            for (DialogType type : instance->OpenDialogs()) kinds.push_back(DialogTypeName(type));
        snapshot["dialogs"] = kinds;
    });
}

void DialogController::OnDestroy() {
    // Another controller may already have taken the slot, and its entry must stay.
    if (instance == this) instance = nullptr;
}

Dialog* DialogController::ShowDialog(int type) {
    return ShowDialog(GetDialog(DialogType(type)), DialogShow::DONT_SHOW_IF_OTHERS_SHOWING);
}

Dialog* DialogController::ShowDialog(DialogType type, DialogShow option) {
    return ShowDialog(GetDialog(type), option);
}

Dialog* DialogController::ShowDialog(Dialog* dialog, DialogShow option) {
    if (!dialog) return nullptr;
    if (Dialog* shown = current.Get(); shown && shown != dialog) {
        switch (option) {
            case DialogShow::STACK:
                // A dialog already playing its hiding animation is left to finish closing; hiding
                // it would stop its close and leave it half-closed in the stack.
                if (!shown->IsClosing()) shown->Hide();
                break;
            case DialogShow::REPLACE_CURRENT:
                shown->Close();
                break;
            case DialogShow::DONT_SHOW_IF_OTHERS_SHOWING:
                // GetDialog has already built the object, so a refused dialog is destroyed here
                // rather than left behind unshown.
                Destroy(dialog->gameObject);
                return nullptr;
            case DialogShow::SHOW_PREVIOUS:
            // Both options leave the dialog on screen as it is, neither hidden nor closed.
            case DialogShow::OVER_CURRENT:
                break;
        }
    }
    // A dialog coming back still has its listeners and its stack entry; adding them again would
    // run the closing handler twice and list the dialog twice.
    if (option == DialogShow::SHOW_PREVIOUS) {
        current = dialog;
        dialog->Show();
        onDialogsOpened.RaiseIfListened();
        return dialog;
    }
    // Set before Show, so that listeners of the opening already find this dialog as the current
    // one.
    current = dialog;
    // The dialog may outlive the controller, so its listeners test a reference instead of using a
    // bare `this`.
    ObjRef<DialogController> self(this);
    dialog->onDialogOpened.Add([self](Dialog* d) {
        if (auto* c = self.Get()) c->OnOneDialogOpened(d);
    });
    dialog->onDialogClosed.Add([self](Dialog* d) {
        if (auto* c = self.Get()) c->OnOneDialogClosed(d);
    });
    dialogs.push_back(dialog);
    dialog->Show();
    onDialogsOpened.RaiseIfListened();
    return dialog;
}

YesNoDialog* DialogController::ShowYesNoDialog(const std::string& title, const std::string& content,
                                               Listener onYesListener, Listener onNoListenter,
                                               DialogShow option) {
    Dialog* made = GetDialog(DialogType::YesNo);
    if (!made) return nullptr;
    auto* dialog = dynamic_cast<YesNoDialog*>(made);
    if (!dialog) {
        Log::Warn("DialogController", "the YesNo template '", made->gameObject->name,
                  "' is not a yes/no dialog; nothing shown");
        Destroy(made->gameObject);
        return nullptr;
    }
    // Texts and answers go in before ShowDialog, so they are in place when the opening starts.
    CExtension::SetText(dialog->title, title);
    CExtension::SetText(dialog->message, content);
    dialog->onYesClick = std::move(onYesListener);
    dialog->onNoClick = std::move(onNoListenter);
    // A null result means another dialog was in the way and this one's destruction was requested,
    // so its pointer must not reach the caller.
    return ShowDialog(dialog, option) ? dialog : nullptr;
}

OkDialog* DialogController::ShowOkDialog(const std::string& title, const std::string& content,
                                         Listener onOkListener, DialogShow option) {
    Dialog* made = GetDialog(DialogType::Ok);
    if (!made) return nullptr;
    auto* dialog = dynamic_cast<OkDialog*>(made);
    if (!dialog) {
        Log::Warn("DialogController", "the Ok template '", made->gameObject->name,
                  "' is not an OK dialog; nothing shown");
        Destroy(made->gameObject);
        return nullptr;
    }
    CExtension::SetText(dialog->title, title);
    CExtension::SetText(dialog->message, content);
    dialog->onOkClick = std::move(onOkListener);
    return ShowDialog(dialog, option) ? dialog : nullptr;
}

Dialog* DialogController::GetDialog(DialogType type) {
    const int index = int(type);
    // ShowDialog(int) casts its number unchecked, so the range is tested here: with five
    // templates, index 5 is refused, as is an empty slot.
    if (index < 0 || index >= int(baseDialogs.size()) || !baseDialogs[size_t(index)]) {
        Log::Warn("DialogController", "no template for dialog kind ", DialogTypeName(type), "; nothing shown");
        return nullptr;
    }
    GameObject* object = Instantiate(baseDialogs[size_t(index)], nullptr);
    Dialog* dialog = object ? object->GetComponent<Dialog>() : nullptr;
    if (!dialog) {
        Log::Warn("DialogController", "the template of dialog kind ", DialogTypeName(type),
                  " builds no dialog; nothing shown");
        if (object) Destroy(object);
        return nullptr;
    }
    // CloseDialog, IsDialogShowing and OpenDialogs tell kinds apart by this field, so it must
    // match the slot used, whatever the template carried.
    dialog->dialogType = type;
    return dialog;
}

void DialogController::CloseCurrentDialog() {
    if (Dialog* d = current.Get()) d->Close();
}

void DialogController::CloseDialog(DialogType type) {
    if (Dialog* d = current.Get(); d && d->dialogType == type) d->Close();
}

bool DialogController::IsDialogShowing() const {
    // A dialog playing its hiding animation still counts as showing, since OnOneDialogClosed
    // clears `current` only when the closing completes.
    return current.Get() != nullptr;
}

bool DialogController::IsDialogShowing(DialogType type) const {
    Dialog* d = current.Get();
    return d && d->dialogType == type;
}

void DialogController::OnOneDialogOpened(Dialog*) {}

void DialogController::OnOneDialogClosed(Dialog* dialog) {
    // DoClose raises the notice before it requests destruction, so references to the dialog can
    // still be compared here.
    const bool wasCurrent = current.Get() == dialog;
    // The closed dialog leaves the stack wherever it stands, so that a dialog replaced while it
    // played its hiding animation can never be shown again; entries of destroyed dialogs go too.
    for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it)
        if (it->Get() == dialog) {
            // A reverse iterator's base() lies one element further on, hence the extra step: in
            // [A, B, C] with B matched, this erases B and not C.
            dialogs.erase(std::next(it).base());
            break;
        }
    std::erase_if(dialogs, [](const ObjRef<Dialog>& d) { return !d; });
    // A replaced dialog can finish after its successor took over: with [A, B] and B current, A's
    // closing leaves [B] and nothing needs showing.
    if (!wasCurrent && current) return;
    if (wasCurrent) current = nullptr;
    if (dialogs.empty()) {
        onDialogsClosed.RaiseIfListened();
        return;
    }
    // `current` was already empty here, as when the remaining dialogs were all closing; the last
    // to finish reaches the empty-stack branch above.
    if (!wasCurrent) return;
    // The dialog below comes back; dialogs still playing their hiding animation are skipped.
    for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it)
        if (!(*it)->IsClosing()) {
            ShowDialog(it->Get(), DialogShow::SHOW_PREVIOUS);
            // Leaving at once matters: listeners of the show may change `dialogs` and invalidate
            // the iterator.
            return;
        }
}

std::vector<DialogType> DialogController::OpenDialogs() const {
    std::vector<DialogType> kinds;
    for (auto& d : dialogs)
        if (Dialog* dialog = d.Get()) kinds.push_back(dialog->dialogType);
    return kinds;
}
