#include "runtime/core/routine.h"

TrapStandIn trap0_stand_in = nullptr;
