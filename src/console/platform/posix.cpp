// POSIX terminals: the input's terminal owned by the program for the run (posix_terminal_mode.h),
// its lines edited by the program itself (line_editor.h), a one-key wait, ANSI clearing, and GBK
// texts shown as UTF-8 where the locale's character set is not a GB one. Never starts a shell.
#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <sys/stat.h>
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
#include "posix_terminal_mode.h"

namespace platform {
namespace {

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

// ---- The system's reasons ----------------------------------------------------------------
//
// A reason joins one of the program's GBK texts on the error line. Under a Chinese locale it is
// the system's Chinese message where it has one (glibc's catalogue), converted to GBK; anywhere
// else, and where it cannot be converted, the system's English one.
struct Reasons {
#if defined(__GLIBC__)
  locale_t chinese = static_cast<locale_t>(0);
#endif
  iconv_t to_gbk = kNoConversion;  // from the Chinese locale's character set, unless a GB one
  char converted[512];
};
Reasons reasons;

void OpenReasons() {
#if defined(__GLIBC__)
  const char* set = std::setlocale(LC_MESSAGES, "");
  const std::string messages = set ? set : "";
  std::setlocale(LC_MESSAGES, "C");
  if (messages.compare(0, 5, "zh_CN") != 0) return;
  // The messages' own locale for their characters too: a C character type beside them would
  // turn every Chinese character into "?".
  reasons.chinese =
      newlocale(LC_MESSAGES_MASK | LC_CTYPE_MASK, messages.c_str(), static_cast<locale_t>(0));
  if (!reasons.chinese) return;
  const std::string codeset = nl_langinfo_l(CODESET, reasons.chinese);
  if (!IsGbCodeset(codeset)) reasons.to_gbk = iconv_open("GBK", codeset.c_str());
  if (!IsGbCodeset(codeset) && reasons.to_gbk == kNoConversion) {
    freelocale(reasons.chinese);
    reasons.chinese = static_cast<locale_t>(0);
  }
#endif
}

Result Failed(int error) {
#if defined(__GLIBC__)
  if (reasons.chinese) {
    char* reason = strerror_l(error, reasons.chinese);
    if (reasons.to_gbk == kNoConversion) return Result{reason};
    std::size_t in_left = std::strlen(reason);
    char* out = reasons.converted;
    std::size_t out_left = sizeof reasons.converted - 1;
    iconv(reasons.to_gbk, nullptr, nullptr, nullptr, nullptr);
    if (iconv(reasons.to_gbk, &reason, &in_left, &out, &out_left) != static_cast<std::size_t>(-1)) {
      *out = '\0';
      return Result{reasons.converted};
    }
  }
#endif
  return Result{std::strerror(error)};
}

// Writes all `size` bytes at `data` to `fd`, waiting where it is non-blocking.
Result WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<std::size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      AwaitReady(fd, true, -1);
    } else if (n == 0 || errno != EINTR) {
      return Failed(n == 0 ? EIO : errno);
    }
  }
  return kOk;
}

// Everything the platform keeps about the standard streams and the terminal.
struct Terminal {
  bool input_is_terminal = false;
  bool output_is_terminal = false;
  bool error_is_terminal = false;
  bool gb = false;  // the terminal speaks a GB character set (keys then are GB sequences)
  // GBK to UTF-8, for the texts shown on terminals that are not GB ones.
  iconv_t gbk_to_utf8 = kNoConversion;
  // The program owns the input's terminal and edits its lines (posix_terminal_mode.h).
  bool owned = false;
  int echo_fd = -1;  // the terminal the input comes from, where the editor's echo goes
  // The output goes to that same terminal, so the editor learns what the output shows.
  bool output_is_echo_terminal = false;
  line_editor::Editor editor{line_editor::Charset::kUtf8};
  // Output held back to go out in one write with what follows it: the clear, what the program
  // wrote before a read or a pause, and the echo of lines edited from keys typed ahead. A paste
  // of many lines thus costs one write a line, not three. Written before any wait and at the end.
  std::string held;
};
Terminal terminal;

// The display form of an own text on a terminal that does not show GBK: UTF-8.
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

// Shows `echo` on the terminal the input comes from, with the output where that is the same
// terminal. The echo is not the output: what cannot be shown is left unshown.
void Echo(const std::string& echo) {
  if (terminal.output_is_echo_terminal) {
    terminal.held += echo;
  } else if (!echo.empty()) {
    WriteAll(terminal.echo_fd, echo.data(), echo.size());
  }
}

