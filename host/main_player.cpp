// The standard build: four display filters, save folder "saves".
#include "host/build_identity.h"
#include "host/platform.h"
#include "host/startup.h"

int main(int argc, char** argv) {
  platform_fill_closed_streams();
  return start_runtime(kStandardBuild, argc, argv);
}
