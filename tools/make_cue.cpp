// make_cue: writes a .cue sheet naming one raw CD-i image.
//
//   make_cue OUTPUT.cue IMAGE-NAME
//
// The image name is written as given (relative names are relative to the sheet's folder).
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_cue OUTPUT.cue IMAGE-NAME\n");
    return 2;
  }
  FILE* f = std::fopen(argv[1], "w");
  if (!f) {
    std::fprintf(stderr, "make_cue: cannot create %s\n", argv[1]);
    return 1;
  }
  std::fprintf(f, "FILE \"%s\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n", argv[2]);
  return std::fclose(f) == 0 ? 0 : 1;
}
