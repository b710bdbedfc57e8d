#include "ui/ButtonRate.h"
