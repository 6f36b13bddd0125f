// The crash report tool: started by the game's crash handler in the game's working folder as
//   gloamwick-crash-report <log file> <save folder> <archive>
// It runs in a fresh process because the crashed one can no longer be trusted to allocate.
#include "crash/Crash.h"

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <log file> <save folder> <archive>\n", argv[0]);
    return 2;
  }
  return torvo::crash::writeReport(argv[1], argv[2], argv[3]) ? 0 : 1;
}
