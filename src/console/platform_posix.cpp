// POSIX terminals: ANSI clearing, a one-key wait in non-canonical mode, and GBK texts shown as
// UTF-8 where the locale's character set is not a GB one. Never starts a shell.
#include <iconv.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <strings.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "platform.h"

namespace platform {
namespace {

// Whether the terminal itself speaks a GB character set (keys then are GB sequences).
bool gb_terminal = false;
iconv_t gbk_to_utf8 = reinterpret_cast<iconv_t>(-1);
int output_errno = 0;

bool IsGbCodeset(const std::string& codeset) {
  for (const char* name : {"GBK", "GB18030", "GB2312", "CP936"}) {
    if (strcasecmp(codeset.c_str(), name) == 0) return true;
  }
  return false;
}

// The character set of the user's locale. When that locale is not installed, the name it is
// declared by still tells: the part after the dot of the first of LC_ALL, LC_CTYPE and LANG that
// is set ("zh_CN.GB18030@euro" declares GB18030).
std::string LocaleCodeset() {
  if (std::setlocale(LC_CTYPE, "")) {
    std::string codeset = nl_langinfo(CODESET);
    std::setlocale(LC_CTYPE, "C");
    return codeset;
  }
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (!value || !*value) continue;
    const char* dot = std::strchr(value, '.');
    if (!dot) return "";
    return std::string(dot + 1, std::strcspn(dot + 1, "@"));
  }
  return "";
}

// Waits until `fd` is ready for `events`; for streams left in non-blocking mode by whoever
// opened them.
void AwaitReady(int fd, short events) {
  pollfd ready{fd, events, 0};
  poll(&ready, 1, -1);
}

// ---- The one-key wait ------------------------------------------------------------------------
//
// Everything below is shared with the signal handlers, which only make async-signal-safe calls.

termios saved_mode;
termios key_mode;   // waiting for the first byte of a key
termios rest_mode;  // taking the rest of a key, with a short timeout
volatile sig_atomic_t reading_rest = 0;

const int kEndingSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};
struct sigaction saved_endings[std::size(kEndingSignals)];
bool ending_handled[std::size(kEndingSignals)];
struct sigaction saved_stop;
struct sigaction saved_continue;
bool stop_handled = false;

const termios& ActiveKeyMode() {
  return reading_rest ? rest_mode : key_mode;
}

// An ending signal: the terminal gets its mode back, then the signal does what it did before.
void RestoreModeAndRaise(int signal_number) {
  tcsetattr(STDIN_FILENO, TCSANOW, &saved_mode);
  for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
    if (kEndingSignals[i] == signal_number) sigaction(signal_number, &saved_endings[i], nullptr);
  }
  raise(signal_number);
}

// Ctrl-Z: the shell gets its terminal mode back, then the program stops as it would have.
void StopInShellMode(int) {
  const int saved_errno = errno;
  tcsetattr(STDIN_FILENO, TCSANOW, &saved_mode);
  struct sigaction ours;
  sigaction(SIGTSTP, &saved_stop, &ours);
  raise(SIGTSTP);
  // The signal is blocked while its handler runs; unblocking it stops the program here.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  sigaction(SIGTSTP, &ours, nullptr);
  errno = saved_errno;
}

// Continued after a stop: back into the key mode, still waiting for the key.
void ResumeKeyMode(int) {
  const int saved_errno = errno;
  tcsetattr(STDIN_FILENO, TCSANOW, &ActiveKeyMode());
  errno = saved_errno;
}

// Installs `handler` for `signal_number` unless the program was started with it ignored.
bool Handle(int signal_number, void (*handler)(int), struct sigaction& saved) {
  sigaction(signal_number, nullptr, &saved);
  if (saved.sa_handler == SIG_IGN) return false;
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
  return true;
}

void RestoreSignals() {
  for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
    if (ending_handled[i]) sigaction(kEndingSignals[i], &saved_endings[i], nullptr);
  }
  if (stop_handled) {
    sigaction(SIGTSTP, &saved_stop, nullptr);
    sigaction(SIGCONT, &saved_continue, nullptr);
  }
}

// Non-canonical mode without echo, one byte at a time; false when the terminal has no mode or
// refuses this one.
bool EnterKeyMode() {
  if (tcgetattr(STDIN_FILENO, &saved_mode) != 0) return false;
  key_mode = saved_mode;
  key_mode.c_lflag &= ~(ICANON | ECHO);
  key_mode.c_cc[VMIN] = 1;
  key_mode.c_cc[VTIME] = 0;
  rest_mode = key_mode;
  rest_mode.c_cc[VMIN] = 0;
  rest_mode.c_cc[VTIME] = 1;
  reading_rest = 0;
  for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
    ending_handled[i] = Handle(kEndingSignals[i], RestoreModeAndRaise, saved_endings[i]);
  }
  stop_handled = Handle(SIGTSTP, StopInShellMode, saved_stop);
  if (stop_handled) Handle(SIGCONT, ResumeKeyMode, saved_continue);
  // TCSANOW, not TCSAFLUSH: keys typed ahead must not be thrown away.
  if (tcsetattr(STDIN_FILENO, TCSANOW, &key_mode) != 0) {
    RestoreSignals();
    return false;
  }
  return true;
}