// Takes the `size` bytes at `data`, output of the program, to go out with the next write: the
// next output's, or before the next wait at the latest (a read takes at most one read's keys
// between waits, so what is held stays small).
void Hold(const char* data, std::size_t size) {
  if (terminal.output_is_echo_terminal) terminal.editor.Shown(data, size);
  terminal.held.append(data, size);
}

Result WriteHeld() {
  if (terminal.held.empty()) return kOk;
  const Result written = WriteAll(STDOUT_FILENO, terminal.held.data(), terminal.held.size());
  terminal.held.clear();
  return Writing(written);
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

// The terminal's width in columns. A window nobody sized (0 x 0: a serial line, a terminal
// opened from a pipe) is as wide as COLUMNS says, else 80 columns.
int TerminalWidth() {
  winsize size{};
  if (ioctl(terminal.echo_fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  const char* columns = std::getenv("COLUMNS");
  if (columns) {
    char* end = nullptr;
    const long value = std::strtol(columns, &end, 10);
    if (end != columns && *end == '\0' && value > 0 && value <= 0xffff)
      return static_cast<int>(value);
  }
  return 80;
}

// Whether two descriptors are open on the same terminal. The program's controlling terminal has
// a second name, /dev/tty, with a device number of its own: two descriptors whose terminal is the
// controlling one are on one terminal whatever their names.
bool SameTerminal(int x, int y) {
  struct stat a, b;
  if (fstat(x, &a) == 0 && fstat(y, &b) == 0 && a.st_rdev == b.st_rdev) return true;
  const pid_t session = getsid(0);
  return session >= 0 && tcgetsid(x) == session && tcgetsid(y) == session;
}

// The most a read takes from the terminal while a line is edited.
constexpr std::size_t kReadSize = 4096;

// Feeds the editor from the terminal until `done` says the wait is over; `done` takes the echo
// to append to and whether a key cut short at the queue's end is to be taken as it is. Bytes
// are read whenever the program waits, at most `read_size` at a time, so every key reaches the
// editor, in order; a stop and continue or a resize, also one just before the wait, ends the
// wait through the wake descriptor. A terminal that is not the controlling one signals no
// resize: its width is read again before each edit.
template <typename Done>
Result Serve(std::size_t read_size, Done done) {
  // The rest of a key (an escape sequence, a character) comes at once; a short wait tells a
  // lone Esc.
  constexpr int kRestOfKey = 100;      // milliseconds
  constexpr int kBackgroundLook = 50;  // milliseconds
  line_editor::Editor& editor = terminal.editor;
  const int wake = terminal_mode::WakeDescriptor();
  std::string echo;
  bool complete = false;
  for (;;) {
    echo.clear();
    if (!terminal_mode::Controlling()) editor.SetWidth(TerminalWidth(), echo);
    const bool finished = done(echo, complete);
    Echo(echo);
    if (finished) return kOk;
    const Result written = WriteHeld();
    if (!written.ok()) return written;
    // In the background (continued there with bg) the terminal is the shell's, and a read would
    // stop the program: it waits on the signals alone, looking now and then, until the shell
    // brings it back, which a shell does without a continue for a job that runs.
    const bool background = !terminal_mode::InForeground();
    const bool cut_short = editor.KeyCutShort();
    fd_set set;
    FD_ZERO(&set);
    if (!background) FD_SET(STDIN_FILENO, &set);
    FD_SET(wake, &set);
    timeval timeout{0, (background ? kBackgroundLook : kRestOfKey) * 1000};
    const int ready = select(std::max(STDIN_FILENO, wake) + 1, &set, nullptr, nullptr,
                             background || cut_short ? &timeout : nullptr);
    if (background && terminal_mode::InForeground()) terminal_mode::BackInForeground();
    complete = ready == 0 && cut_short && !background;
    if (ready <= 0) continue;  // the time ran out, or a signal came
    if (FD_ISSET(wake, &set)) {
      const terminal_mode::Events events = terminal_mode::TakeEvents();
      echo.clear();
      if (events.input_dropped) editor.Stopped();
      if (events.continued) {
        // No resize reaches a stopped program: the width is read again, and the row drawn whole
        // where the cursor is now (below what the shell wrote), not from where the line was.
        std::string drawn_below;
        editor.SetWidth(TerminalWidth(), drawn_below);
        editor.DrawRowAfterStop(echo);
      } else if (events.resized) {
        editor.SetWidth(TerminalWidth(), echo);
      }
      // Drawn only in the foreground (as it is now); once back there the row is drawn again.
      if (terminal_mode::InForeground()) Echo(echo);
    }
    if (!FD_ISSET(STDIN_FILENO, &set)) continue;
    char typed[kReadSize];
    const ssize_t n = read(STDIN_FILENO, typed, std::min(read_size, kReadSize));
    if (n > 0) {
      editor.Queue(typed, static_cast<std::size_t>(n));
    } else if (n == 0 || (errno == EIO && terminal_mode::InForeground())) {
      // The terminal hung up: a read in the foreground gives EIO from the moment the other side
      // is closed until the kernel has finished hanging the terminal up, and 0 after. (In the
      // background EIO is a read refused, SIGTTIN being ignored: a read error.)
      editor.EndOfInput();
    } else if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
      return Failed(errno);
    }
  }
}

}  // namespace

Streams OpenStandardStreams() {
  terminal.input_is_terminal = isatty(STDIN_FILENO) == 1;
  terminal.output_is_terminal = isatty(STDOUT_FILENO) == 1;
  Streams streams{terminal.input_is_terminal, terminal.output_is_terminal, nullptr};
  terminal.error_is_terminal = isatty(STDERR_FILENO) == 1;
  terminal.gb = IsGbCodeset(LocaleCodeset());
  OpenReasons();
  // Opened now: the error line must not allocate when memory has run out.
  if ((streams.output_is_terminal || terminal.error_is_terminal) && !terminal.gb) {
    terminal.gbk_to_utf8 = iconv_open("UTF-8", "GBK");
  }
  if (streams.output_is_terminal && terminal.gbk_to_utf8 != kNoConversion)
    streams.to_display = ToDisplay;
  if (!terminal.input_is_terminal) return streams;
  // A terminal is opened for reading and writing; one that was not takes its echo by name.
  terminal.echo_fd = STDIN_FILENO;
  if ((fcntl(STDIN_FILENO, F_GETFL) & O_ACCMODE) == O_RDONLY) {
    const char* name = ttyname(STDIN_FILENO);
    terminal.echo_fd = name ? open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC) : -1;
  }
  if (terminal.echo_fd < 0 || !terminal_mode::Take(STDIN_FILENO, terminal.echo_fd)) {
    return streams;
  }
  terminal.owned = true;
  terminal.output_is_echo_terminal =
      terminal.output_is_terminal && SameTerminal(STDOUT_FILENO, terminal.echo_fd);
  terminal.editor =
      line_editor::Editor(terminal.gb ? line_editor::Charset::kGb : line_editor::Charset::kUtf8);
  terminal.editor.SetKeys(EditingKeys(terminal_mode::ShellMode()));
  std::string unused;
  terminal.editor.SetWidth(TerminalWidth(), unused);
  return streams;
}

