// The programs with their streams split between a pseudo-terminal and files or pipes: the line on
// the standard error in the character set of where it goes, the echo for a terminal the input
// was opened from read-only, a hang-up at a prompt while SIGHUP is ignored, and the program's
// own texts converted only where the output is.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "compare.h"
#include "expected.h"
#include "session.h"
#include "terminal.h"
#include "typed.h"

namespace {

// A locale no system has, which declares GB18030 by its name: a GB terminal.
const std::string kGbLocale = "xx_XX.GB18030";

// The lite edition started by sh -c `command` in `locale`, where "$0" is the program and "$1"
// `argument`: for the redirections a shell makes.
TerminalStart LiteThroughTheShell(const std::string& command, const std::string& locale,
                                  const std::string& argument = "") {
  TerminalStart start = StartIn("/bin/sh", locale);
  start.argv = {"/bin/sh", "-c", command, ProgramPath(Program::Lite), argument};
  return start;
}

// Reads what the terminal shows until it ends with `screen`; false when that has not come within
// five seconds of the last byte, or within a few hundred bytes more than the screen. What a run
// may show before its first screen is not compared here.
bool AwaitShown(Terminal& terminal, const std::string& screen) {
  std::string shown;
  while (shown.size() < screen.size() ||
         shown.compare(shown.size() - screen.size(), screen.size(), screen) != 0) {
    const std::string more = terminal.Read(1, 5000);
    if (more.empty() || shown.size() > screen.size() + 256) return false;
    shown += more;
  }
  return true;
}

// A path of this test's own, for the tests run side by side, with no file there yet.
std::string TempPath(const std::string& name) {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string path =
      ::testing::TempDir() + "linden_" + test->test_suite_name() + "_" + test->name() + "_" + name;
  std::replace(path.begin() + ::testing::TempDir().size(), path.end(), '/', '_');
  std::remove(path.c_str());
  return path;
}

// Waits for the end of the run; the raw wait status.
int Ended(Terminal& terminal) {
  const int status = terminal.Wait(5000);
  EXPECT_NE(status, kStillRunning) << "the program did not end";
  return status;
}

// ---- The line on the standard error ----------------------------------------------------------

// Where the standard error goes.
enum class Place { Terminal, File, Pipe };

// The standard input is a directory, so the first read fails and ends the run with its line.
struct ErrorLineCase {
  std::string label;
  std::string locale;
  Place errors;
  bool output_to_terminal;  // or else to a file
  bool utf8;                // the line as UTF-8, or else the GBK bytes
};
void PrintTo(const ErrorLineCase& c, std::ostream* os) {
  *os << c.label;
}

class ErrorLineTest : public ::testing::TestWithParam<ErrorLineCase> {};

TEST_P(ErrorLineTest, IsInTheCharacterSetOfWhereItGoes) {
  const ErrorLineCase& c = GetParam();
  const std::string errors = TempPath("errors");
  TerminalStart start =
      c.errors == Place::File ? LiteThroughTheShell("exec \"$0\" 2>\"$1\"", c.locale, errors)
      : c.errors == Place::Pipe
          ? LiteThroughTheShell("{ \"$0\" 2>&1 >&3 3>&- | cat >\"$1\"; } 3>&1", c.locale, errors)
          : StartIn(ProgramPath(Program::Lite), c.locale);
  start.input_file = ::testing::TempDir();
  if (!c.output_to_terminal) start.output_file = TempPath("output");
  Terminal terminal(start);

  const std::string gbk = "linden-lite: 输入无法读取：Is a directory\n";
  const std::string line = c.utf8 ? GbkToUtf8(gbk) : gbk;
  if (c.errors == Place::Terminal) {
    // Nothing else is shown there: the output goes to a file.
    EXPECT_TEXT(terminal.Next(OnTerminal(line)), OnTerminal(line));
    EXPECT_TRUE(ExitedWith(Ended(terminal), 1));
  } else {
    Ended(terminal);
    EXPECT_TEXT(ReadFile(errors), line);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ErrorLineTest,
    ::testing::Values(ErrorLineCase{"Utf8Terminal", "C.UTF-8", Place::Terminal, false, true},
                      ErrorLineCase{"GbTerminal", kGbLocale, Place::Terminal, false, false},
                      // `2>file` and `2>&1 | ...` while the output is a UTF-8 terminal, whose texts
                      // are converted: the line is not.
                      ErrorLineCase{"FileBesideAUtf8Terminal", "C.UTF-8", Place::File, true, false},
                      ErrorLineCase{"PipeBesideAUtf8Terminal", "C.UTF-8", Place::Pipe, true, false},
                      ErrorLineCase{"FileBesideAFile", "C.UTF-8", Place::File, false, false}),
    [](const auto& info) { return info.param.label; });

// ---- A terminal opened read-only -------------------------------------------------------------

// The standard input reopened from the terminal's name for reading only (`< $(tty)`), the output
// the terminal as before: the line typed is still echoed, on that terminal.
TEST(ReadOnlyTerminalTest, LineTypedIsEchoed) {
  Terminal terminal(LiteThroughTheShell("exec \"$0\" <\"$(tty)\"", "C.UTF-8"));
  const std::string menu = OnTerminal(GbkToUtf8(expect::kLiteMenu));
  ASSERT_TRUE(AwaitShown(terminal, menu));
  // A number the menu does not offer: the menu again, below the echo.
  terminal.Answer("7\n", menu);
}

// ---- A hang-up at a prompt -------------------------------------------------------------------

// The descriptors open in this process.
std::set<int> OpenDescriptors() {
  std::set<int> open;
  for (int fd = 0; fd < 1024; ++fd) {
    if (fcntl(fd, F_GETFD) != -1) open.insert(fd);
  }
  return open;
}

// Hangs up the terminal whose master side is `master`, as closing its window does: the master is
// closed, and the null device takes its number, for the harness to close in the end.
void HangUp(int master) {
  const int null_device = open("/dev/null", O_RDWR);
  ASSERT_GE(null_device, 0);
  ASSERT_EQ(dup2(null_device, master), master);
  close(null_device);
}

// The processor time, user and system, that the children reaped so far have used, in seconds.
double ChildrenProcessorTime() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Started with SIGHUP ignored (nohup), the lite edition waits at its menu when its terminal hangs
// up. The hang-up is the end of the input: the run takes its farewell path, at once, without
// spinning on the processor. With the output in a file, the file holds the farewell and the
// status is 0; with the output on the terminal, the farewell cannot be written there and the
// status is 1.
struct HangUpCase {
  std::string label;
  bool output_to_file;
};
void PrintTo(const HangUpCase& c, std::ostream* os) {
  *os << c.label;
}

class HangUpTest : public ::testing::TestWithParam<HangUpCase> {};

TEST_P(HangUpTest, AtAPromptEndsTheInput) {
  const HangUpCase& c = GetParam();
  const std::string output = TempPath("output");
  TerminalStart start = StartIn(ProgramPath(Program::Lite), "C.UTF-8");
  start.ignored_signals = {SIGHUP};
  if (c.output_to_file) start.output_file = output;
  const double processor_before = ChildrenProcessorTime();
  const std::set<int> before = OpenDescriptors();
  Terminal terminal(start);
  std::set<int> opened;
  for (int fd : OpenDescriptors()) {
    if (!before.count(fd)) opened.insert(fd);
  }
  ASSERT_EQ(opened.size(), 1u) << "the terminal's master side is not the one descriptor opened";

  // The menu is written when the prompt waits.
  if (c.output_to_file) {
    for (int tries = 0; tries < 500 && ReadFile(output) != expect::kLiteMenu; ++tries)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TEXT(ReadFile(output), expect::kLiteMenu);
  } else {
    ASSERT_TRUE(AwaitShown(terminal, OnTerminal(GbkToUtf8(expect::kLiteMenu))));
  }
  HangUp(*opened.begin());

  int status = terminal.Wait(5000);
  if (status == kStillRunning) {
    ADD_FAILURE() << "the program did not end after the hang-up";
    terminal.SignalStarter(SIGKILL);
    terminal.Wait();
  }
  const double processor = ChildrenProcessorTime() - processor_before;
  // The whole run, start and farewell included, takes milliseconds; a program that spun on the
  // hung-up terminal until it was killed took seconds.
  EXPECT_LT(processor, 1.0) << "the program spun on the processor after the hang-up";
  if (c.output_to_file) {
    EXPECT_TRUE(ExitedWith(status, 0)) << "status " << status;
    EXPECT_TEXT(ReadFile(output), expect::kLiteMenu + expect::Farewell());
  } else {
    EXPECT_TRUE(ExitedWith(status, 1)) << "status " << status;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, HangUpTest,
                         ::testing::Values(HangUpCase{"OutputToAFile", true},
                                           HangUpCase{"OutputToTheTerminal", false}),
                         [](const auto& info) { return info.param.label; });

// ---- The program's own texts converted only where the output is -----------------------------

// Many menus drawn between two reads: the output fills its buffer several times, and some own
// texts meet its end and are written on the way that does not copy them in whole. Converted for
// a UTF-8 terminal, they are as GBK for a GB terminal and for a file, also while the standard
// error is a UTF-8 terminal, for which the program holds a converter all the same.
struct ConversionCase {
  std::string label;
  std::string locale;
  bool output_to_terminal;  // or else to a file
  bool converted;
};
void PrintTo(const ConversionCase& c, std::ostream* os) {
  *os << c.label;
}

class OwnTextTest : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(OwnTextTest, IsConvertedOnlyWhereTheOutputIs) {
  const ConversionCase& c = GetParam();
  constexpr int kMenus = 2000;  // 370 kB between two reads: far more than the output's buffer
  std::string input, menus;
  for (int i = 0; i < kMenus; ++i) {
    input += typed::Choose(7);
    menus += expect::kLiteMenu;
  }
  const std::string answers = TempPath("input");
  std::ofstream(answers, std::ios::binary) << input;
  const std::string output = TempPath("output");
  TerminalStart start = StartIn(ProgramPath(Program::Lite), c.locale);
  start.input_file = answers;
  if (!c.output_to_terminal) start.output_file = output;
  Terminal terminal(start);

  if (c.output_to_terminal) {
    // The first menu, then the ones drawn again below it; the farewell is not the point.
    const auto shown = [&](const std::string& gbk) {
      return OnTerminal(c.converted ? GbkToUtf8(gbk) : gbk);
    };
    ASSERT_TRUE(AwaitShown(terminal, shown(expect::kLiteMenu)));
    EXPECT_TEXT(terminal.Next(shown(menus)), shown(menus));
    EXPECT_TRUE(ExitedWith(Ended(terminal), 0));
  } else {
    EXPECT_TRUE(ExitedWith(Ended(terminal), 0));
    EXPECT_TEXT(ReadFile(output), expect::kLiteMenu + menus + expect::Farewell());
  }
}

INSTANTIATE_TEST_SUITE_P(Table, OwnTextTest,
                         ::testing::Values(ConversionCase{"FileBesideAUtf8Terminal", "C.UTF-8",
                                                          false, false},
                                           ConversionCase{"GbTerminal", kGbLocale, true, false},
                                           ConversionCase{"Utf8Terminal", "C.UTF-8", true, true}),
                         [](const auto& info) { return info.param.label; });

}  // namespace
