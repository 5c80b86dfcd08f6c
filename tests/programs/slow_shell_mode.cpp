// Preloaded into a program under test (LD_PRELOAD): every tcsetattr that sets a line mode (the
// shell's) takes a fifth of a second more, so that a test can deliver a signal while a program
// puts the shell's mode back.
#include <dlfcn.h>
#include <termios.h>
#include <time.h>

extern "C" int tcsetattr(int fd, int when, const struct termios* mode) {
  using Real = int (*)(int, int, const struct termios*);
  static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "tcsetattr"));
  const int result = real(fd, when, mode);
  if (mode->c_lflag & ICANON) {
    timespec delay{0, 200 * 1000 * 1000};
    nanosleep(&delay, nullptr);
  }
  return result;
}
