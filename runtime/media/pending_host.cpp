// Placeholder until the pointer driver lands with its own definition.
#include "runtime/media/pointer_input.h"

PointerInput pointer_input;
