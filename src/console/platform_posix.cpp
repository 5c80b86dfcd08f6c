// POSIX terminals: ANSI clearing, a one-key wait in non-canonical mode, and GBK texts shown as
// UTF-8 where the locale's character set is not a GB one. Never starts a shell.
#include <iconv.h>
#include <langinfo.h>
#include <signal.h>
#include <sys/select.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "platform.h"

namespace platform {
namespace {

// Whether the terminal itself speaks a GB character set (keys then are GB sequences).
bool gb_terminal = false;
iconv_t gbk_to_utf8 = reinterpret_cast<iconv_t>(-1);

Result Failed(int error) {
  return Result{std::strerror(error)};
}

// GBK, GB18030, GB2312, EUC-CN and CP936, in any case, with or without hyphens and underscores
// ("eucCN" is macOS's spelling).
bool IsGbCodeset(const std::string& codeset) {
  std::string name;
  for (char c : codeset) {
    if (c != '-' && c != '_')
      name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  for (const char* gb : {"GBK", "GB18030", "GB2312", "EUCCN", "CP936"}) {
    if (name == gb) return true;
  }
  return false;
}

// The character set of the user's locale. When that locale is not installed, the name it is
// declared by still tells: the part after the dot of the first of LC_ALL, LC_CTYPE and LANG that
// is set ("zh_CN.GB18030@stroke" declares GB18030), and a bare zh_CN or zh_SG has GB2312 as
// its default character set.
std::string LocaleCodeset() {
  if (std::setlocale(LC_CTYPE, "")) {
    std::string codeset = nl_langinfo(CODESET);
    std::setlocale(LC_CTYPE, "C");
    return codeset;
  }
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (!value || !*value) continue;
    const std::string name(value, std::strcspn(value, "@"));
    const std::size_t dot = name.find('.');
    if (dot != std::string::npos) return name.substr(dot + 1);
    return name == "zh_CN" || name == "zh_SG" ? "GB2312" : "";
  }
  return "";
}

// Waits until `fd` can be read (or written) without blocking, for at most `timeout_ms`
// milliseconds (-1: as long as it takes); false when the time ran out. select, not poll: macOS's
// poll does not wait on terminals.
bool AwaitReady(int fd, bool for_writing, int timeout_ms) {
  for (;;) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(fd, &set);
    timeval timeout{timeout_ms / 1000, (timeout_ms % 1000) * 1000};
    const int n = select(fd + 1, for_writing ? nullptr : &set, for_writing ? &set : nullptr,
                         nullptr, timeout_ms < 0 ? nullptr : &timeout);
    if (n > 0) return true;
    if (n == 0) return false;
    if (errno != EINTR) return true;  // a failure shows in the read or write itself
  }
}

// ---- The one-key wait ------------------------------------------------------------------------
//
// The terminal's mode while the pause waits for a key, and the signal handlers that keep that
// mode from outliving the wait. Its transitions:
//   Enter    save the shell's mode, install the handlers, set the key mode (non-canonical, no
//            echo, one byte at a time)
//   Leave    remove the handlers, put the shell's mode back
//   Suspend  Ctrl-Z: the shell's mode back, then stop as the program would have
//   Resume   continued after a stop: the key mode again
//   End      an ending signal: the shell's mode back, then end as the signal would have
// Enter and Leave block the handled signals while they change the mode and the handlers, so that
// no handler runs half-way through: a signal that comes meanwhile is taken once they are done.
// The handlers only make async-signal-safe calls.
struct KeyMode {
  static constexpr int kEnding[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE};

  termios shell_mode;
  termios key_mode;
  struct sigaction saved_ending[std::size(kEnding)];
  bool ending_handled[std::size(kEnding)];
  struct sigaction saved_stop;
  struct sigaction saved_continue;
  bool stop_handled;

  bool Enter();
  void Leave();
};
KeyMode mode;

// The handled signals, blocked while the mode and the handlers change.
class SignalsBlocked {
 public:
  SignalsBlocked() {
    sigset_t handled;
    sigemptyset(&handled);
    for (int signal_number : KeyMode::kEnding)
      sigaddset(&handled, signal_number);
    sigaddset(&handled, SIGTSTP);
    sigaddset(&handled, SIGCONT);
    sigprocmask(SIG_BLOCK, &handled, &previous_);
  }
  ~SignalsBlocked() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsBlocked(const SignalsBlocked&) = delete;
  SignalsBlocked& operator=(const SignalsBlocked&) = delete;

