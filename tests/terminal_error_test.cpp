// The programs with their streams split between a pseudo-terminal and files or pipes, and the
// runs that end with an error: the line on the standard error in the character set of where it
// goes, the echo for a terminal the input was opened from read-only, a hang-up at a prompt while
// SIGHUP is ignored, the program's own texts converted only where the output is, and the pause
// and the display that follow the input and the output.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "compare.h"
#include "expected.h"
#include "session.h"
#include "terminal.h"
#include "typed.h"

namespace {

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
  const std::string errors = TempPathFor("errors");
  TerminalStart start =
      c.errors == Place::File ? LiteThroughTheShell("exec \"$0\" 2>\"$1\"", c.locale, errors)
      : c.errors == Place::Pipe
          ? LiteThroughTheShell("{ \"$0\" 2>&1 >&3 3>&- | cat >\"$1\"; } 3>&1", c.locale, errors)
          : StartIn(ProgramPath(Program::Lite), c.locale);
  start.input_file = ::testing::TempDir();
  if (!c.output_to_terminal) start.output_file = TempPathFor("output");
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
                      ErrorLineCase{"GbTerminal", kUninstalledGbLocale, Place::Terminal, false,
                                    false},
                      // `2>file` and `2>&1 | ...` while the output is a UTF-8 terminal, whose texts
                      // are converted: the line is not.
                      ErrorLineCase{"FileBesideAUtf8Terminal", "C.UTF-8", Place::File, true, false},
                      ErrorLineCase{"PipeBesideAUtf8Terminal", "C.UTF-8", Place::Pipe, true, false},
                      ErrorLineCase{"FileBesideAFile", "C.UTF-8", Place::File, false, false}),
    [](const auto& info) { return info.param.label; });

// A read error at the pause (here the job was put in the background by its shell, with SIGTTIN
// ignored, so that its read fails with EIO) ends the run as every read error does. The line on
// the standard error is in the terminal's character set: UTF-8, or GBK on a GB terminal.
TEST(TerminalTest, ReadErrorAtThePauseEndsTheRun) {
  for (bool gb_terminal : {false, true}) {
    TerminalStart start =
        StartIn(ProgramPath(Program::Lite), gb_terminal ? kUninstalledGbLocale : "C.UTF-8");
    start.as_job = true;
    start.ignored_signals = {SIGTTIN};
    Terminal terminal(start);
    const std::string list = UntilKey(gb_terminal, expect::kEmptyListPause);
    ASSERT_TEXT(terminal.Next(kPastesOn + ShownOn(gb_terminal, expect::kLiteMenu)),
                kPastesOn + ShownOn(gb_terminal, expect::kLiteMenu));
    terminal.Answer("2\n", list);
    terminal.SignalStarter(SIGUSR1);  // the shell takes the terminal
    terminal.During(100);
    terminal.Type("x");
    const std::string error = gb_terminal ? "linden-lite: 输入无法读取：Input/output error\r\n"
                                          : u8"linden-lite: 输入无法读取：Input/output error\r\n";
    EXPECT_TEXT(terminal.Next(error), error);
    const int status = terminal.Wait(5000);
    EXPECT_TRUE(ExitedWith(status, 1)) << "status " << status;
  }
}

// Output to a full device, the standard error at the terminal: the error line is converted for
// the terminal that shows it, though the output is not, and its reason is the system's message,
// in Chinese under a Chinese locale; a locale this machine lacks is skipped.
TEST(TerminalTest, ErrorLineIsInTheTerminalsCharacterSetWithTheSystemsReason) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full here";
  const struct {
    const char* locale;
    std::string error;
    const char* messages_only = nullptr;  // the messages in this locale, the rest in C
  } kCases[] = {
      {"C.UTF-8", u8"linden: 输出无法写入：No space left on device\r\n"},
      {"zh_CN.UTF-8", u8"linden: 输出无法写入：设备上没有空间\r\n"},
      {"zh_CN.GBK", "linden: 输出无法写入：设备上没有空间\r\n"},
      {"zh_CN.UTF-8", u8"linden: 输出无法写入：设备上没有空间\r\n", "zh_CN.UTF-8"},
  };
  for (const auto& c : kCases) {
    if (!std::setlocale(LC_ALL, c.locale)) {
      std::printf("skipped %s: not installed\n", c.locale);
      continue;
    }
    std::setlocale(LC_ALL, "C");
    TerminalStart start = StartIn(ProgramPath(Program::Full), c.locale);
    if (c.messages_only) {
      start.environment = {"LC_ALL=", "LANG=C", std::string("LC_MESSAGES=") + c.messages_only};
    }
    start.output_file = "/dev/full";
    Terminal terminal(start);
    const std::string shown = kPastesOn + kPastesOff + c.error;
    EXPECT_TEXT(terminal.Next(shown), shown) << c.locale;
    const int status = terminal.Wait(5000);
    EXPECT_TRUE(ExitedWith(status, 1)) << "status " << status;
  }
}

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
  const std::string output = TempPathFor("output");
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
  const std::string answers = TempPathFor("input");
  std::ofstream(answers, std::ios::binary) << input;
  const std::string output = TempPathFor("output");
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

