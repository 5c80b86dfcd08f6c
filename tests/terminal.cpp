#include "terminal.h"

#include <fcntl.h>
#include <poll.h>
#if defined(__APPLE__)
#include <util.h>
#else
#include <pty.h>
#endif
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "compare.h"
#include "expected.h"
#include "session.h"

namespace {

[[noreturn]] void Exec(const TerminalStart& start) {
  signal(SIGPIPE, SIG_DFL);  // the test itself ignores it
  for (int signal_number : start.ignored_signals)
    signal(signal_number, SIG_IGN);
  std::vector<char*> argv;
  for (const std::string& arg : start.argv)
    argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  _exit(127);
}

// SIGUSR1 to the shell-like parent: it takes the terminal back from the running job, as a shell
// does for a job it puts in the background.
void TakeTheTerminal(int) {
  tcsetpgrp(STDIN_FILENO, getpgrp());
}

// The job the shell-like parent runs, for its signal handlers.
pid_t job = -1;

// SIGUSR2 to the shell-like parent: it brings the job, running in the background, to the
// foreground, as `fg` does.
void GiveTheTerminal(int) {
  tcsetpgrp(STDIN_FILENO, job);
  kill(-job, SIGCONT);
}

// The part of a shell that runs one job in the foreground: it hands the terminal to the job,
// takes it back when the job stops, says so, and on the next line typed continues the job in
// the foreground; a line "bg" instead continues it in the background, and a line "kill" ends it
// where it is, as `kill %1` does (SIGTERM, then SIGCONT so that a stopped job takes it).
[[noreturn]] void RunAsJob(const TerminalStart& start, const termios& shell_mode) {
  job = fork();
  if (job == 0) {
    setpgid(0, 0);
    signal(SIGTTOU, SIG_IGN);
    tcsetpgrp(STDIN_FILENO, getpid());
    signal(SIGTTOU, SIG_DFL);
    Exec(start);
  }
  setpgid(job, job);
  signal(SIGTTOU, SIG_IGN);
  signal(SIGUSR1, TakeTheTerminal);
  signal(SIGUSR2, GiveTheTerminal);
  for (;;) {
    int status = 0;
    if (waitpid(job, &status, WUNTRACED) < 0) {
      if (errno == EINTR) continue;
      _exit(126);
    }
    if (!WIFSTOPPED(status))
      _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    tcsetpgrp(STDIN_FILENO, getpgrp());
    if (start.stop_sets_shell_mode) tcsetattr(STDIN_FILENO, TCSANOW, &shell_mode);
    const char kStopped[] = "[stopped]\n";
    if (write(STDOUT_FILENO, kStopped, sizeof kStopped - 1) < 0) _exit(126);
    std::string line;
    char c = 0;
    while (read(STDIN_FILENO, &c, 1) == 1 && c != '\n')
      line += c;
    if (line == "kill") {
      kill(-job, SIGTERM);
    } else if (line != "bg") {
      tcsetpgrp(STDIN_FILENO, job);
    }
    kill(-job, SIGCONT);
  }
}

void Redirect(const std::string& path, int flags, int fd) {
  if (path.empty()) return;
  const int file = open(path.c_str(), flags, 0600);
  if (file < 0) _exit(125);
  dup2(file, fd);
  close(file);
}

}  // namespace

Terminal::Terminal(const TerminalStart& start) {
  winsize size{};
  size.ws_row = start.rows;
  size.ws_col = start.columns;
  // Every new terminal starts in the same mode: a spare one tells which.
  int spare_master = -1, spare_slave = -1;
  if (openpty(&spare_master, &spare_slave, nullptr, nullptr, &size) == 0) {
    tcgetattr(spare_slave, &shell_mode_);
    close(spare_slave);
    close(spare_master);
  }
  if (start.shell_mode) start.shell_mode(shell_mode_);
  controlling_ = start.controlling_terminal;
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ == 0) {
    if (start.shell_mode) tcsetattr(STDIN_FILENO, TCSANOW, &shell_mode_);
    // A terminal that understands every request the programs make, whatever the test's own.
    setenv("TERM", "xterm", 1);
    for (const std::string& variable : start.environment) {
      if (variable.find('=') == std::string::npos) {
        unsetenv(variable.c_str());
      } else {
        putenv(const_cast<char*>(variable.c_str()));
      }
    }
    if (!start.directory.empty() && chdir(start.directory.c_str()) != 0) _exit(125);
    // No core file from a SIGQUIT.
    rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    Redirect(start.input_file, O_RDONLY, STDIN_FILENO);
    Redirect(start.output_file, O_WRONLY | O_CREAT | O_TRUNC, STDOUT_FILENO);
    if (start.nonblocking) fcntl(STDIN_FILENO, F_SETFL, fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
    if (!start.controlling_terminal) {
      // Giving the terminal up hangs up its foreground group, which is this process yet.
      signal(SIGHUP, SIG_IGN);
      ioctl(STDIN_FILENO, TIOCNOTTY);
      signal(SIGHUP, SIG_DFL);
    }
    if (start.as_job) RunAsJob(start, shell_mode_);
    Exec(start);
  }
}

