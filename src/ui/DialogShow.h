#pragma once

#include <cstdint>

// What showing a dialog does to the dialog already on screen.
enum class DialogShow : int32_t {
    // Show nothing while another dialog is current.
    DONT_SHOW_IF_OTHERS_SHOWING = 0,
    // Close the current dialog and show the new one.
    REPLACE_CURRENT = 1,
    // Hide the current dialog; it comes back when the new one closes.
    STACK = 2,
    // Show again a dialog that is already in the stack.
    SHOW_PREVIOUS = 3,
    // Show the new dialog over the current one, which stays visible and active.
    OVER_CURRENT = 4,
};
