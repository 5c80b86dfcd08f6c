// Everything here that a signal handler reaches is async-signal-safe: the handlers read and
// write `state` and call only tcgetattr, tcsetattr, tcgetpgrp, getpgrp, write, poll, sigaction,
// sigprocmask, sigpending and raise.
#include "posix_terminal_mode.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>

namespace terminal_mode {
namespace {

// The signals whose default action ends the program. The real-time ones are added at run time.
constexpr int kEnding[] = {
    SIGINT,    SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
    SIGXCPU,   SIGXFSZ, SIGABRT, SIGBUS, SIGFPE,  SIGILL,  SIGSEGV, SIGSYS,  SIGTRAP,
#if defined(__linux__)  // elsewhere SIGIO is ignored by default, and the others do not exist
    SIGIO,     SIGPWR,
#if defined(SIGSTKFLT)
    SIGSTKFLT,
#endif
#endif
#if defined(SIGEMT)
    SIGEMT,
#endif
};

constexpr char kPastesBracketed[] = "\x1b[?2004h";
constexpr char kPastesPlain[] = "\x1b[?2004l";

struct State {
  int input = -1;
  // Where the requests about pastes go: a descriptor of its own on the terminal, non-blocking,
  // so that a terminal whose output is held (Ctrl-S) cannot keep a handler from ending the
  // program. None (-1) for a terminal that may not understand them, which would show them.
  int requests = -1;
  // The terminal is the program's controlling one: the foreground decides who may change it.
  bool job_control = false;
  termios shell{};
  termios program{};
  // The program owns the terminal: its handlers put the shell's mode back.
  volatile sig_atomic_t taken = 0;
  // Stopped by Ctrl-Z and not yet continued in the foreground.
  volatile sig_atomic_t stopped = 0;
  volatile sig_atomic_t continued = 0;
  volatile sig_atomic_t resized = 0;
  volatile sig_atomic_t input_dropped = 0;
  int wake[2] = {-1, -1};
  struct sigaction saved[NSIG];
  bool handled[NSIG] = {};
};
State state;

// Where the handlers run, so that a stack overflow's SIGSEGV is handled too.
alignas(16) char alternate_stack[1 << 16];

// A terminal that names no foreground (it hung up) is nobody else's either.
bool ForegroundNow() {
  if (!state.job_control) return true;
  const pid_t foreground = tcgetpgrp(state.input);
  return foreground < 0 || foreground == getpgrp();
}

// Writes a request to the terminal, giving up after a fifth of a second where its output is
// held or full: a request lost is better than a program that does not end.
void Send(const char* text, std::size_t size) {
  for (int waits = 0; state.requests >= 0 && size > 0;) {
    const ssize_t n = write(state.requests, text, size);
    if (n > 0) {
      text += n;
      size -= static_cast<std::size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waits++ < 4) {
      pollfd ready{state.requests, POLLOUT, 0};
      poll(&ready, 1, 50);
    } else if (n == 0 || errno != EINTR) {
      return;
    }
  }
}

void ShellModeBack() {
  if (!state.taken || !ForegroundNow()) return;
  tcsetattr(state.input, TCSANOW, &state.shell);
  Send(kPastesPlain, sizeof kPastesPlain - 1);
}

void ProgramModeOn() {
  if (!state.taken || !ForegroundNow()) return;
  tcsetattr(state.input, TCSANOW, &state.program);
  Send(kPastesBracketed, sizeof kPastesBracketed - 1);
}

void Wake() {
  const char byte = 0;
  const ssize_t ignored = write(state.wake[1], &byte, 1);
  (void)ignored;
}

bool IsProgramMode(const termios& mode) {
  const termios& p = state.program;
  return mode.c_iflag == p.c_iflag && mode.c_oflag == p.c_oflag && mode.c_lflag == p.c_lflag &&
         mode.c_cc[VMIN] == p.c_cc[VMIN] && mode.c_cc[VTIME] == p.c_cc[VTIME];
}

// Continued in the foreground: after a stop the shell has had the terminal, so the program's
// mode is set again and the row drawn again. A continue without a stop (the mode still the
// program's) changes nothing; in the background nothing is touched.
void Continued() {
  if (!state.taken || !ForegroundNow()) return;
  termios now;
  const bool mode_changed = tcgetattr(state.input, &now) != 0 || !IsProgramMode(now);
  if (!state.stopped && !mode_changed) return;
  state.stopped = 0;
  ProgramModeOn();
  state.continued = 1;
  Wake();
}

void SetDefault(int signal_number, struct sigaction* previous) {
  struct sigaction default_action = {};
  default_action.sa_handler = SIG_DFL;
  sigaction(signal_number, &default_action, previous);
}

void End(int signal_number) {
  ShellModeBack();
  // A continue that comes meanwhile must not set the program's mode again.
  state.taken = 0;
  SetDefault(signal_number, nullptr);
  // Blocked while this handler runs; taken with its default action as the handler returns (and
  // a fault, met again, ends the program the same way).
  raise(signal_number);
}

void Suspend(int) {
  const int saved_errno = errno;
  if ((state.program.c_lflag & NOFLSH) == 0) state.input_dropped = 1;
  ShellModeBack();
  struct sigaction ours;
  SetDefault(SIGTSTP, &ours);
  raise(SIGTSTP);
  // Unblocking the signal stops the program here, unless the kernel discards the stop, as it
  // does for a program that leads its own session.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  sigprocmask(SIG_BLOCK, &stop, nullptr);
  sigaction(SIGTSTP, &ours, nullptr);
  // A program that was stopped was continued, and the continue waits until this handler ends.
  sigset_t pending;
  sigpending(&pending);
  if (sigismember(&pending, SIGCONT)) {
    state.stopped = 1;
    Continued();
  } else {
    ProgramModeOn();
    if (state.input_dropped) Wake();
  }
  errno = saved_errno;
}

void Resume(int) {
  const int saved_errno = errno;
  Continued();
  errno = saved_errno;
}

void Resize(int) {
  const int saved_errno = errno;
  state.resized = 1;
  Wake();
  errno = saved_errno;
}

template <typename Visit>
void ForEachEnding(Visit visit) {
  for (int signal_number : kEnding)
    visit(signal_number);
#if defined(SIGRTMIN)
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number)
    visit(signal_number);
#endif
}

sigset_t Handled() {
  sigset_t handled;
  sigemptyset(&handled);
  ForEachEnding([&](int signal_number) { sigaddset(&handled, signal_number); });
  for (int signal_number : {SIGTSTP, SIGCONT, SIGWINCH})
    sigaddset(&handled, signal_number);
  return handled;
}

// Installs `handler` for `signal_number`; one the program was started with ignored stays
// ignored, unless `always`.
void Handle(int signal_number, void (*handler)(int), bool always = false) {
  struct sigaction saved;
  if (sigaction(signal_number, nullptr, &saved) != 0) return;
  if (saved.sa_handler == SIG_IGN && !always) return;
  struct sigaction action = {};
  action.sa_handler = handler;
  action.sa_mask = Handled();  // no handler runs half-way through another
  // No SA_RESTART: a read the kernel stopped in the background (SIGTTIN) must not go on waiting
  // once continued in the foreground, where the row is to be drawn again; every wait and
  // transfer of the platform takes EINTR as a reason to look again.
  action.sa_flags = SA_ONSTACK;
  sigaction(signal_number, &action, nullptr);
  state.saved[signal_number] = saved;
  state.handled[signal_number] = true;
}

void RemoveHandlers() {
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    if (state.handled[signal_number])
      sigaction(signal_number, &state.saved[signal_number], nullptr);
    state.handled[signal_number] = false;
  }
}

