#pragma once

#include "ui/MyButton.h"

// A rating button that only clicks.
class ButtonRate : public MyButton {};
