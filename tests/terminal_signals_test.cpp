// The POSIX terminal's edges at a pseudo-terminal: what the program does in the background,
// the shell's switched-off keys, which terminal gives the width and takes the echo, the wake-ups
// of the wait, stops no handler saw, ending signals beside a continue, a stack overflow, and
// keys typed before the first screen.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>
#if defined(__APPLE__)
#include <util.h>
#else
#include <pty.h>
#endif

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "compare.h"
#include "expected.h"
#include "screen_model.h"
#include "session.h"
#include "terminal.h"

namespace {

using namespace expect;

const std::string kUtf8LiteMenu = ShownOn(false, kLiteMenu);
const std::string kUtf8EmptyList = UntilKey(false, kEmptyListPause);
const std::string kUtf8NamePrompt = ShownOn(false, kAddNamePrompt);

TerminalStart Lite() {
  return StartIn(ProgramPath(Program::Lite), "C.UTF-8");
}

TerminalStart LiteAsJob() {
  TerminalStart start = Lite();
  start.as_job = true;
  return start;
}

// From the lite menu's prompt: the list and its pause, the menu, the farewell and its key; status
// 0 and the shell's mode.
void ListAndLeave(Terminal& terminal) {
  terminal.Answer("2\n", kUtf8EmptyList);
  LeaveFromAPause(terminal);
}

// A job of the lite edition with "2" typed at its menu, stopped with Ctrl-Z and continued in the
// background; returns its process group.
pid_t ContinuedInTheBackground(Terminal& terminal) {
  EXPECT_TEXT(terminal.Next(kPastesOn + kUtf8LiteMenu), kPastesOn + kUtf8LiteMenu);
  const pid_t job = terminal.ForegroundGroup();
  terminal.Type("2");
  EXPECT_TEXT(terminal.Next("2"), "2");
  terminal.Type("\x1a");
  EXPECT_TEXT(terminal.Next(kPastesOff + "[stopped]\r\n"), kPastesOff + "[stopped]\r\n");
  terminal.Type("bg\n");
  EXPECT_TEXT(terminal.Next("bg\r\n"), "bg\r\n");
  return job;
}

// ---- In the background -----------------------------------------------------------------------

// A resize there (the signal sent to the job, as the window's own goes to the shell) draws
// nothing over the shell's screen; brought back with fg, the row is drawn once, and the line
// typed so far answers the menu.
TEST(BackgroundTest, ResizeDrawsNothing) {
  Terminal terminal(LiteAsJob());
  const pid_t job = ContinuedInTheBackground(terminal);
  terminal.Resize(25, 40);
  kill(-job, SIGWINCH);
  EXPECT_TEXT(terminal.During(300), "") << "drawn in the background";
  terminal.SignalStarter(SIGUSR2);
  EXPECT_TEXT(terminal.Next(DrawnAgain("2")), DrawnAgain("2"));
  EXPECT_TEXT(terminal.During(300), "") << "drawn more than once";
  terminal.Type("\n");
  ASSERT_TEXT(terminal.Next("\r\n" + kUtf8EmptyList), "\r\n" + kUtf8EmptyList);
}

// A line typed there for the shell does not make the job read, so the job is not stopped for
// reading (SIGTTIN): it runs on until it is ended.
TEST(BackgroundTest, LineTypedForTheShellIsNotRead) {
  Terminal terminal(LiteAsJob());
  const pid_t job = ContinuedInTheBackground(terminal);
  terminal.Type("x\n");
  EXPECT_TEXT(terminal.During(500), "x\r\n") << "the job read the terminal";
  kill(-job, SIGTERM);
  const int status = terminal.Wait(5000);
  EXPECT_TRUE(ExitedWith(status, 128 + SIGTERM)) << "status " << status;
  EXPECT_TRUE(SameMode(terminal.Mode(), terminal.ShellMode()));
}

// ---- Keys the shell's mode switched off ------------------------------------------------------

// A key the shell's mode switched off does nothing: typed in a name, it neither ends the line
// nor erases, and the name is stored without it.
struct OffKeyCase {
  std::string label;
  std::function<void(termios&)> shell_mode;
  std::string key;
};
void PrintTo(const OffKeyCase& c, std::ostream* os) {
  *os << c.label;
}

class OffKeyTest : public ::testing::TestWithParam<OffKeyCase> {};

TEST_P(OffKeyTest, DoesNothing) {
  const OffKeyCase& c = GetParam();
  TerminalStart start = Lite();
  start.shell_mode = c.shell_mode;
  Terminal terminal(start);
  ASSERT_TEXT(terminal.Next(kPastesOn + kUtf8LiteMenu), kPastesOn + kUtf8LiteMenu);
  terminal.Answer("1\n", kUtf8NamePrompt);
  terminal.Type("ab" + c.key + "c 1 30 1 x\n");
  const std::string added =
      OnTerminal("abc 1 30 1 x\n") + ShownOn(false, kQuestionsAfterTheName + AddedScreen("abc"));
  EXPECT_TEXT(terminal.Next(added), added);
}

INSTANTIATE_TEST_SUITE_P(
    Table, OffKeyTest,
    ::testing::Values(
        // `stty eol undef`: the disabled value, NUL, is what Ctrl-Space types.
        OffKeyCase{"EndOfLineUndefined", [](termios& mode) { mode.c_cc[VEOL] = _POSIX_VDISABLE; },
                   std::string(1, '\0')},
        OffKeyCase{"SecondEndOfLineUndefined",
                   [](termios& mode) { mode.c_cc[VEOL2] = _POSIX_VDISABLE; }, std::string(1, '\0')},
        OffKeyCase{"WordEraseUndefined",
                   [](termios& mode) { mode.c_cc[VWERASE] = _POSIX_VDISABLE; },
                   std::string(1, '\0')},
        // `stty -iexten`: the word-erase key is one of the extensions.
        OffKeyCase{"WordEraseWithoutExtensions", [](termios& mode) { mode.c_lflag &= ~IEXTEN; },
                   "\x17"}),
    [](const auto& info) { return info.param.label; });

// ---- The input terminal's width --------------------------------------------------------------

// Types `keys` one at a time, each once the echo of the one before has begun, so that each is
// drawn on its own; returns what the terminal showed.
std::string TypeKeyByKey(Terminal& terminal, const std::vector<std::string>& keys) {
  std::string shown;
  for (const std::string& key : keys) {
    terminal.Type(key);
    shown += terminal.Read(1, 5000);
    shown += terminal.During(20);
  }
  return shown;
}

// A name longer than the terminal's 20 columns typed key by key at the name prompt, then erased
// back into the first row: the rows break at the terminal's width, from the start (no resize
// came), and the erase goes back up a row. With the output redirected (`linden-lite > file`
// typed at the terminal) the width is still the input terminal's.
TEST(InputWidthTest, LineTypedKeyByKeyWrapsAtTheTerminalsWidth) {
  for (bool output_to_a_file : {false, true}) {
    SCOPED_TRACE(output_to_a_file ? "output to a file" : "output on the terminal");
    const std::string path = TempPathFor("output");
    TerminalStart start = Lite();
    start.columns = 20;
    if (output_to_a_file) start.output_file = path;
    Terminal terminal(start);
    const std::string menu = kPastesOn + (output_to_a_file ? "" : kUtf8LiteMenu);
    ASSERT_TEXT(terminal.Next(menu), menu);
    const std::string prompt = OnTerminal("1\n") + (output_to_a_file ? "" : kUtf8NamePrompt);
    terminal.Type("1\n");
    ASSERT_TEXT(terminal.Next(prompt), prompt);
    std::vector<std::string> keys;
    for (char letter = 'a'; letter < 'a' + 25; ++letter)
      keys.push_back(std::string(1, letter));
    const std::string typed = TypeKeyByKey(terminal, keys);
    const std::string erased = TypeKeyByKey(terminal, std::vector<std::string>(8, "\x7f"));
    screen_model::Screen screen(line_editor::Charset::kUtf8, 20);
    screen.Draw(prompt);
    const int first = screen.row();
    screen.Draw(typed);
    EXPECT_TEXT(RowsText(screen, first), "abcdefghijklmnopqrst\nuvwxy\n");
    screen.Draw(erased);
    EXPECT_TEXT(RowsText(screen, first), "abcdefghijklmnopq\n");
    EXPECT_EQ(screen.row(), first);
    EXPECT_EQ(screen.column(), 17);
  }
}

// ---- Which terminal takes the echo -----------------------------------------------------------

// What the terminal whose master is `master` shows next, read until `size` bytes have come or
// five seconds have passed.
std::string ReadFrom(int master, std::size_t size) {
  std::string got;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (got.size() < size) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd fd{master, POLLIN, 0};
    if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[4096];
    const ssize_t n = read(master, buffer, std::min(sizeof buffer, size - got.size()));
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  return got;
}

// The input on one terminal and the output on another: each line typed is echoed on the
// input's terminal only, and the screens reach the output's terminal at once, with no echo
// among them.
TEST(EchoTerminalTest, InputAndOutputOnTwoTerminals) {
  int output_master = -1, output_slave = -1;
  winsize size{25, 80, 0, 0};
  ASSERT_EQ(openpty(&output_master, &output_slave, nullptr, nullptr, &size), 0);
  TerminalStart start = Lite();
  start.output_file = ttyname(output_slave);
  Terminal terminal(start);
  const auto expect_output = [&](const std::string& shown) {
    EXPECT_TEXT(ReadFrom(output_master, shown.size()), shown);
  };
  ASSERT_TEXT(terminal.Next(kPastesOn), kPastesOn);
  expect_output(kUtf8LiteMenu);
  terminal.Type("2\n");
  EXPECT_TEXT(terminal.Next("2\r\n"), "2\r\n");
  expect_output(kUtf8EmptyList);
  terminal.Type("x");
  expect_output("\r\n" + kClear + kUtf8LiteMenu);
  terminal.Type("0\n");
  EXPECT_TEXT(terminal.Next("0\r\n"), "0\r\n");
  expect_output(UntilKey(false, Farewell()));
  terminal.Type("x");
  expect_output("\r\n");
  EXPECT_TEXT(terminal.Next(kPastesOff), kPastesOff);
  const int status = terminal.Wait(5000);
  EXPECT_TRUE(ExitedWith(status, 0)) << "status " << status;
  EXPECT_TEXT(terminal.During(100), "");
  close(output_slave);
  close(output_master);
}

// The standard input reopened from the terminal's name for reading only, the output to a file
// (`linden-lite < $(tty) > file`): the lines typed are still echoed on the terminal, where
// nothing else shows them.
TEST(EchoTerminalTest, ReadOnlyTerminalWithTheOutputToAFile) {
  const std::string path = TempPathFor("output");
  TerminalStart start = StartIn("/bin/sh", "C.UTF-8");
  start.argv = {"/bin/sh", "-c", "exec \"$0\" <\"$(tty)\" >\"$1\"", ProgramPath(Program::Lite),
                path};
  Terminal terminal(start);
  ASSERT_TEXT(terminal.Next(kPastesOn), kPastesOn);
  terminal.Type("2\n");
  EXPECT_TEXT(terminal.Next("2\r\n"), "2\r\n");
  terminal.Type("x0\n");
  EXPECT_TEXT(terminal.Next("0\r\n"), "0\r\n");
  terminal.Type("x");
  EXPECT_TEXT(terminal.Next(kPastesOff), kPastesOff);
  const int status = terminal.Wait(5000);
  EXPECT_TRUE(ExitedWith(status, 0)) << "status " << status;
  EXPECT_TEXT(ReadFile(path), kLiteMenu + kEmptyList + kLiteMenu + Farewell());
}

// ---- The wait's wake-ups ---------------------------------------------------------------------

// The processor time the process `pid` has used so far, in clock ticks (user and system).
long ProcessorTime(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  // The fields after the command's name, which is in parentheses: the state is the first, and
  // the user and system times the twelfth and thirteenth.
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string field;
  long user = 0, system = 0;
  for (int i = 1; i <= 13 && fields >> field; ++i) {
    if (i == 12) user = std::stol(field);
    if (i == 13) system = std::stol(field);
  }
  return user + system;
}

// The processor time `pid` uses in a second of waiting at a prompt, in clock ticks.
long TicksOverASecond(pid_t pid) {
  const long before = ProcessorTime(pid);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  return ProcessorTime(pid) - before;
}

// After a stop and continue, and after a resize, the wait blocks again: a second of waiting costs
// next to no processor time (a wait that keeps waking up takes the whole second).
TEST(WakeUpTest, WaitBlocksAgainAfterAContinueAndAResize) {
#if !defined(__linux__)
  GTEST_SKIP() << "reads the processor time from /proc";
#endif
  Terminal terminal(LiteAsJob());
  ASSERT_TEXT(terminal.Next(kPastesOn + kUtf8LiteMenu), kPastesOn + kUtf8LiteMenu);
  const pid_t job = terminal.ForegroundGroup();
  terminal.Type("\x1a");
  ASSERT_TEXT(terminal.Next(kPastesOff + "[stopped]\r\n"), kPastesOff + "[stopped]\r\n");
  terminal.Type("\n");
  ASSERT_TEXT(terminal.Next("\r\n" + DrawnAgain("")), "\r\n" + DrawnAgain(""));
  // A tenth of the second at most, for a loaded machine.
  const long kIdle = sysconf(_SC_CLK_TCK) / 10;
  EXPECT_LE(TicksOverASecond(job), kIdle) << "after a continue";
  terminal.Resize(25, 40);
  EXPECT_LE(TicksOverASecond(job), kIdle) << "after a resize";
  ListAndLeave(terminal);
}

// ---- Stops no handler saw --------------------------------------------------------------------

// A job stopped at the menu by a signal the program does not handle, while its shell puts its
// own mode back at the stop (as bash does): SIGSTOP sent with kill, or SIGTTIN for a read once
// the shell took the terminal. Continued in the foreground, the program sets its mode again and
// draws its row at once, without waiting for a key; the kernel then neither echoes nor edits.
struct UnseenStopCase {
  std::string label;
  bool read_in_the_background;  // else SIGSTOP
};
void PrintTo(const UnseenStopCase& c, std::ostream* os) {
  *os << c.label;
}

class UnseenStopTest : public ::testing::TestWithParam<UnseenStopCase> {};

TEST_P(UnseenStopTest, ContinueSetsTheProgramsModeAndDrawsTheRow) {
  TerminalStart start = LiteAsJob();
  start.stop_sets_shell_mode = true;
  Terminal terminal(start);
  ASSERT_TEXT(terminal.Next(kPastesOn + kUtf8LiteMenu), kPastesOn + kUtf8LiteMenu);
  ASSERT_TRUE(AwaitKeyMode(terminal));
  const termios program_mode = terminal.Mode();
  if (GetParam().read_in_the_background) {
    terminal.SignalStarter(SIGUSR1);
    terminal.During(100);
    // The program's wait reads it, and the kernel stops the program there; the shell takes it
    // with its line.
    terminal.Type("x");
  } else {
    terminal.Signal(SIGSTOP);
  }
  ASSERT_TEXT(terminal.Next("[stopped]\r\n"), "[stopped]\r\n");
  EXPECT_TRUE(SameMode(terminal.Mode(), terminal.ShellMode()));
  terminal.Type("\n");
  EXPECT_TEXT(terminal.Next("\r\n" + DrawnAgain("")), "\r\n" + DrawnAgain(""));
  EXPECT_TRUE(SameMode(terminal.Mode(), program_mode));
  ListAndLeave(terminal);
}

INSTANTIATE_TEST_SUITE_P(Table, UnseenStopTest,
                         ::testing::Values(UnseenStopCase{"Stop", false},
                                           UnseenStopCase{"ReadInTheBackground", true}),
                         [](const auto& info) { return info.param.label; });

// ---- Ending signals beside a continue -----------------------------------------------------------

// An ending signal numbered above SIGCONT, with a continue that arrives while its handler puts
// the shell's mode back: the continue is delivered first, and must not set the program's mode
// again. A preloaded library makes putting the shell's mode back take a fifth of a second, and
// the continue comes in the middle of it.
TEST(EndingSignalTest, ContinueBesideASignalAboveItLeavesTheShellsMode) {
#if defined(__APPLE__)
  GTEST_SKIP() << "the test preloads a library, which macOS does not allow here";
#endif
  const struct {
    const char* name;
    int signal_number;
  } kSignals[] = {
    {"SIGXCPU", SIGXCPU},
#if defined(__linux__)
    {"SIGIO", SIGIO},
#endif
    {"SIGRTMIN+2", SIGRTMIN + 2},
  };
  for (const auto& ending : kSignals) {
    SCOPED_TRACE(ending.name);
    ASSERT_GT(ending.signal_number, SIGCONT);
    TerminalStart start = Lite();
    start.environment.push_back("LD_PRELOAD=" + SlowShellModePath());
    // AddressSanitizer's runtime must otherwise come first.
    start.environment.push_back("ASAN_OPTIONS=verify_asan_link_order=0");
    Terminal terminal(start);
    ASSERT_TEXT(terminal.Next(kPastesOn + kUtf8LiteMenu), kPastesOn + kUtf8LiteMenu);
    ASSERT_TRUE(AwaitKeyMode(terminal));
    terminal.Signal(ending.signal_number);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    terminal.SignalStarter(SIGCONT);
    ExpectEndedBy(terminal, ending.signal_number);
    EXPECT_TRUE(SameMode(terminal.Mode(), terminal.ShellMode()));
  }
}

// ---- A stack overflow --------------------------------------------------------------------------

// A program that has taken the terminal overflows its stack: the fault's handler still runs, on
// the alternate stack, so the shell's mode is back, and the program ends by SIGSEGV.
TEST(StackOverflowTest, ShellsModeIsBackAndTheProgramEndsBySigsegv) {
  if (StackOverflowPath().empty()) GTEST_SKIP() << "not built here (a sanitizer build)";
  Terminal terminal(StartIn(StackOverflowPath(), "C.UTF-8"));
  const std::string pause = kPastesOn + UntilKey(false, kPause);
  ASSERT_TEXT(terminal.Next(pause), pause);
  ASSERT_TRUE(AwaitKeyMode(terminal));
  terminal.Type("x");
  ExpectEndedBy(terminal, SIGSEGV);
  EXPECT_TRUE(SameMode(terminal.Mode(), terminal.ShellMode()));
}

// ---- Keys typed before the first screen ------------------------------------------------------

// Keys typed while the program starts, before it has taken the terminal (the kernel echoes them
// then), are kept: they answer the first screen as if typed at it.
TEST(TypedAheadTest, KeysTypedBeforeTheFirstScreenAnswerIt) {
  TerminalStart start = StartIn("/bin/sh", "C.UTF-8");
  start.argv = {"/bin/sh", "-c", "sleep 0.5; exec \"$0\"", ProgramPath(Program::Lite)};
  Terminal terminal(start);
  terminal.Type("2\n");
  const std::string shown =
      OnTerminal("2\n") + kPastesOn + kUtf8LiteMenu + "2\r\n" + kUtf8EmptyList;
  EXPECT_TEXT(terminal.Next(shown), shown);
}

}  // namespace