INSTANTIATE_TEST_SUITE_P(
    Table, OwnTextTest,
    ::testing::Values(ConversionCase{"FileBesideAUtf8Terminal", "C.UTF-8", false, false},
                      ConversionCase{"GbTerminal", kUninstalledGbLocale, true, false},
                      ConversionCase{"Utf8Terminal", "C.UTF-8", true, true}),
    [](const auto& info) { return info.param.label; });

// ---- Input and output apart, one at the terminal ---------------------------------------------

// Waits up to five seconds for the file at `path` to hold `text`; true when it does.
bool AwaitFile(const std::string& path, const std::string& text) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (ReadFile(path) != text) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// The pause follows the input and the display follows the output. Input from the terminal and
// output to a file: the lines typed are edited and echoed on the terminal, the pause waits for
// its key, and the file gets the redirected bytes.
TEST(TerminalTest, TerminalInputWithOutputToAFile) {
  using namespace expect;
  const std::string path = TempPathFor("output");
  TerminalStart start = StartIn(ProgramPath(Program::Lite), "C.UTF-8");
  start.output_file = path;
  Terminal terminal(start);
  ASSERT_TEXT(terminal.Next(kPastesOn), kPastesOn);
  ASSERT_TRUE(AwaitFile(path, kLiteMenu));
  terminal.Answer("2\n", "");
  const std::string listed = kLiteMenu + kEmptyList.substr(0, kEmptyList.size() - 2);
  ASSERT_TRUE(AwaitFile(path, listed)) << "the list did not wait at its pause";
  EXPECT_TEXT(terminal.During(300), "");
  EXPECT_TRUE(InKeyMode(terminal.Mode()));
  terminal.Type("x");
  ASSERT_TRUE(AwaitFile(path, kLiteMenu + kEmptyList + kLiteMenu));
  terminal.Answer("0\n", "");
  const std::string farewell = Farewell();
  ASSERT_TRUE(AwaitFile(
      path, kLiteMenu + kEmptyList + kLiteMenu + farewell.substr(0, farewell.size() - 1)));
  terminal.Type("y");
  const int status = terminal.Wait();
  EXPECT_TRUE(ExitedWith(status, 0)) << "status " << status;
  EXPECT_TRUE(SameMode(terminal.Mode(), terminal.ShellMode()));
  EXPECT_TEXT(ReadFile(path), kLiteMenu + kEmptyList + kLiteMenu + Farewell());
}

// Input from a file and output to a UTF-8 terminal: clears are escape sequences, texts are
// UTF-8, and the pause does not wait.
TEST(TerminalTest, FileInputWithOutputToATerminal) {
  using namespace expect;
  const std::string path = TempPathFor("input");
  std::ofstream(path, std::ios::binary) << "2\n0\n";
  TerminalStart start = StartIn(ProgramPath(Program::Lite), "C.UTF-8");
  start.input_file = path;
  Terminal terminal(start);
  const std::string shown = ShownOn(false, kLiteMenu + kEmptyList + kLiteMenu + Farewell());
  ASSERT_TEXT(terminal.Next(shown), shown);
  const int status = terminal.Wait();
  EXPECT_TRUE(ExitedWith(status, 0)) << "status " << status;
}

// The i-th of a few thousand distinct Chinese characters, as typed on a UTF-8 terminal.
std::string ChineseCharacter(int i) {
  return GbkToUtf8({static_cast<char>(0xb0 + i / 94), static_cast<char>(0xa1 + i % 94)});
}

// `gbk` as a UTF-8 terminal shows it, with `typed` in place of each \x01: what the user typed is
// shown as typed.
std::string ShownWith(const std::string& gbk, const std::vector<std::string>& typed) {
  std::string shown = ShownOn(false, gbk);
  std::size_t at = 0;
  for (const std::string& bytes : typed) {
    at = shown.find('\x01', at);
    shown.replace(at, 1, bytes);
    at += bytes.size();
  }
  return shown;
}

// A full book of contacts with Chinese fields, added from a file and listed on a UTF-8 terminal:
// the program's texts are converted as they are written, far more than one output buffer of
// them between two reads, and every byte arrives in order.
TEST(TerminalTest, ListingOfAFullBookIsConvertedWhole) {
  using namespace expect;
  constexpr int kFullBook = 1000;
  std::string input, shown = ShownOn(false, kLiteMenu), records;
  std::vector<std::string> fields;
  for (int i = 0; i < kFullBook; ++i) {
    const std::string name = u8"张" + ChineseCharacter(i);
    const std::string address = u8"北京" + ChineseCharacter(kFullBook - i);
    const std::string phone = std::to_string(13800000000 + i);
    input += typed::AddContact(name, 2, i, phone, address);
    shown += ShownWith(Added("\x01") + "\f" + kLiteMenu, {name});
    records += Record("\x01", 2, i, phone, "\x01");
    fields.insert(fields.end(), {name, address});
  }
  input += typed::ListContacts() + typed::Leave();
  shown += ShownWith(Head(kList) + records + kPause + "\f" + kLiteMenu + Farewell(), fields);

  const std::string path = TempPathFor("input");
  std::ofstream(path, std::ios::binary) << input;
  TerminalStart start = StartIn(ProgramPath(Program::Lite), "C.UTF-8");
  start.input_file = path;
  Terminal terminal(start);
  EXPECT_TEXT(terminal.Next(shown), shown);
  const int status = terminal.Wait();
  EXPECT_TRUE(ExitedWith(status, 0)) << "status " << status;
}

}  // namespace