 private:
  sigset_t previous_;
};

void End(int signal_number) {
  tcsetattr(STDIN_FILENO, TCSANOW, &mode.shell_mode);
  for (std::size_t i = 0; i < std::size(KeyMode::kEnding); ++i) {
    if (KeyMode::kEnding[i] == signal_number) {
      sigaction(signal_number, &mode.saved_ending[i], nullptr);
    }
  }
  raise(signal_number);
}

void Suspend(int) {
  const int saved_errno = errno;
  tcsetattr(STDIN_FILENO, TCSANOW, &mode.shell_mode);
  struct sigaction ours;
  sigaction(SIGTSTP, &mode.saved_stop, &ours);
  raise(SIGTSTP);
  // The signal is blocked while its handler runs; unblocking it stops the program here.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  sigaction(SIGTSTP, &ours, nullptr);
  errno = saved_errno;
}

void Resume(int) {
  const int saved_errno = errno;
  tcsetattr(STDIN_FILENO, TCSANOW, &mode.key_mode);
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

void RemoveHandlers(KeyMode& m) {
  for (std::size_t i = 0; i < std::size(KeyMode::kEnding); ++i) {
    if (m.ending_handled[i]) sigaction(KeyMode::kEnding[i], &m.saved_ending[i], nullptr);
  }
  if (m.stop_handled) {
    sigaction(SIGTSTP, &m.saved_stop, nullptr);
    sigaction(SIGCONT, &m.saved_continue, nullptr);
  }
}

// False when the input has no terminal mode or refuses this one; nothing is changed then.
bool KeyMode::Enter() {
  SignalsBlocked blocked;
  if (tcgetattr(STDIN_FILENO, &shell_mode) != 0) return false;
  key_mode = shell_mode;
  key_mode.c_lflag &= ~(ICANON | ECHO);
  key_mode.c_cc[VMIN] = 1;
  key_mode.c_cc[VTIME] = 0;
  for (std::size_t i = 0; i < std::size(kEnding); ++i) {
    ending_handled[i] = Handle(kEnding[i], End, saved_ending[i]);
  }
  stop_handled = Handle(SIGTSTP, Suspend, saved_stop);
  if (stop_handled) Handle(SIGCONT, Resume, saved_continue);
  // TCSANOW, not TCSAFLUSH: keys typed ahead must not be thrown away.
  if (tcsetattr(STDIN_FILENO, TCSANOW, &key_mode) != 0) {
    RemoveHandlers(*this);
    return false;
  }
  return true;
}

void KeyMode::Leave() {
  SignalsBlocked blocked;
  RemoveHandlers(*this);
  tcsetattr(STDIN_FILENO, TCSANOW, &shell_mode);
}

// In the key mode for as long as it lives, however the wait ends.
class KeyModeScope {
 public:
  KeyModeScope() : entered_(mode.Enter()) {}
  ~KeyModeScope() {
    if (entered_) mode.Leave();
  }
  KeyModeScope(const KeyModeScope&) = delete;
  KeyModeScope& operator=(const KeyModeScope&) = delete;
  bool entered() const { return entered_; }

 private:
  bool entered_;
};

// One byte from the terminal within `timeout_ms` (-1: as long as it takes); false when none
// came in time or the terminal hung up. It waits by select, so a terminal left non-blocking
// waits too.
bool ReadByte(unsigned char& byte, int timeout_ms) {
  for (;;) {
    if (!AwaitReady(STDIN_FILENO, false, timeout_ms)) return false;
    const ssize_t n = read(STDIN_FILENO, &byte, 1);
    if (n == 1) return true;
    if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) return false;
  }
}

// Reads one key: one byte, and the bytes that follow it within the same key, the rest of an
// escape sequence or of a multibyte character. Those arrive together, so a short wait ends a
// lone Esc.
void ReadKey() {
  constexpr int kRestOfKey = 100;  // milliseconds
  unsigned char byte;
  if (!ReadByte(byte, -1)) return;
  const unsigned char first = byte;
  if (first == 0x1b) {
    if (!ReadByte(byte, kRestOfKey)) return;
    if (byte == 'O') {
      ReadByte(byte, kRestOfKey);
    } else if (byte == '[') {
      while (ReadByte(byte, kRestOfKey) && !(byte >= 0x40 && byte <= 0x7e)) {
      }
    }
    return;
  }
  int more = 0;
  if (gb_terminal) {
    // A lead byte takes one more; GB18030 makes it four bytes in all when that one is a digit.
    const bool lead = first >= 0x81 && first <= 0xfe;
    if (lead && ReadByte(byte, kRestOfKey) && byte >= 0x30 && byte <= 0x39) more = 2;
  } else if (first >= 0xc0) {
    more = first >= 0xf0 ? 3 : first >= 0xe0 ? 2 : 1;
  }
  while (more-- > 0 && ReadByte(byte, kRestOfKey)) {
  }
}

}  // namespace

Streams OpenStandardStreams() {
  Streams streams{isatty(STDIN_FILENO) == 1, isatty(STDOUT_FILENO) == 1, false, false};
  gb_terminal = IsGbCodeset(LocaleCodeset());
  if (streams.output_is_terminal && !gb_terminal) {
    gbk_to_utf8 = iconv_open("UTF-8", "GBK");
    streams.convert_own_texts = gbk_to_utf8 != reinterpret_cast<iconv_t>(-1);
  }
  return streams;
}

void CloseStandardStreams() {}

Result ReadInput(char* buffer, std::size_t size, std::size_t& count) {
  for (;;) {
    const ssize_t n = read(STDIN_FILENO, buffer, size);
    if (n >= 0) {
      count = static_cast<std::size_t>(n);
      return kOk;
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      AwaitReady(STDIN_FILENO, false, -1);  // a stream left non-blocking by whoever opened it
    } else if (errno != EINTR) {
      return Failed(errno);
    }
  }
}

Result WriteOutput(const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(STDOUT_FILENO, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<std::size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      AwaitReady(STDOUT_FILENO, true, -1);
    } else if (n == 0 || errno != EINTR) {
      return Failed(n == 0 ? EIO : errno);
    }
  }
  return kOk;
}

void ReportError(const char* program, const char* what, const char* why) {
  for (const char* part : {program, ": ", what, why, "\n"}) {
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

Result ClearTerminal() {
  static const char kClear[] = "\x1b[H\x1b[2J\x1b[3J";
  return WriteOutput(kClear, sizeof kClear - 1);
}

Result PauseTerminal(void (*show_waiting_line)()) {
  // The key mode comes first, so that no key typed once the line is shown is echoed.
  KeyModeScope scope;
  show_waiting_line();
  if (scope.entered()) ReadKey();
  return kOk;
}

}  // namespace platform
