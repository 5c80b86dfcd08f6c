// Takes the terminal as the programs do, waits at a pause for one key, then overflows its stack:
// the SIGSEGV that follows finds no stack left to run a handler on but the alternate one.
#include "console.h"

namespace {

// Each call keeps a frame the compiler cannot fold away; only a depth never reached returns.
int Deeper(int depth) {
  volatile char frame[1024];
  frame[0] = static_cast<char>(depth);
  if (depth < 0) return 0;
  return Deeper(depth + 1) + frame[0];
}

}  // namespace

int main() {
  OpenStandardConsole();
  pauseScreen();
  return Deeper(0);
}
