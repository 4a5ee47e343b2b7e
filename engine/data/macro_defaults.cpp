/*
 * Starting value of each macro, in MacroIndex order: Drive 0.35 through Level 0.75.
 */
#include "engine/data/macro_defaults.h"

const float MacroDefaults[MacroCount] = {0.35f, 0.5f, 0.35f, 0.38f, 0.5f, 0.5f, 0.35f, 0.75f};
