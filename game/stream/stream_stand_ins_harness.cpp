#include "game/stream/stream_stand_ins.h"

namespace streamtest {

namespace {
uint32_t set_pcb_answer(const kit::Call& c) {
  const Record block{rt_pcb.get()};
  block.set(pcb::status, c.args[0]);
  block.set(pcb::signal, c.args[1]);
  block.set(pcb::record_count, c.args[2]);
  block.set(pcb::channel_mask, c.args[3]);
  block.set(pcb::audio_channel_mask, c.args[4]);
  block.set(pcb::video_cil, c.args[5]);
  block.set(pcb::audio_cil, c.args[6]);
  block.set(pcb::data_cil, c.args[7]);
  return 0;
}
uint32_t set_pcl_answer(const kit::Call& c) {
  const Record list{c.args[0]};
  list.set(pcl::control, c.args[1]);
  list.set(pcl::submode, c.args[2]);
  list.set(pcl::coding, c.args[3]);
  list.set(pcl::signal, c.args[4]);
  list.set(pcl::next, c.args[5]);
  list.set(pcl::buffer, c.args[6]);
  list.set(pcl::buffer_size, c.args[7]);
  list.set(pcl::error_buffer, c.args[8]);
  list.set(pcl::count, c.args[9]);
  return 0;
}
void zero_cil(uint32_t address) {
  for (uint32_t i = 0; i < cil::data_entries; ++i) Record{address}.set(cil::entry(i), 0);
}
}  // namespace

void stand_in_record_helpers() {
  kit::stand_in(set_pcb_start).args(8).answers(set_pcb_answer);
  kit::stand_in(set_pcl_start).args(10).answers(set_pcl_answer);
  kit::stand_in(zero_data_cil_start).answers([](const kit::Call&) {
    zero_cil(rt_data_cil.get());
    return 0u;
  });
  kit::stand_in(zero_video_cil_start).answers([](const kit::Call&) {
    zero_cil(rt_video_cil.get());
    return 0u;
  });
  kit::stand_in(init_error_buffer_start).args(2).answers([](const kit::Call& c) {
    const Record r = error_buffer_table.at(c.args[0]);
    r.set(error_buffer_record::value_0, error_buffer_record::first_value);
    r.set(error_buffer_record::byte_4, 0);
    r.set(error_buffer_record::word_6, 0);
    r.set(error_buffer_record::word_8, 0);
    r.set(error_buffer_record::byte_26, 0);
    return r.address;
  });
  kit::stand_in_all({abort_rtrs_start, clean_disc_start});
}

void stand_in_picture_routines() {
  kit::stand_in_all({set_fctA_rl7_start, set_fctB_rl7_start, set_fctA_clut7_start, dim_lantern_start,
                     lantern_brightness_start});
  kit::stand_in(gc_hide_start).args(1);
  kit::stand_in(animation_flip_A_start).answers([](const kit::Call&) {
    anim_a_selector.set(1 - anim_a_selector.get());
    return 0u;
  });
  kit::stand_in(debounce_trig_start).waits_until([] { return (kit::pointer_now().buttons & 3) == 0; });
}

void stand_in_all_callees() {
  stand_in_record_helpers();
  stand_in_picture_routines();
  kit::record_display_calls();
  kit::spy_plays();
  kit::spy(plane_A_over_B_start);
  kit::spy(plane_B_over_A_start);
  kit::spy(clear_wide_buffer_start).args(1);
  kit::spy(wait_for_line_event_start);
  kit::spy(attenuation_start).args(1);
  kit::spy(fade_out_plane_A_start);
  kit::spy(fade_out_plane_B_start);
  kit::spy(check_buttons_start);
  kit::spy(install_palette_start).args(3);
  kit::spy(convert_palette_start);
}

}  // namespace streamtest