void LeaveKeyMode() {
  tcsetattr(STDIN_FILENO, TCSANOW, &saved_mode);
  RestoreSignals();
}

// Leaves the key mode however the wait ends.
struct KeyModeScope {
  ~KeyModeScope() {
    if (entered) LeaveKeyMode();
  }
  bool entered;
};

// One byte from the terminal; false when none came (hang-up, or the time set by VTIME ran out).
bool ReadByte(unsigned char& byte) {
  for (;;) {
    ssize_t n = read(STDIN_FILENO, &byte, 1);
    if (n == 1) return true;
    if (n == 0 || errno != EINTR) return false;
  }
}

// Reads one key: one byte, and the bytes that follow it within the same key, the rest of an
// escape sequence or of a multibyte character. Those arrive together, so a short timeout ends
// a lone Esc.
void ReadKey() {
  unsigned char byte;
  if (!ReadByte(byte)) return;
  const unsigned char first = byte;
  reading_rest = 1;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &rest_mode) != 0) return;
  if (first == 0x1b) {
    if (!ReadByte(byte)) return;
    if (byte == 'O') {
      ReadByte(byte);
    } else if (byte == '[') {
      while (ReadByte(byte) && !(byte >= 0x40 && byte <= 0x7e)) {
      }
    }
    return;
  }
  int more = 0;
  if (gb_terminal) {
    // A lead byte takes one more; GB18030 makes it four bytes in all when that one is a digit.
    const bool lead = first >= 0x81 && first <= 0xfe;
    if (lead && ReadByte(byte) && byte >= 0x30 && byte <= 0x39) more = 2;
  } else if (first >= 0xc0) {
    more = first >= 0xf0 ? 3 : first >= 0xe0 ? 2 : 1;
  }
  while (more-- > 0 && ReadByte(byte)) {
  }
}

}  // namespace

Streams OpenStandardStreams() {
  Streams streams{isatty(STDIN_FILENO) == 1, isatty(STDOUT_FILENO) == 1, false};
  gb_terminal = IsGbCodeset(LocaleCodeset());
  if (streams.output_is_terminal && !gb_terminal) {
    gbk_to_utf8 = iconv_open("UTF-8", "GBK");
    streams.convert_own_texts = gbk_to_utf8 != reinterpret_cast<iconv_t>(-1);
  }
  return streams;
}

void CloseStandardStreams() {}

std::size_t ReadInput(char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t n = read(STDIN_FILENO, buffer, size);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      AwaitReady(STDIN_FILENO, POLLIN);
    } else if (errno != EINTR) {
      return 0;
    }
  }
}

bool WriteOutput(const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(STDOUT_FILENO, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<std::size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      AwaitReady(STDOUT_FILENO, POLLOUT);
    } else if (n == 0 || errno != EINTR) {
      output_errno = n == 0 ? EIO : errno;
      return false;
    }
  }
  return true;
}

const char* OutputError() {
  return std::strerror(output_errno);
}

void ReportError(const char* what, const char* why) {
  for (const char* part : {"linden: ", what, why, "\n"}) {
    ssize_t ignored = write(STDERR_FILENO, part, std::strlen(part));
    (void)ignored;
  }
}

std::size_t ToDisplay(const char* gbk, std::size_t size, char* out) {
  char* in = const_cast<char*>(gbk);
  std::size_t in_left = size;
  char* converted = out;
  std::size_t out_left = DisplayRoom(size);
  if (iconv(gbk_to_utf8, &in, &in_left, &converted, &out_left) == static_cast<std::size_t>(-1)) {
    std::memcpy(out, gbk, size);  // shown as they are rather than lost
    return size;
  }
  return static_cast<std::size_t>(converted - out);
}

bool ClearTerminal() {
  static const char kClear[] = "\x1b[H\x1b[2J\x1b[3J";
  return WriteOutput(kClear, sizeof kClear - 1);
}

bool PauseTerminal(void (*show_waiting_line)()) {
  // The key mode comes first, so that no key typed once the line is shown is echoed.
  KeyModeScope scope{EnterKeyMode()};
  show_waiting_line();
  if (scope.entered) ReadKey();
  return true;
}

}  // namespace platform