void CloseStandardStreams() {
  WriteHeld();
  if (terminal.owned) terminal_mode::GiveBack();
}

Result ReadInput(const char* shown, std::size_t shown_size, char* buffer, std::size_t size,
                 std::size_t& count) {
  line_editor::Editor& editor = terminal.editor;
  if (terminal.owned) {
    // The prompt first: keys typed ahead are echoed after it, in the same write.
    Hold(shown, shown_size);
    if (!editor.HasLine()) {
      const Result edited = Serve(
          kReadSize, [&](std::string& echo, bool complete) { return editor.Edit(echo, complete); });
      if (!edited.ok()) return edited;
    }
    count = editor.TakeLine(buffer, size);
    return kOk;
  }
  const Result written = Writing(WriteOutput(shown, shown_size));
  if (!written.ok()) return written;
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
  if (terminal.output_is_echo_terminal) terminal.editor.Shown(data, size);
  if (terminal.held.empty()) return WriteAll(STDOUT_FILENO, data, size);
  terminal.held.append(data, size);
  return WriteHeld();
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

Result ClearTerminal() {
  if (terminal.output_is_echo_terminal) terminal.editor.ShownCleared();
  terminal.held += "\x1b[H\x1b[2J\x1b[3J";
  return kOk;
}

Result PauseTerminal(const char* waiting_line, std::size_t size) {
  Hold(waiting_line, size);
  if (terminal.owned) {
    // A byte at a time: what follows the key stays in the terminal for whoever reads next (the
    // shell, after the farewell). A pause needs one key, whose bytes come together.
    const Result waited = Serve(
        1, [](std::string&, bool complete) { return terminal.editor.TakeKeyPress(complete); });
    if (!waited.ok()) return waited;
  }
  return Writing(WriteOutput("\n", 1));
}

}  // namespace platform
