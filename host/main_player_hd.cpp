// The HD build: six display filters, "(HD)" in the title, save folder "saves_hd".
#include "host/build_identity.h"
#include "host/platform.h"
#include "host/startup.h"

int main(int argc, char** argv) {
  platform_fill_closed_streams();
  return start_runtime(kHdBuild, argc, argv);
}
