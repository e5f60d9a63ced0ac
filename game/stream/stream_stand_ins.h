// The callees of the frame players as their tests have them: the real-time record helpers,
// the plane-A flips and codings and the button wait run as built, spied so that the call log
// shows them; the clean-disc sign (which waits for its voice-over), the cursor and the lantern
// only record.
#pragma once
#include <cstdint>

#include "game/testkit/kit.h"

namespace streamtest {

// Spies and stand-ins for every callee, with the display-call recorder and the scripted
// disc's spy on the plays.
void stand_in_all_callees();

}  // namespace streamtest
