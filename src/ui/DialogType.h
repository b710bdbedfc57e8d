#pragma once

#include <cstdint>
#include <string>

// The kinds of dialog; the value is the index of the kind's template in the dialog manager.
// Slot 7 belongs to no kind and its template stays empty.
enum class DialogType : int32_t {
    PromoteQuit = 0,
    PromotePopup = 1,
    QuitGame = 2,
    Pause = 3,
    Settings = 4,
    YesNo = 5,
    Ok = 6,
    Continue = 8,
    InviteFriends = 9,
    // The records sheet: best games, stars and achievements.
    Records = 10,
};

// Readable name of a dialog kind ("Pause", "QuitGame", ...), or "Unknown(<value>)" for a value
// that names no kind.
std::string DialogTypeName(DialogType type);
