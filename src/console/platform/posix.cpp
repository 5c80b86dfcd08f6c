// POSIX terminals: lines edited by the program itself (line_editor.h), a one-key wait, both in
// the program's own terminal mode, ANSI clearing, and GBK texts shown as UTF-8 where the
// locale's character set is not a GB one. Never starts a shell.
#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "line_editor.h"
#include "platform.h"

namespace platform {
namespace {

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

const iconv_t kNoConversion = reinterpret_cast<iconv_t>(-1);

// ---- The program's terminal mode -------------------------------------------------------------
//
// While the program waits at the terminal, for a line or for one key, the terminal is in the
// program's own mode: non-canonical, no echo by the kernel, one byte at a time, the signal keys
// still the terminal's. The shell's mode is back whenever the program does not wait. Its
// transitions:
//   Enter    save the shell's mode, install the handlers, set the program's mode
//   Leave    remove the handlers, put the shell's mode back
//   Suspend  Ctrl-Z: the shell's mode back, then stop as the program would have, and the
//            program's mode again once it goes on (also when the kernel discarded the stop, as
//            it does for a program that leads its own session)
//   Resume   continued after any stop: the program's mode again, and the line redrawn
//   End      an ending signal: the shell's mode back, then end as the signal would have
// Enter and Leave block the handled signals while they change the mode and the handlers, and
// each handler runs with the others blocked, so that none runs half-way through another. The
// mode is only changed while the program is in the terminal's foreground: in the background the
// shell has put its own back, and a change would stop the program (SIGTTOU) where it must end.
// The handlers only make async-signal-safe calls.
constexpr int kEnding[] = {SIGINT,  SIGQUIT, SIGTERM,   SIGHUP,  SIGPIPE, SIGUSR1,
                           SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ};

struct Mode {
  termios shell;
  termios program;
  struct sigaction saved_ending[std::size(kEnding)];
  bool ending_handled[std::size(kEnding)];
  struct sigaction saved_stop;
  struct sigaction saved_continue;
  bool stop_handled;
  // Set by Resume: what the terminal showed of the line may be gone.
  volatile sig_atomic_t continued;

  bool Enter();
  void Leave();
};

// Everything the platform keeps about the standard streams and the terminal.
struct Terminal {
  bool input_is_terminal = false;
  bool output_is_terminal = false;
  bool error_is_terminal = false;
  bool gb = false;  // the terminal speaks a GB character set (keys then are GB sequences)
  // GBK to UTF-8, for the texts shown on terminals that are not GB ones.
  iconv_t gbk_to_utf8 = kNoConversion;
  int echo_fd = -1;  // the terminal the input comes from, where the editor's echo goes
  Mode mode{};
  line_editor::Editor editor{line_editor::Charset::kUtf8};
  // Whether the terminal shows the edited line where the cursor is: nothing else was written to
  // it since the line was last echoed.
  bool line_shown = true;
};
Terminal terminal;

// The handled signals, and SIGTTOU when `with_ttou`: blocked while a handler runs, and while the
// mode and the handlers change.
sigset_t HandledSignals(bool with_ttou) {
  sigset_t handled;
  sigemptyset(&handled);
  for (int signal_number : kEnding)
    sigaddset(&handled, signal_number);
  sigaddset(&handled, SIGTSTP);
  sigaddset(&handled, SIGCONT);
  if (with_ttou) sigaddset(&handled, SIGTTOU);
  return handled;
}

class SignalsBlocked {
 public:
  explicit SignalsBlocked(bool with_ttou) {
    const sigset_t handled = HandledSignals(with_ttou);
    sigprocmask(SIG_BLOCK, &handled, &previous_);
  }
  ~SignalsBlocked() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsBlocked(const SignalsBlocked&) = delete;
  SignalsBlocked& operator=(const SignalsBlocked&) = delete;

