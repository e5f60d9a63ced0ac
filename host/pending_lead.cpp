// Placeholders until the host input, window and presenter land.
#include "host/savestate.h"

size_t host_input_block_size() { return 1; }
void save_host_input_block(void*) {}
void load_host_input_block(const void*) {}
static int32_t invincible_placeholder;
int32_t get_invincible() { return invincible_placeholder; }
void set_invincible(int32_t flag) { invincible_placeholder = flag ? 1 : 0; }
void present_frame(const uint32_t*, int, int) {}