TerminalStart StartIn(const std::string& path, const std::string& locale) {
  TerminalStart start;
  start.argv = {path};
  start.environment = {"LC_ALL=" + locale};
  return start;
}

Terminal::~Terminal() {
  if (pid_ > 0 && !waited_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  close(master_);
}

void Terminal::Type(const std::string& keys) {
  ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
}

std::string Terminal::TypeInPieces(const std::string& keys, size_t piece) {
  std::string shown;
  // Non-blocking meanwhile: a piece the terminal has no room for must not stop the reading.
  const int flags = fcntl(master_, F_GETFL);
  fcntl(master_, F_SETFL, flags | O_NONBLOCK);
  for (size_t written = 0; written < keys.size();) {
    pollfd fds[2] = {{master_, POLLIN, 0}, {master_, POLLOUT, 0}};
    if (poll(fds, 2, 10000) <= 0) break;
    char buffer[65536];
    if (fds[0].revents & POLLIN) {
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n > 0) shown.append(buffer, n);
    }
    if (fds[1].revents & POLLOUT) {
      const ssize_t n =
          write(master_, keys.data() + written, std::min(piece, keys.size() - written));
      if (n > 0) written += n;
    }
  }
  fcntl(master_, F_SETFL, flags);
  return shown;
}

void Terminal::Answer(const std::string& keys, const std::string& shown) {
  Type(keys);
  const std::string expected = OnTerminal(keys) + shown;
  EXPECT_TEXT(Next(expected), expected);
}

termios Terminal::Mode() const {
  termios mode{};
  tcgetattr(master_, &mode);
  return mode;
}

void Terminal::Signal(int signal_number) {
  if (!controlling_) {
    kill(pid_, signal_number);
    return;
  }
  // The terminal's foreground process group: the program, also when it runs as a job.
  const pid_t group = tcgetpgrp(master_);
  ASSERT_GT(group, 0);
  kill(-group, signal_number);
}

void Terminal::Resize(unsigned short rows, unsigned short columns) {
  winsize size{};
  size.ws_row = rows;
  size.ws_col = columns;
  // The kernel sends SIGWINCH to the foreground process group.
  ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &size), 0);
}

void Terminal::SignalStarter(int signal_number) {
  kill(pid_, signal_number);
}

int Terminal::Wait(int ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  int status = 0;
  while (waitpid(pid_, &status, ms < 0 ? 0 : WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) return kStillRunning;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  waited_ = true;
  return status;
}

std::string Terminal::Read(size_t size, int ms) {
  std::string got;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (got.size() < size) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd fd{master_, POLLIN, 0};
    if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[4096];
    ssize_t n = read(master_, buffer, std::min(sizeof buffer, size - got.size()));
    if (n <= 0) {
      // The terminal hung up: nothing more can come, but the caller asked to wait this long.
      std::this_thread::sleep_until(deadline);
      break;
    }
    got.append(buffer, n);
  }
  return got;
}

std::string Terminal::Until(const std::string& end, int ms) {
  std::string got;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (got.size() < end.size() || got.compare(got.size() - end.size(), end.size(), end) != 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd fd{master_, POLLIN, 0};
    if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) <= 0) break;
    // A byte at a time, so that nothing after `end` is taken from the next reader.
    char byte;
    if (read(master_, &byte, 1) != 1) break;
    got += byte;
  }
  return got;
}

