// Stand-ins for the library's real-time record writers, filling the records from their
// arguments as set_pcb and set_pcl do: set_pcb the play control block at rt_pcb, set_pcl the
// list it is given. For tests of routines that fill play records and should not depend on the
// library's own code.
//
//   kit::stand_in_record_writers();
//   kit::call(init_music_start);
#pragma once
#include "game/common/views.h"
#include "game/game_routines.h"
#include "game/globals.h"
#include "game/records.h"
#include "game/testkit/stand_ins.h"

namespace kit {

inline void stand_in_record_writers() {
  stand_in(set_pcb_start).args(8).answers([](const Call& c) {
    const Record b{rt_pcb.get()};
    b.set(pcb::status, c.args[0]);
    b.set(pcb::signal, c.args[1]);
    b.set(pcb::record_count, c.args[2]);
    b.set(pcb::channel_mask, c.args[3]);
    b.set(pcb::audio_channel_mask, c.args[4]);
    b.set(pcb::video_cil, c.args[5]);
    b.set(pcb::audio_cil, c.args[6]);
    b.set(pcb::data_cil, c.args[7]);
    return 0u;
  });
  stand_in(set_pcl_start).args(10).answers([](const Call& c) {
    const Record l{c.args[0]};
    l.set(pcl::control, c.args[1]);
    l.set(pcl::submode, c.args[2]);
    l.set(pcl::coding, c.args[3]);
    l.set(pcl::signal, c.args[4]);
    l.set(pcl::next, c.args[5]);
    l.set(pcl::buffer, c.args[6]);
    l.set(pcl::buffer_size, c.args[7]);
    l.set(pcl::error_buffer, c.args[8]);
    l.set(pcl::count, c.args[9]);
    return 0u;
  });
}

}  // namespace kit
