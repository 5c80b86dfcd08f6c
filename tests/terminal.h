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
  std::vector<std::string> argv;         // the program and its arguments
  std::vector<std::string> environment;  // NAME=VALUE, set on top of the test's own
  std::string directory;                 // where it starts; empty for the test's own
  std::vector<int> ignored_signals;      // started with these ignored, as by nohup
  // Started the way a shell starts a job: by a parent in the same session, in a process group
  // of its own that is the terminal's foreground group, so that Ctrl-Z really stops it. The
  // parent continues it in the foreground after each stop once a line is typed.
  bool as_job = false;
  std::string input_file;   // when set, the standard input instead of the terminal
  std::string output_file;  // when set, the standard output instead of the terminal
  bool nonblocking =
      false;  // the terminal left non-blocking (O_NONBLOCK), as by an earlier program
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

  // What the terminal shows next, read until as many bytes as `expected` holds have come (or
  // five seconds have passed), for comparison with `expected`.
  std::string Next(const std::string& expected) { return Read(expected.size(), 5000); }

  // Whatever the program writes within `ms` milliseconds.
  std::string During(int ms) { return Read(SIZE_MAX, ms); }

  // What the terminal shows next, read until `size` bytes have come or `ms` milliseconds passed.
  std::string Read(size_t size, int ms);

  // Types `keys` and checks that the terminal shows their echo and then `shown`.
  void Answer(const std::string& keys, const std::string& shown);

  termios Mode() const;

  // The mode the shell started the program in, which it must find again whenever the program
  // does not wait at the terminal, and when it has ended.
  const termios& ShellMode() const { return shell_mode_; }

  // Sends `signal_number` to the program.
  void Signal(int signal_number);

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
};

// The program's GBK text in UTF-8, as a UTF-8 terminal shows it.
std::string GbkToUtf8(const std::string& gbk);

// A terminal's output processing turns each line end into CR LF.
std::string OnTerminal(const std::string& text);

bool SameMode(const termios& x, const termios& y);
