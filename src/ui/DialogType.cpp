/*
 * Maps a dialog kind to its name through a switch without a default, so a value that matches no
 * case drops out to the return after it.
 */
#include "ui/DialogType.h"

std::string DialogTypeName(DialogType type) {
    switch (type) {
        case DialogType::PromoteQuit:
            return "PromoteQuit";
        case DialogType::PromotePopup:
            return "PromotePopup";
        case DialogType::QuitGame:
            return "QuitGame";
        case DialogType::Pause:
            return "Pause";
        case DialogType::Settings:
            return "Settings";
        case DialogType::YesNo:
            return "YesNo";
        case DialogType::Ok:
            return "Ok";
        case DialogType::Continue:
            return "Continue";
        case DialogType::InviteFriends:
            return "InviteFriends";
        case DialogType::Records:
            return "Records";
    }
    // The scoped enum needs the cast before it can be printed; the unused slot 7 gives
    // "Unknown(7)".
    return "Unknown(" + std::to_string(int32_t(type)) + ")";
}