std::string GbkToUtf8(const std::string& gbk) {
  iconv_t to_utf8 = iconv_open("UTF-8", "GBK");
  std::string utf8(gbk.size() * 2 + 1, '\0');
  char* in = const_cast<char*>(gbk.data());
  char* out = utf8.data();
  size_t in_left = gbk.size(), out_left = utf8.size();
  iconv(to_utf8, &in, &in_left, &out, &out_left);
  iconv_close(to_utf8);
  utf8.resize(utf8.size() - out_left);
  return utf8;
}

std::string OnTerminal(const std::string& text) {
  return WithCrLf(text);
}

std::string Cleared(const std::string& text) {
  std::string shown;
  for (char c : text)
    shown += c == '\f' ? kClear : std::string(1, c);
  return OnTerminal(shown);
}

std::string ShownOn(bool gb_terminal, const std::string& gbk) {
  return Cleared(gb_terminal ? gbk : GbkToUtf8(gbk));
}

bool SameMode(const termios& x, const termios& y) {
  return x.c_iflag == y.c_iflag && x.c_oflag == y.c_oflag && x.c_cflag == y.c_cflag &&
         x.c_lflag == y.c_lflag && std::equal(std::begin(x.c_cc), std::end(x.c_cc), y.c_cc);
}

std::string UntilKey(bool gb_terminal, const std::string& gbk) {
  return ShownOn(gb_terminal, gbk.substr(0, gbk.size() - 1));
}

bool InKeyMode(const termios& mode) {
  return (mode.c_lflag & (ICANON | ECHO)) == 0;
}

bool AwaitKeyMode(const Terminal& terminal, bool key_mode) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (InKeyMode(terminal.Mode()) != key_mode) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

std::string TempPathFor(const std::string& name) {
  // Removed when the test program ends.
  static std::vector<std::string> paths;
  static const bool removed_at_exit = std::atexit([] {
                                        for (const std::string& path : paths)
                                          std::remove(path.c_str());
                                      }) == 0;
  (void)removed_at_exit;
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string file = "linden_" + std::to_string(getpid()) + "_" + test->test_suite_name() + "_" +
                     test->name() + "_" + name;
  std::replace(file.begin(), file.end(), '/', '_');
  paths.push_back(::testing::TempDir() + file);
  std::remove(paths.back().c_str());
  return paths.back();
}

bool ExitedWith(int status, int code) {
  return WIFEXITED(status) && WEXITSTATUS(status) == code;
}

void ExpectEndedBy(Terminal& terminal, int signal_number) {
  const int status = terminal.Wait(5000);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << "status " << status;
}

std::string DrawnAgain(const std::string& row) {
  return kPastesOn + "\r\x1b[J" + row;
}

std::string LastScreen(const std::string& shown) {
  const std::size_t at = shown.rfind(kClear);
  return at == std::string::npos ? shown : shown.substr(at);
}

std::string EchoBefore(Terminal& terminal, const std::string& screen) {
  const std::string shown = terminal.Until(screen);
  if (shown.size() < screen.size()) {
    ADD_FAILURE() << "waited in vain for the screen; shown " << ::testing::PrintToString(shown);
    return shown;
  }
  EXPECT_TEXT(shown.substr(shown.size() - screen.size()), screen);
  return shown.substr(0, shown.size() - screen.size());
}

std::string WithoutPasteRequests(std::string bytes) {
  for (const std::string& request : {kPastesOn, kPastesOff}) {
    for (std::size_t at; (at = bytes.find(request)) != std::string::npos;)
      bytes.erase(at, request.size());
  }
  return bytes;
}

void EndAtTheFarewell(Terminal& terminal, const std::string& before, bool gb_terminal) {
  const std::string farewell = before + UntilKey(gb_terminal, expect::Farewell());
  ASSERT_TEXT(terminal.Next(farewell), farewell);
  terminal.Type("x");
  EXPECT_TEXT(terminal.Next("\r\n" + kPastesOff), "\r\n" + kPastesOff);
  const int status = terminal.Wait(5000);
  EXPECT_TRUE(ExitedWith(status, 0)) << "status " << status;
  EXPECT_TRUE(SameMode(terminal.Mode(), terminal.ShellMode()));
}

void LeaveFromAPause(Terminal& terminal) {
  terminal.Type("x");
  const std::string menu = "\r\n" + kClear + ShownOn(false, expect::kLiteMenu);
  ASSERT_TEXT(terminal.Next(menu), menu);
  terminal.Type("0\n");
  EndAtTheFarewell(terminal, OnTerminal("0\n"));
}
