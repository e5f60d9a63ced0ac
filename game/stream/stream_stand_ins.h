// Stand-ins for the callees of the frame players that other work builds: the real-time record
// helpers, written as they fill the records so that the real file manager plays what a test
// scripts, and the picture routines of plane A, which only record their calls.
#pragma once
#include <cstdint>

#include "game/testkit/kit.h"

namespace streamtest {

// set_pcb, set_pcl, zero_data_cil, zero_video_cil and init_error_buffer write the records
// at rt_pcb, rt_pcl[i] and the channel lists; abort_rtrs and clean_disc only record.
void stand_in_record_helpers();
// set_fctA_rl7, set_fctB_rl7, set_fctA_clut7, gc_hide, dim_lantern, lantern_brightness
// record; animation_flip_A turns anim_a_selector over as the real one does; debounce_trig
// waits until the scripted pointer's buttons are up.
void stand_in_picture_routines();
// Both, with the display-call recorder, the scripted disc's spy on the plays and spies on
// the plane order, the clears, the field wait and the attenuation.
void stand_in_all_callees();

}  // namespace streamtest
