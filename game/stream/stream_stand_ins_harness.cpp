#include "game/stream/stream_stand_ins.h"

namespace streamtest {

void stand_in_all_callees() {
  kit::stand_in_all({clean_disc_start, dim_lantern_start, lantern_brightness_start});
  kit::stand_in(gc_hide_start).args(1);
  kit::record_display_calls();
  kit::spy_plays();
  // The counts match the eight and ten longs that set_pcb and set_pcl read from their frames.
  kit::spy(set_pcb_start).args(8);
  kit::spy(set_pcl_start).args(10);
  kit::spy(init_error_buffer_start).args(2);
  for (uint32_t entry : {zero_data_cil_start, zero_video_cil_start, abort_rtrs_start, animation_flip_A_start,
                         set_fctA_rl7_start, set_fctB_rl7_start, set_fctA_clut7_start, debounce_trig_start,
                         plane_A_over_B_start, plane_B_over_A_start, wait_for_line_event_start,
                         fade_out_plane_A_start, fade_out_plane_B_start, check_buttons_start, convert_palette_start})
    kit::spy(entry);
  kit::spy(clear_wide_buffer_start).args(1);
  kit::spy(attenuation_start).args(1);
  kit::spy(install_palette_start).args(3);
}

}  // namespace streamtest
