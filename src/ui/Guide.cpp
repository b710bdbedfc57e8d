/*
 * Shows a hint panel and records its completion in the preference store. Show may schedule Done,
 * which hides the panel and writes the flag; Show itself does not consult that flag.
 */
#include "ui/Guide.h"

#include "app/Timer.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/PrefStore.h"

std::string Guide::TypeName(Type type) {
    switch (type) {
        case Type::SwitchBalls: return "SwitchBalls";
        case Type::TipSkipBall: return "TipSkipBall";
        case Type::TipSwitchBalls: return "TipSwitchBalls";
        case Type::FirstGameControls: return "FirstGameControls";
    }
    return std::to_string(int(type));
}

// The type's name is part of the stored key, so renaming one makes finished guides count as not
// done.
std::string Guide::DoneKey(Type type) { return "is_guide_" + TypeName(type) + "_done"; }

void Guide::Show() {
    if (content) content->SetActive(true);
    else Log::Warn("Guide", "'", gameObject->Path(), "' has no hint panel to show");
    // Just -1 turns the timer off; 0 still schedules Done.
    if (autoHideAfterTime != -1) Timer::Schedule(this, autoHideAfterTime, [this] { Done(); });
}

void Guide::Done() {
    if (content) content->SetActive(false);
    SetDone(type, true);
}

void Guide::SetDone(Type type, bool isDone) { PrefStore::SetBool(DoneKey(type), isDone); }

bool Guide::IsDone(Type type) { return PrefStore::GetBool(DoneKey(type), false); }