 private:
  sigset_t previous_;
};

// Sets `mode` when the program is in the terminal's foreground. Called with SIGTTOU blocked, so
// that a change in the foreground meanwhile cannot stop the program.
void SetModeInForeground(const termios& mode) {
  if (tcgetpgrp(STDIN_FILENO) == getpgrp()) tcsetattr(STDIN_FILENO, TCSANOW, &mode);
}

void RemoveHandlers(Mode& m) {
  for (std::size_t i = 0; i < std::size(kEnding); ++i) {
    if (m.ending_handled[i]) sigaction(kEnding[i], &m.saved_ending[i], nullptr);
  }
  if (m.stop_handled) {
    sigaction(SIGTSTP, &m.saved_stop, nullptr);
    sigaction(SIGCONT, &m.saved_continue, nullptr);
  }
}

void End(int signal_number) {
  SetModeInForeground(terminal.mode.shell);
  // Every handler goes, so that a continue that came meanwhile cannot set the program's mode
  // again once this one returns.
  RemoveHandlers(terminal.mode);
  // Blocked while this handler runs; taken with its default action as the handler returns.
  raise(signal_number);
}

void Suspend(int) {
  const int saved_errno = errno;
  Mode& mode = terminal.mode;
  SetModeInForeground(mode.shell);
  struct sigaction ours;
  sigaction(SIGTSTP, &mode.saved_stop, &ours);
  raise(SIGTSTP);
  // The signal is blocked while its handler runs; unblocking it stops the program here, unless
  // the kernel discards the stop.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  sigprocmask(SIG_BLOCK, &stop, nullptr);
  sigaction(SIGTSTP, &ours, nullptr);
  SetModeInForeground(mode.program);
  errno = saved_errno;
}

void Resume(int) {
  const int saved_errno = errno;
  SetModeInForeground(terminal.mode.program);
  terminal.mode.continued = 1;
  errno = saved_errno;
}

// Installs `handler` for `signal_number` unless the program was started with it ignored.
bool Handle(int signal_number, void (*handler)(int), struct sigaction& saved) {
  sigaction(signal_number, nullptr, &saved);
  if (saved.sa_handler == SIG_IGN) return false;
  struct sigaction action = {};
  action.sa_handler = handler;
  action.sa_mask = HandledSignals(true);
  sigaction(signal_number, &action, nullptr);
  return true;
}

// False when the input has no terminal mode or refuses this one; nothing is changed then.
// Entering from the background stops the program (SIGTTOU) until it is in the foreground, as
// any program that sets the terminal's mode there.
bool Mode::Enter() {
  SignalsBlocked blocked(false);
  if (tcgetattr(STDIN_FILENO, &shell) != 0) return false;
  program = shell;
  // IEXTEN off too: some kernels take literal-next and discard themselves while it is on.
  program.c_lflag &= ~(ICANON | ECHO | ECHONL | IEXTEN);
  program.c_cc[VMIN] = 1;
  program.c_cc[VTIME] = 0;
  for (std::size_t i = 0; i < std::size(kEnding); ++i) {
    ending_handled[i] = Handle(kEnding[i], End, saved_ending[i]);
  }
  stop_handled = Handle(SIGTSTP, Suspend, saved_stop);
  if (stop_handled) Handle(SIGCONT, Resume, saved_continue);
  continued = 0;
  // TCSANOW, not TCSAFLUSH: keys typed ahead must not be thrown away.
  if (tcsetattr(STDIN_FILENO, TCSANOW, &program) != 0) {
    RemoveHandlers(*this);
    return false;
  }
  return true;
}

void Mode::Leave() {
  SignalsBlocked blocked(true);
  RemoveHandlers(*this);
  SetModeInForeground(shell);
}

// In the program's mode for as long as it lives, however the wait ends.
class ModeScope {
 public:
  ModeScope() : entered_(terminal.mode.Enter()) {}
  ~ModeScope() {
    if (entered_) terminal.mode.Leave();
  }
  ModeScope(const ModeScope&) = delete;
  ModeScope& operator=(const ModeScope&) = delete;
  bool entered() const { return entered_; }

