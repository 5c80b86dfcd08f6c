// A program started on the slave side of a new pseudo-terminal and typed at as a person would.
#pragma once

#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <string>
#include <vector>

// How the program is started.
struct TerminalStart {
  std::vector<std::string> argv;  // the program and its arguments
  // NAME=VALUE, set on top of the test's own (where TERM is xterm); a bare NAME is unset.
  std::vector<std::string> environment;
  std::string directory;             // where it starts; empty for the test's own
  std::vector<int> ignored_signals;  // started with these ignored, as by nohup
  // Started the way a shell starts a job: by a parent in the same session, in a process group
  // of its own that is the terminal's foreground group, so that Ctrl-Z really stops it. The
  // parent continues it in the foreground after each stop once a line is typed ("bg": in the
  // background); SIGUSR2 to the parent brings the job, running in the background, to the
  // foreground as `fg` does.
  bool as_job = false;
  // For a job: at each stop the parent puts the shell's mode back itself, as bash does.
  bool stop_sets_shell_mode = false;
  std::string input_file;   // when set, the standard input instead of the terminal
  std::string output_file;  // when set, the standard output instead of the terminal
  bool nonblocking =
      false;  // the terminal left non-blocking (O_NONBLOCK), as by an earlier program
  // Started without a controlling terminal, as by setsid: the terminal is its input and output
  // all the same, but no job control reaches it through the terminal.
  bool controlling_terminal = true;
  unsigned short rows = 25, columns = 80;
  // Changes the shell's mode the program starts in: a new terminal's mode otherwise.
  std::function<void(termios&)> shell_mode;
};

// The program at `path` on its own, in the locale `locale` (LC_ALL).
TerminalStart StartIn(const std::string& path, const std::string& locale);

class Terminal {
 public:
  explicit Terminal(const TerminalStart& start);
  Terminal(const std::string& path, const std::string& locale) : Terminal(StartIn(path, locale)) {}
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  void Type(const std::string& keys);

  // Types `keys` in pieces of `piece` bytes, as a terminal pastes, reading what the terminal
  // shows meanwhile (so that neither side waits on the other); returns what was shown.
  std::string TypeInPieces(const std::string& keys, size_t piece);

  // What the terminal shows next, read until as many bytes as `expected` holds have come (or
  // five seconds have passed), for comparison with `expected`.
  std::string Next(const std::string& expected) { return Read(expected.size(), 5000); }

  // Whatever the program writes within `ms` milliseconds.
  std::string During(int ms) { return Read(SIZE_MAX, ms); }

  // What the terminal shows next, read until `size` bytes have come or `ms` milliseconds passed.
  std::string Read(size_t size, int ms);

  // What the terminal shows next, read until it ends with `end` or `ms` milliseconds passed.
  std::string Until(const std::string& end, int ms = 10000);

  // Types `keys` and checks that the terminal shows their echo and then `shown`.
  void Answer(const std::string& keys, const std::string& shown);

  termios Mode() const;

  // The mode the shell started the program in, which it must find again whenever the program
  // does not wait at the terminal, and when it has ended.
  const termios& ShellMode() const { return shell_mode_; }

  // Sends `signal_number` to the program (the terminal's foreground process group).
  void Signal(int signal_number);

  // Changes the window's size, as a terminal emulator does when its window is resized.
  void Resize(unsigned short rows, unsigned short columns);

  // The terminal's foreground process group: the program's, or the parent's while a job runs in
  // the background. The program's is the id of its process.
  pid_t ForegroundGroup() const { return tcgetpgrp(master_); }

  // Sends `signal_number` to the process the terminal was opened for: the program, or for a job
  // the shell-like parent.
  void SignalStarter(int signal_number);

  // Waits for the program (or, for a job, its parent) to end, for at most `ms` milliseconds
  // (-1: as long as it takes); the raw wait status, or kStillRunning.
  int Wait(int ms = -1);

 private:
  int master_ = -1;
  pid_t pid_ = -1;
  termios shell_mode_{};
  bool waited_ = false;
  bool controlling_ = true;
};

// What the programs write to a terminal besides their texts: the clear, and the requests that
// turn bracketed pastes on (as they take the terminal) and off (as they give it back).
inline const std::string kClear = "\x1b[H\x1b[2J\x1b[3J";
inline const std::string kPastesOn = "\x1b[?2004h";
inline const std::string kPastesOff = "\x1b[?2004l";

// A locale no system has, which declares GB18030 by its name: the terminal then is a GB one.
inline const std::string kUninstalledGbLocale = "xx_XX.GB18030";

// The program's GBK text in UTF-8, as a UTF-8 terminal shows it.
std::string GbkToUtf8(const std::string& gbk);

// A terminal's output processing turns each line end into CR LF.
std::string OnTerminal(const std::string& text);

// Text as a terminal shows it: each clear (a form feed in the expected screens) is the escape
// sequence, and line ends are CR LF.
std::string Cleared(const std::string& text);

// One of the expected screens (GBK, with a form feed for each clear) as a terminal shows it:
// unconverted on a GB terminal, as UTF-8 on any other.
std::string ShownOn(bool gb_terminal, const std::string& gbk);

// A screen that ends with the waiting line (and its line end), as shown while the key is
// awaited: the line end comes only after the key.
std::string UntilKey(bool gb_terminal, const std::string& gbk);

bool SameMode(const termios& x, const termios& y);

// The mode of the pause and of the program's line editing: keys one at a time, no kernel echo.
bool InKeyMode(const termios& mode);

// Waits up to five seconds for the terminal to be in the key mode, or out of it; true when it is.
bool AwaitKeyMode(const Terminal& terminal, bool key_mode = true);

// The raw wait status `status` is that of a run that exited with `code`.
bool ExitedWith(int status, int code);

// A path in the temporary directory of the running test's own, named after the test, `name`
// and the process, so that runs side by side never share one; no file there yet, and none left
// there when the test program ends.
std::string TempPathFor(const std::string& name);

// Waits up to five seconds for the run to end, and checks that `signal_number` ended it.
void ExpectEndedBy(Terminal& terminal, int signal_number);

// What a continue after a stop draws: bracketed pastes back on, then the cursor's row again from
// its start, cleared to the screen's end: `row`, its prompt's part and the line typed so far.
std::string DrawnAgain(const std::string& row);

// The screen the terminal shows last: what follows the last clear in `shown`.
std::string LastScreen(const std::string& shown);

// Reads what the terminal shows until it ends with `screen`, checks that it does, and returns
// what came before it (the echo of what was typed).
std::string EchoBefore(Terminal& terminal, const std::string& screen);

// `bytes` without the requests about pastes, which draw nothing.
std::string WithoutPasteRequests(std::string bytes);

// The end of a run: the terminal shows `before`, then the farewell up to its waiting line (as a
// GB terminal or a UTF-8 one shows it); a key ends that pause, the line end and the request that
// turns bracketed pastes off follow, the run ends with status 0 and the shell's mode is back.
void EndAtTheFarewell(Terminal& terminal, const std::string& before, bool gb_terminal = false);

// From a pause of the lite edition on a UTF-8 terminal: a key ends it and the menu follows; 0
// there, and the run ends as EndAtTheFarewell checks.
void LeaveFromAPause(Terminal& terminal);