class HandledBlocked {
 public:
  HandledBlocked() {
    const sigset_t handled = Handled();
    sigprocmask(SIG_BLOCK, &handled, &previous_);
  }
  ~HandledBlocked() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  HandledBlocked(const HandledBlocked&) = delete;
  HandledBlocked& operator=(const HandledBlocked&) = delete;

 private:
  sigset_t previous_;
};

// In the background the program waits, looking now and then, until the shell brings it to the
// foreground. It does not stop itself, so that every signal a user sends it (kill %1 with any
// signal, from any shell) takes its own action at once.
void AwaitForeground() {
  while (!ForegroundNow()) {
    timespec later{0, 50 * 1000 * 1000};
    nanosleep(&later, nullptr);
  }
}

bool OpenWakePipe() {
  if (state.wake[0] >= 0) return true;
  if (pipe(state.wake) != 0) return false;
  for (int fd : state.wake) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  return true;
}

// A terminal that names no type, or the type that has no controls, may show the requests about
// pastes as text.
bool UnderstandsPasteRequests() {
  const char* type = std::getenv("TERM");
  return type && *type && std::strcmp(type, "dumb") != 0;
}

termios ProgramMode(const termios& shell) {
  termios program = shell;
  // IEXTEN off too: some kernels take literal-next and discard themselves while it is on.
  program.c_lflag &= ~(ICANON | ECHO | ECHONL | IEXTEN);
  program.c_cc[VMIN] = 1;
  program.c_cc[VTIME] = 0;
  return program;
}

}  // namespace

bool Take(int input, int echo) {
  termios probe;
  if (tcgetattr(input, &probe) != 0 || !OpenWakePipe()) return false;
  state.input = input;
  if (state.requests < 0 && UnderstandsPasteRequests()) {
    const char* name = ttyname(echo);
    state.requests = name ? open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC) : -1;
  }
  state.job_control = tcgetsid(input) == getsid(0);
  AwaitForeground();
  if (tcgetattr(input, &state.shell) != 0) return false;
  state.program = ProgramMode(state.shell);
  stack_t stack = {};
  stack.ss_sp = alternate_stack;
  stack.ss_size = sizeof alternate_stack;
  sigaltstack(&stack, nullptr);
  {
    HandledBlocked blocked;
    ForEachEnding([](int signal_number) { Handle(signal_number, End); });
    Handle(SIGTSTP, Suspend);
    Handle(SIGCONT, Resume, true);
    Handle(SIGWINCH, Resize, true);
    state.taken = 1;
  }
  // TCSANOW, not TCSAFLUSH: keys typed ahead must not be thrown away.
  if (tcsetattr(input, TCSANOW, &state.program) != 0) {
    HandledBlocked blocked;
    state.taken = 0;
    RemoveHandlers();
    return false;
  }
  // As a continue would do it: in the foreground only, with no handler half-way.
  HandledBlocked blocked;
  if (ForegroundNow()) Send(kPastesBracketed, sizeof kPastesBracketed - 1);
  return true;
}

const termios& ShellMode() {
  return state.shell;
}

void GiveBack() {
  HandledBlocked blocked;
  ShellModeBack();
  state.taken = 0;
  RemoveHandlers();
}

bool Controlling() {
  return state.job_control;
}

bool InForeground() {
  return ForegroundNow();
}

void BackInForeground() {
  HandledBlocked blocked;
  Continued();
}

int WakeDescriptor() {
  return state.wake[0];
}

Events TakeEvents() {
  HandledBlocked blocked;
  char drained[64];
  while (read(state.wake[0], drained, sizeof drained) > 0) {
  }
  const Events events{state.continued != 0, state.resized != 0, state.input_dropped != 0};
  state.continued = 0;
  state.resized = 0;
  state.input_dropped = 0;
  return events;
}

}  // namespace terminal_mode