 private:
  bool entered_;
};

// ---- Reading the terminal ----------------------------------------------------------------------

enum class Got { kByte, kNothingInTime, kEnd, kFailure };

// One byte from the terminal within `timeout_ms` (-1: as long as it takes). It waits by select,
// so a terminal left non-blocking waits too.
Got ReadByte(unsigned char& byte, int timeout_ms) {
  for (;;) {
    if (!AwaitReady(STDIN_FILENO, false, timeout_ms)) return Got::kNothingInTime;
    const ssize_t n = read(STDIN_FILENO, &byte, 1);
    if (n == 1) return Got::kByte;
    if (n == 0) return Got::kEnd;
    if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) return Got::kFailure;
  }
}

// The next byte of a key: one typed ahead with the lines read before, else one from the terminal.
Got NextKeyByte(unsigned char& byte, int timeout_ms) {
  if (terminal.editor.TakeTypedAhead(byte)) return Got::kByte;
  return ReadByte(byte, timeout_ms);
}

// Reads the rest of the key that starts with `first`: the rest of an escape sequence or of a
// multibyte character. Those bytes arrive together, so a short wait ends a lone Esc. False when
// the terminal cannot be read.
bool ReadRestOfKey(unsigned char first) {
  constexpr int kRestOfKey = 100;  // milliseconds
  unsigned char byte;
  Got got = Got::kByte;
  const auto next = [&] {
    got = NextKeyByte(byte, kRestOfKey);
    return got == Got::kByte;
  };
  if (first == 0x1b) {
    if (next() && byte == 'O') {
      next();
    } else if (got == Got::kByte && byte == '[') {
      while (next() && !(byte >= 0x40 && byte <= 0x7e)) {
      }
    }
  } else if (terminal.gb) {
    // A lead byte takes one more; GB18030 makes it four bytes in all when that one is a digit.
    if (first >= 0x81 && first <= 0xfe && next() && byte >= 0x30 && byte <= 0x39 && next()) next();
  } else if (first >= 0xc0) {
    for (int more = first >= 0xf0 ? 3 : first >= 0xe0 ? 2 : 1; more > 0 && next(); --more) {
    }
  }
  return got != Got::kFailure;
}

// Reads one key. The end of the input ends the wait; the read that follows finds it.
Result ReadKey() {
  unsigned char first;
  const Got got = NextKeyByte(first, -1);
  if (got == Got::kFailure || (got == Got::kByte && !ReadRestOfKey(first))) return Failed(errno);
  return kOk;
}

// Waits until the terminal has input, or a signal came (false).
bool AwaitInputOrSignal() {
  fd_set set;
  FD_ZERO(&set);
  FD_SET(STDIN_FILENO, &set);
  return select(STDIN_FILENO + 1, &set, nullptr, nullptr, nullptr) > 0 || errno != EINTR;
}

// Shows `echo` on the terminal the input comes from. The echo is not the output: what cannot be
// shown is left unshown.
void Echo(const std::string& echo) {
  const char* data = echo.data();
  std::size_t size = echo.size();
  while (size > 0) {
    const ssize_t n = write(terminal.echo_fd, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<std::size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      AwaitReady(terminal.echo_fd, true, -1);
    } else if (n == 0 || errno != EINTR) {
      return;
    }
  }
  terminal.line_shown = true;
}

// The editing keys of the shell's mode; those of the extensions only when they are on.
line_editor::Keys EditingKeys(const termios& shell) {
  const auto key = [&](int index) {
    const cc_t value = shell.c_cc[index];
    return value == _POSIX_VDISABLE ? line_editor::kNoKey : value;
  };
  const bool extended = (shell.c_lflag & IEXTEN) != 0;
  line_editor::Keys keys;
  keys.erase = key(VERASE);
  keys.erase2 = keys.erase == 0x7f ? 0x08 : keys.erase == 0x08 ? 0x7f : line_editor::kNoKey;
  keys.kill = key(VKILL);
  keys.end_of_file = key(VEOF);
  keys.end_of_line = key(VEOL);
  keys.end_of_line2 = extended ? key(VEOL2) : line_editor::kNoKey;
  keys.word_erase = extended ? key(VWERASE) : line_editor::kNoKey;
  keys.literal_next = extended ? key(VLNEXT) : line_editor::kNoKey;
  keys.reprint = extended ? key(VREPRINT) : line_editor::kNoKey;
  keys.echo = (shell.c_lflag & ECHO) != 0;
  keys.echo_newline = (shell.c_lflag & ECHONL) != 0;
  return keys;
}

// Waits until the editor holds a whole line (or the end of the input), editing what is typed.
// Bytes that were queued before the wait began were shown by the kernel's echo, if at all, as
// they came (and keys typed after a pause's key were never shown): they are edited, not echoed.
Result EditLine(void (*show_output)()) {
  Mode& mode = terminal.mode;
  line_editor::Editor& editor = terminal.editor;
  editor.SetKeys(EditingKeys(mode.shell));
  int queued = 0;
  if (ioctl(STDIN_FILENO, FIONREAD, &queued) != 0) queued = 0;
  show_output();
  std::string echo;
  if (editor.LineInProgress() && !terminal.line_shown) editor.Redraw(echo);
  while (!editor.HasLine()) {
    if (mode.continued) {
      mode.continued = 0;
      editor.Redraw(echo);
    }
    Echo(echo);
    echo.clear();
    if (!AwaitInputOrSignal()) continue;  // perhaps continued after a stop
    unsigned char typed[4096];
    const ssize_t n = read(STDIN_FILENO, typed, sizeof typed);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      return Failed(errno);
    }
    if (n == 0) editor.EndOfInput();  // the terminal hung up
    for (ssize_t i = 0; i < n; ++i) {
      const bool shown = queued > 0;
      if (shown) --queued;
      editor.Type(typed[i], shown ? nullptr : &echo);
    }
  }
  Echo(echo);
  return kOk;
}

}  // namespace

Streams OpenStandardStreams() {
  terminal.input_is_terminal = isatty(STDIN_FILENO) == 1;
  terminal.output_is_terminal = isatty(STDOUT_FILENO) == 1;
  Streams streams{terminal.input_is_terminal, terminal.output_is_terminal, false, false};
  terminal.error_is_terminal = isatty(STDERR_FILENO) == 1;
  terminal.gb = IsGbCodeset(LocaleCodeset());
  // Opened now: the error line must not allocate when memory has run out.
  if ((streams.output_is_terminal || terminal.error_is_terminal) && !terminal.gb) {
    terminal.gbk_to_utf8 = iconv_open("UTF-8", "GBK");
  }
  streams.convert_own_texts = streams.output_is_terminal && terminal.gbk_to_utf8 != kNoConversion;
  if (terminal.input_is_terminal) {
    terminal.editor =
        line_editor::Editor(terminal.gb ? line_editor::Charset::kGb : line_editor::Charset::kUtf8);
    // A terminal is opened for reading and writing; one that was not takes its echo by name.
    terminal.echo_fd = STDIN_FILENO;
    if ((fcntl(STDIN_FILENO, F_GETFL) & O_ACCMODE) == O_RDONLY) {
      const char* name = ttyname(STDIN_FILENO);
      terminal.echo_fd = name ? open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC) : -1;
    }
  }
  return streams;
}

// Nothing to put back: the terminal's mode is the shell's again at the end of every wait.
void CloseStandardStreams() {}

Result ReadInput(char* buffer, std::size_t size, std::size_t& count, void (*show_output)()) {
  line_editor::Editor& editor = terminal.editor;
  if (terminal.input_is_terminal && !editor.HasLine()) {
    // The program edits the line when the shell's mode is a line mode; otherwise the bytes are
    // taken as they come, as from any other input.
    ModeScope scope;
    if (scope.entered() && (terminal.mode.shell.c_lflag & ICANON)) {
      const Result edited = EditLine(show_output);
      if (!edited.ok()) return edited;
    }
  }
  if (editor.HasLine()) {
    count = editor.TakeLine(buffer, size);
    return kOk;
  }
  show_output();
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
  if (terminal.output_is_terminal) terminal.line_shown = false;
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

void ReportError(const char* line, std::size_t size) {
  char shown[DisplayRoom(1024)];
  if (terminal.error_is_terminal && terminal.gbk_to_utf8 != kNoConversion &&
      DisplayRoom(size) <= sizeof shown) {
    size = ToDisplay(line, size, shown);
    line = shown;
  }
  ssize_t ignored = write(STDERR_FILENO, line, size);
  (void)ignored;
}

std::size_t ToDisplay(const char* gbk, std::size_t size, char* out) {
  char* in = const_cast<char*>(gbk);
  std::size_t in_left = size;
  char* converted = out;
  std::size_t out_left = DisplayRoom(size);
  if (iconv(terminal.gbk_to_utf8, &in, &in_left, &converted, &out_left) ==
      static_cast<std::size_t>(-1)) {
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
  // The program's mode comes first, so that no key typed once the line is shown is echoed.
  ModeScope scope;
  show_waiting_line();
  return scope.entered() ? ReadKey() : kOk;
}

}  // namespace platform
