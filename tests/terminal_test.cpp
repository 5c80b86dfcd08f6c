// The programs on a real pseudo-terminal, typed at as a person would: conversion to the
// terminal's character set, the one-key pause, signals and job control at the pause, and the
// terminal mode kept intact.
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "compare.h"
#include "expected.h"
#include "session.h"
#include "terminal.h"
#include "typed.h"

namespace {

// The UTF-8 forms of the screens this test walks through.
const std::string kUtf8Login = OnTerminal(u8"当前:登录界面\n\n※※输入你的用户名※※\n    ");
std::string Utf8Greeting(const std::string& user) {
  return kClear + OnTerminal(u8"\n\n\t※欢迎回家※\n\t   " + user + "\n\n") + u8"请按任意键继续. . .";
}
std::string Utf8Menu(const std::string& user) {
  return OnTerminal(u8"[当前:通讯录]\n\n用户:" + user +
                    u8"    会员等级:普通会员※\n点券:0\n\n"
                    u8"┌----------------┐\n"
                    u8"※ ①:添加联系人 ※\n"
                    u8"※ ②:显示联系人 ※\n"
                    u8"※ ③:删除联系人 ※\n"
                    u8"※ ④:查找联系人 ※\n"
                    u8"※ ⑤:修改联系人 ※\n"
                    u8"※ ⑥:清空联系人 ※\n"
                    u8"※ ⑧:￥$商城$￥ ※\n"
                    u8"※ ⑨:账户中心〤 ※\n"
                    u8"※ 〇:退出通讯录 ※\n"
                    u8"└----------------┘\n");
}
std::string Utf8Record(const std::string& name) {
  return OnTerminal(u8"姓名:" + name + u8"\t性别:男\t年龄:30\t电话号码:1\t家庭住址:" + name + "\n");
}

const std::string kName = u8"张三";  // typed on a UTF-8 terminal, so UTF-8 bytes

// One of the expected screens (GBK, with a form feed for each clear) as a UTF-8 terminal shows it.
std::string Shown(const std::string& gbk) {
  return ShownOn(false, gbk);
}

TEST(TerminalTest, Utf8TerminalShowsTextsAsUtf8AndPausesForOneKey) {
  Terminal terminal(ProgramPath(Program::Full), "C.UTF-8");
  ASSERT_TEXT(terminal.Next(kPastesOn + kUtf8Login), kPastesOn + kUtf8Login);
  const termios before = terminal.ShellMode();

  // The name and the menu choice on one line: the choice waits in the buffer during the pause.
  terminal.Type(kName + " 2\n");
  const std::string greeting = OnTerminal(kName + " 2\n") + Utf8Greeting(kName);
  ASSERT_TEXT(terminal.Next(greeting), greeting);
  EXPECT_TEXT(terminal.During(300), "") << "drew on before a key was pressed";
  const termios waiting = terminal.Mode();
  EXPECT_EQ(waiting.c_lflag & (ICANON | ECHO), 0u);

  // An arrow key is one key, and none of its bytes reaches the menu.
  terminal.Type("\x1b[A");
  const std::string list =
      OnTerminal("\n") + kClear + Utf8Menu(kName) + kClear +
      OnTerminal(u8"[当前:通讯录>查看联系人]\n\n※※当前无任何联系人记录！※※\n\n") +
      u8"请按任意键继续. . .";
  ASSERT_TEXT(terminal.Next(list), list);
  EXPECT_TRUE(SameMode(terminal.Mode(), waiting));

  // So is one multibyte character.
  terminal.Type(u8"é");
  const std::string menu = OnTerminal("\n") + kClear + Utf8Menu(kName);
  ASSERT_TEXT(terminal.Next(menu), menu);
  EXPECT_TEXT(terminal.During(300), "") << "a key's bytes were read as a menu choice";
  // The menu waits for its line in the same mode of the program's.
  EXPECT_TRUE(SameMode(terminal.Mode(), waiting));

  // A Chinese name typed here is stored as typed, listed and found.
  terminal.Type("1\n");
  std::string add =
      OnTerminal("1\n") + kClear + OnTerminal(u8"[当前:通讯录>添加联系人]\n\n请输入姓名:\n");
  ASSERT_TEXT(terminal.Next(add), add);
  terminal.Type(kName + " 1 30 1 " + kName + "\n");
  add = OnTerminal(kName + " 1 30 1 " + kName + "\n" + u8"请输入性别:\n1:男性    2:女性\n" +
                   u8"请输入年龄:\n请输入电话号码:\n请输入家庭住址:\n") +
        kClear +
        OnTerminal(u8"[当前:通讯录>添加联系人]\n\n※※已经成功添加联系人:<" + kName +
                   u8">!※※\n\n1:继续添加    2:返回主菜单\n");
  ASSERT_TEXT(terminal.Next(add), add);
  terminal.Type("2 2\n");
  const std::string listed = OnTerminal("2 2\n") + kClear + Utf8Menu(kName) + kClear +
                             OnTerminal(u8"[当前:通讯录>查看联系人]\n\n") + Utf8Record(kName) +
                             u8"请按任意键继续. . .";
  ASSERT_TEXT(terminal.Next(listed), listed);
  terminal.Type("x");
  std::string find = OnTerminal("\n") + kClear + Utf8Menu(kName);
  ASSERT_TEXT(terminal.Next(find), find);
  terminal.Type("4\n");
  find = OnTerminal("4\n") + kClear +
         OnTerminal(u8"[当前:通讯录>查找联系人]\n\n输入需要查找的联系人的姓名:\n");
  ASSERT_TEXT(terminal.Next(find), find);
  terminal.Type(kName + "\n");
  find = OnTerminal(kName + "\n" + u8"※※已找到联系人!※※\n\n") + Utf8Record(kName) +
         OnTerminal(u8"\n1:继续查找    2:返回主菜单\n");
  ASSERT_TEXT(terminal.Next(find), find);

  terminal.Type("2 0\n");
  const std::string farewell = OnTerminal("2 0\n") + kClear + Utf8Menu(kName) + kClear +
                               OnTerminal(u8"\n欢迎下次使用!\n\n") + u8"请按任意键继续. . .";
  ASSERT_TEXT(terminal.Next(farewell), farewell);
  terminal.Type("q");
  EXPECT_TEXT(terminal.Next("\r\n" + kPastesOff), "\r\n" + kPastesOff);
  const int status = terminal.Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(SameMode(terminal.Mode(), before));
}

TEST(TerminalTest, ChineseNameIsModifiedAndDeletedAsTyped) {
  using namespace expect;
  const std::string new_name = u8"李四";
  Terminal terminal(ProgramPath(Program::Lite), "C.UTF-8");
  ASSERT_TEXT(terminal.Next(kPastesOn + Shown(kLiteMenu)), kPastesOn + Shown(kLiteMenu));
  terminal.Answer("1\n", Shown(Head(kAdd) + "请输入姓名:\n"));
  terminal.Answer(kName + " 1 30 1 " + kName + "\n",
                  Shown(kSexQuestion + "请输入年龄:\n请输入电话号码:\n请输入家庭住址:\n" +
                        Head(kAdd) + "※※已经成功添加联系人:<") +
                      kName + Shown(">!※※\n\n1:继续添加    2:返回主菜单\n"));
  terminal.Answer("2 5\n",
                  Shown("\f" + kLiteMenu + Head(kModify) + "输入需要修改的联系人的姓名:\n"));
  terminal.Answer(kName + "\n",
                  Shown("\n※※正在修改联系人<") + kName + Shown(">※※\n请输入修改后的姓名:\n"));
  terminal.Answer(new_name + " 2 40 2 " + new_name + "\n",
                  Shown("请输入修改后的性别:\n1:男性    2:女性\n请输入修改后的年龄:\n"
                        "请输入修改后的电话号码:\n请输入修改后的家庭住址:\n" +
                        Head(kModify) + "※※已经成功修改联系人:<") +
                      kName + Shown(">为<") + new_name + Shown(">!※※\n\n" + kModifyPrompt));
  terminal.Answer("2 3\n",
                  Shown("\f" + kLiteMenu + Head(kDelete) + "输入需要删除的联系人的姓名:\n"));
  terminal.Answer(new_name + "\n", Shown(Head(kDelete) + "※※已删除联系人<") + new_name +
                                       Shown(">!※※\n\n" + kDeletePrompt));
  terminal.Answer("2 2\n", Shown("\f" + kLiteMenu + Head(kList) +
                                 "※※当前无任何联系人记录！※※\n\n请按任意键继续. . ."));
}

// The lite edition's list screen of an empty book on a UTF-8 terminal, up to its waiting line.
const std::string kUtf8LiteMenu = Shown(expect::kLiteMenu);
const std::string kUtf8EmptyList = UntilKey(
    false, expect::Head(expect::kList) + "※※当前无任何联系人记录！※※\n\n" + expect::kPause);

// Starts the lite edition on a UTF-8 terminal and opens the list screen, whose pause then waits.
// Returns the shell's mode, which the program started in.
termios OpenListPause(Terminal& terminal) {
  EXPECT_TEXT(terminal.Next(kPastesOn + kUtf8LiteMenu), kPastesOn + kUtf8LiteMenu);
  terminal.Answer("2\n", kUtf8EmptyList);
  return terminal.ShellMode();
}

bool InKeyMode(const termios& mode) {
  return (mode.c_lflag & (ICANON | ECHO)) == 0;
}

// Waits up to five seconds for the terminal to be in the key mode, or out of it; true when it is.
bool AwaitKeyMode(const Terminal& terminal, bool key_mode) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (InKeyMode(terminal.Mode()) != key_mode) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// After the key that ends the pause: the menu, then the farewell, one more key and status 0.
void LeaveThroughTheFarewell(Terminal& terminal, const std::string& key = "x") {
  terminal.Type(key);
  const std::string menu = OnTerminal("\n") + kClear + kUtf8LiteMenu;
  ASSERT_TEXT(terminal.Next(menu), menu);
  terminal.Answer("0\n", UntilKey(false, expect::Farewell()));
  terminal.Type(" ");
  EXPECT_TEXT(terminal.Next("\r\n" + kPastesOff), "\r\n" + kPastesOff);
  const int status = terminal.Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

struct SignalCase {
  std::string label;
  int signal_number;
  std::string keys;  // what is typed to send it; empty: sent with kill
  bool ignored;      // the program was started with the signal ignored
};
void PrintTo(const SignalCase& c, std::ostream* os) {
  *os << c.label;
}

class PauseSignalTest : public ::testing::TestWithParam<SignalCase> {};

// Sends the case's signal, by its key or with kill.
void Send(Terminal& terminal, const SignalCase& c) {
  if (c.keys.empty()) {
    terminal.Signal(c.signal_number);
  } else {
    terminal.Type(c.keys);
  }
}

void ExpectEndedBy(Terminal& terminal, int signal_number) {
  const int status = terminal.Wait(5000);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << "status " << status;
}

TerminalStart LiteStartedWith(const SignalCase& c) {
  TerminalStart start = StartIn(ProgramPath(Program::Lite), "C.UTF-8");
  if (c.ignored) start.ignored_signals = {c.signal_number};
  return start;
}

// A signal at the pause: with its default action it ends the program with the terminal's mode
// put back; ignored by the parent, it stays ignored and the pause waits on for its key.
TEST_P(PauseSignalTest, EndsWithTheModeBackOrIsIgnored) {
  const SignalCase& c = GetParam();
  Terminal terminal(LiteStartedWith(c));
  const termios before = OpenListPause(terminal);
  ASSERT_TRUE(InKeyMode(terminal.Mode()));
  Send(terminal, c);
  if (c.ignored) {
    EXPECT_TEXT(terminal.During(300), "");
    EXPECT_TRUE(InKeyMode(terminal.Mode()));
    LeaveThroughTheFarewell(terminal);
  } else {
    ExpectEndedBy(terminal, c.signal_number);
  }
  EXPECT_TRUE(SameMode(terminal.Mode(), before));
}

// The same at a prompt, where the program waits for a line in its own mode: ended, the shell's
// mode is back; ignored, the prompt takes its line.
class PromptSignalTest : public ::testing::TestWithParam<SignalCase> {};

TEST_P(PromptSignalTest, EndsWithTheModeBackOrIsIgnored) {
  const SignalCase& c = GetParam();
  Terminal terminal(LiteStartedWith(c));
  ASSERT_TEXT(terminal.Next(kPastesOn + kUtf8LiteMenu), kPastesOn + kUtf8LiteMenu);
  ASSERT_TRUE(AwaitKeyMode(terminal, true));
  Send(terminal, c);
  if (c.ignored) {
    EXPECT_TEXT(terminal.During(300), "");
    terminal.Answer("2\n", kUtf8EmptyList);
    LeaveThroughTheFarewell(terminal);
  } else {
    ExpectEndedBy(terminal, c.signal_number);
  }
  EXPECT_TRUE(SameMode(terminal.Mode(), terminal.ShellMode()));
}

std::string SignalName(const ::testing::TestParamInfo<SignalCase>& info) {
  return info.param.label;
}

// Every signal whose default action ends the program, by its key where it has one, with its
// default action and, for some, ignored.
const auto kSignalCases = ::testing::Values(
    SignalCase{"CtrlC", SIGINT, "\x03", false}, SignalCase{"CtrlCIgnored", SIGINT, "\x03", true},
    SignalCase{"CtrlBackslash", SIGQUIT, "\x1c", false},
    SignalCase{"CtrlBackslashIgnored", SIGQUIT, "\x1c", true},
    SignalCase{"Term", SIGTERM, "", false}, SignalCase{"TermIgnored", SIGTERM, "", true},
    SignalCase{"HangUp", SIGHUP, "", false}, SignalCase{"HangUpIgnored", SIGHUP, "", true},
    // A write into a pipe whose reader has gone.
    SignalCase{"BrokenPipe", SIGPIPE, "", false},
    SignalCase{"BrokenPipeIgnored", SIGPIPE, "", true}, SignalCase{"User1", SIGUSR1, "", false},
    SignalCase{"User2", SIGUSR2, "", false}, SignalCase{"Alarm", SIGALRM, "", false},
    SignalCase{"VirtualAlarm", SIGVTALRM, "", false}, SignalCase{"Profiling", SIGPROF, "", false},
    SignalCase{"CpuLimit", SIGXCPU, "", false}, SignalCase{"FileSizeLimit", SIGXFSZ, "", false},
    // The faults: each still ends the program by its own signal, with the mode back first.
    SignalCase{"Abort", SIGABRT, "", false}, SignalCase{"BusError", SIGBUS, "", false},
    SignalCase{"ArithmeticFault", SIGFPE, "", false},
    SignalCase{"IllegalInstruction", SIGILL, "", false},
    SignalCase{"SegmentationFault", SIGSEGV, "", false},
    SignalCase{"BadSystemCall", SIGSYS, "", false}, SignalCase{"Trap", SIGTRAP, "", false},
#if defined(__linux__)
    SignalCase{"InputOutputPossible", SIGIO, "", false},
    SignalCase{"PowerFailure", SIGPWR, "", false}, SignalCase{"StackFault", SIGSTKFLT, "", false},
#endif
    SignalCase{"FirstRealTime", SIGRTMIN, "", false},
    SignalCase{"LastRealTime", SIGRTMAX, "", false});

INSTANTIATE_TEST_SUITE_P(Table, PauseSignalTest, kSignalCases, SignalName);
INSTANTIATE_TEST_SUITE_P(Table, PromptSignalTest, kSignalCases, SignalName);

// What a continue after a stop draws: bracketed pastes back on, then the cursor's row again
// from its start, cleared to the screen's end: `row` (what was on it before the line) and the
// line typed so far.
std::string DrawnAgain(const std::string& row, const std::string& line = "") {
  return kPastesOn + "\r\x1b[J" + row + line;
}

// The lite edition on a UTF-8 terminal, run as a job of a shell-like parent.
TerminalStart LiteAsJob() {
  TerminalStart start = StartIn(ProgramPath(Program::Lite), "C.UTF-8");
  start.as_job = true;
  return start;
}

// Ctrl-Z at the pause gives the shell back its own terminal mode; continued, the pause takes up
// its key mode again and still waits for one key, also after a second stop.
TEST(TerminalTest, StopAndContinueAtThePause) {
  Terminal terminal(LiteAsJob());
  const termios before = OpenListPause(terminal);
  for (int stop = 0; stop < 2; ++stop) {
    terminal.Type("\x1a");
    ASSERT_TEXT(terminal.Next(kPastesOff + "[stopped]\r\n"), kPastesOff + "[stopped]\r\n");
    EXPECT_TRUE(SameMode(terminal.Mode(), before));
    terminal.Answer("\n", DrawnAgain(u8"请按任意键继续. . ."));
    EXPECT_TRUE(AwaitKeyMode(terminal, true));
    EXPECT_TEXT(terminal.During(300), "") << "drew on before a key was pressed";
  }
  LeaveThroughTheFarewell(terminal);
  EXPECT_TRUE(SameMode(terminal.Mode(), before));
}

// Ctrl-Z at a prompt after a pause has ended: stopped with the shell's mode, continued with the
// program's, and the prompt takes its line.
TEST(TerminalTest, StopAtAPromptAfterAPause) {
  Terminal terminal(LiteAsJob());
  const termios before = OpenListPause(terminal);
  terminal.Type("x");
  const std::string menu = OnTerminal("\n") + kClear + kUtf8LiteMenu;
  ASSERT_TEXT(terminal.Next(menu), menu);
  terminal.Type("\x1a");
  ASSERT_TEXT(terminal.Next(kPastesOff + "[stopped]\r\n"), kPastesOff + "[stopped]\r\n");
  EXPECT_TRUE(SameMode(terminal.Mode(), before));
  terminal.Answer("\n", DrawnAgain(""));
  EXPECT_TRUE(AwaitKeyMode(terminal, true));
  terminal.Answer("0\n", UntilKey(false, expect::Farewell()));
  terminal.Type(" ");
  EXPECT_TEXT(terminal.Next("\r\n" + kPastesOff), "\r\n" + kPastesOff);
  const int status = terminal.Wait(5000);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  EXPECT_TRUE(SameMode(terminal.Mode(), before));
}

// Ctrl-Z while a paste arrives: the kernel drops the input not yet read, the paste's end with it.
// Continued, the paste is over: Backspace erases, and Enter ends the line.
TEST(TerminalTest, StopEndsAnOpenPaste) {
  Terminal terminal(LiteAsJob());
  ASSERT_TEXT(terminal.Next(kPastesOn + kUtf8LiteMenu), kPastesOn + kUtf8LiteMenu);
  terminal.Type("\x1b[200~2x");
  ASSERT_TEXT(terminal.Next("2x"), "2x");
  terminal.Type("\x1a");
  ASSERT_TEXT(terminal.Next(kPastesOff + "[stopped]\r\n"), kPastesOff + "[stopped]\r\n");
  terminal.Answer("\n", DrawnAgain("", "2x"));
  EXPECT_TRUE(AwaitKeyMode(terminal, true));
  terminal.Type("\x7f");
  EXPECT_TEXT(terminal.Next("\x1b[D\x1b[J"), "\x1b[D\x1b[J");
  terminal.Answer("\n", kUtf8EmptyList);
  LeaveThroughTheFarewell(terminal);
}

// A program that leads its own session (ssh -t, tmux new, exec) cannot be stopped: the kernel
// discards Ctrl-Z. The program's mode must be back at once, at the pause and at a prompt, so
// that keys are still taken one at a time and not echoed by the kernel.
TEST(TerminalTest, StopThatCannotHappenKeepsTheProgramsMode) {
  Terminal terminal(ProgramPath(Program::Lite), "C.UTF-8");
  OpenListPause(terminal);
  terminal.Type("\x1a");
  EXPECT_TEXT(terminal.During(300), kPastesOff + kPastesOn);
  EXPECT_TRUE(InKeyMode(terminal.Mode()));
  terminal.Type("x");
  const std::string menu = OnTerminal("\n") + kClear + kUtf8LiteMenu;
  ASSERT_TEXT(terminal.Next(menu), menu);
  terminal.Type("\x1a");
  EXPECT_TEXT(terminal.During(300), kPastesOff + kPastesOn);
  EXPECT_TRUE(InKeyMode(terminal.Mode()));
  terminal.Answer("2\n", kUtf8EmptyList);
  LeaveThroughTheFarewell(terminal);
  EXPECT_TRUE(SameMode(terminal.Mode(), terminal.ShellMode()));
}

// A continue that arrives while an ending signal's handler puts the shell's mode back must not
// set the program's mode again before the program ends. A preloaded library makes putting the
// shell's mode back take a fifth of a second, and the continue comes in the middle of it.
TEST(TerminalTest, ContinueWhileEndingLeavesTheShellsMode) {
#if defined(__APPLE__)
  GTEST_SKIP() << "the test preloads a library, which macOS does not allow here";
#endif
  TerminalStart start = StartIn(ProgramPath(Program::Lite), "C.UTF-8");
  start.environment.push_back("LD_PRELOAD=" + SlowShellModePath());
  // AddressSanitizer's runtime must otherwise come first.
  start.environment.push_back("ASAN_OPTIONS=verify_asan_link_order=0");
  Terminal terminal(start);
  OpenListPause(terminal);
  ASSERT_TRUE(InKeyMode(terminal.Mode()));
  terminal.Signal(SIGTERM);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  terminal.SignalStarter(SIGCONT);
  ExpectEndedBy(terminal, SIGTERM);
  EXPECT_TRUE(SameMode(terminal.Mode(), terminal.ShellMode()));
}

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
    const std::string list =
        UntilKey(gb_terminal,
                 expect::Head(expect::kList) + "※※当前无任何联系人记录！※※\n\n" + expect::kPause);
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
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "status " << status;
  }
}

// Output to a full device, the standard error at a UTF-8 terminal: the error line is converted
// for the terminal that shows it, though the output is not.
TEST(TerminalTest, ErrorLineIsShownInTheTerminalsCharacterSet) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full here";
  TerminalStart start = StartIn(ProgramPath(Program::Full), "C.UTF-8");
  start.output_file = "/dev/full";
  Terminal terminal(start);
  const std::string error =
      kPastesOn + kPastesOff + u8"linden: 输出无法写入：No space left on device\r\n";
  EXPECT_TEXT(terminal.Next(error), error);
  const int status = terminal.Wait(5000);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "status " << status;
}

// Under a Chinese locale the system's reason is its Chinese message, in the terminal's
// character set like the rest of the line; a locale this machine lacks is skipped.
TEST(TerminalTest, ErrorLineGivesTheSystemsChineseReason) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full here";
  const struct {
    const char* locale;
    std::string error;
    const char* messages_only = nullptr;  // the messages in this locale, the rest in C
  } kCases[] = {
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
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "status " << status;
  }
}

// `kill %1` on a job stopped at the pause: the job ends at once, in the background, without
// stopping again to put the terminal's mode back.
TEST(TerminalTest, JobStoppedAtThePauseCanBeKilled) {
  Terminal terminal(LiteAsJob());
  const termios before = OpenListPause(terminal);
  terminal.Type("\x1a");
  ASSERT_TEXT(terminal.Next(kPastesOff + "[stopped]\r\n"), kPastesOff + "[stopped]\r\n");
  terminal.Type("kill\n");
  const int status = terminal.Wait(5000);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM) << "status " << status;
  EXPECT_TRUE(SameMode(terminal.Mode(), before));
}

// A terminal left non-blocking by an earlier program: the pause still waits for its key.
TEST(TerminalTest, PauseWaitsOnANonBlockingTerminal) {
  TerminalStart start = StartIn(ProgramPath(Program::Lite), "C.UTF-8");
  start.nonblocking = true;
  Terminal terminal(start);
  const termios before = OpenListPause(terminal);
  EXPECT_TEXT(terminal.During(300), "") << "the pause did not wait for a key";
  EXPECT_TRUE(InKeyMode(terminal.Mode()));
  LeaveThroughTheFarewell(terminal);
  EXPECT_TRUE(SameMode(terminal.Mode(), before));
}

// One key at the pause takes all of its bytes and nothing more: typed at once with "2" and a
// line end, the key ends the pause and the rest opens the list again. On a GB terminal a lead
// byte takes the byte after it when that one can continue it, and a digit there makes it a
// four-byte GB18030 key.
struct KeyCase {
  std::string label;
  std::string key;
  bool gb_terminal;
};
void PrintTo(const KeyCase& c, std::ostream* os) {
  *os << c.label;
}

class PauseKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(PauseKeyTest, TakesOneWholeKey) {
  const KeyCase& c = GetParam();
  Terminal terminal(ProgramPath(Program::Lite), c.gb_terminal ? kUninstalledGbLocale : "C.UTF-8");
  const std::string menu = ShownOn(c.gb_terminal, expect::kLiteMenu);
  const std::string list =
      UntilKey(c.gb_terminal,
               expect::Head(expect::kList) + "※※当前无任何联系人记录！※※\n\n" + expect::kPause);
  ASSERT_TEXT(terminal.Next(kPastesOn + menu), kPastesOn + menu);
  terminal.Answer("2\n", list);
  terminal.Type(c.key + "2\n");
  const std::string shown = OnTerminal("\n") + kClear + menu + OnTerminal("2\n") + list;
  ASSERT_TEXT(terminal.Next(shown), shown);
  EXPECT_TEXT(terminal.During(300), "");
}

// A key whose bytes arrive apart, as over a slow link: Esc, and 20 ms later the rest of an arrow
// key, is one key; the "2" after it reaches the menu.
TEST(TerminalTest, KeyArrivingInPiecesIsOneKey) {
  Terminal terminal(ProgramPath(Program::Lite), "C.UTF-8");
  OpenListPause(terminal);
  terminal.Type("\x1b");
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  terminal.Type("[A2\n");
  const std::string shown =
      OnTerminal("\n") + kClear + kUtf8LiteMenu + OnTerminal("2\n") + kUtf8EmptyList;
  ASSERT_TEXT(terminal.Next(shown), shown);
  EXPECT_TEXT(terminal.During(300), "");
}

// Esc alone is a key too: the pause ends within a fraction of a second.
TEST(TerminalTest, LoneEscEndsThePauseSoon) {
  Terminal terminal(ProgramPath(Program::Lite), "C.UTF-8");
  OpenListPause(terminal);
  terminal.Type("\x1b");
  const std::string menu = OnTerminal("\n") + kClear + kUtf8LiteMenu;
  EXPECT_TEXT(terminal.Read(menu.size(), 500), menu);
}

std::string KeyName(const ::testing::TestParamInfo<KeyCase>& info) {
  return info.param.label;
}

INSTANTIATE_TEST_SUITE_P(Table, PauseKeyTest,
                         ::testing::Values(KeyCase{"Ascii", "x", false},
                                           KeyCase{"TwoByteUtf8", "\xc3\xa9", false},
                                           KeyCase{"FourByteUtf8", "\xf0\x9f\x98\x80", false},
                                           KeyCase{"Ss3FunctionKey", "\x1bOP", false},
                                           KeyCase{"Ss3ArrowKey", "\x1bOA", false},
                                           KeyCase{"CsiArrowKey", "\x1b[A", false},
                                           KeyCase{"CsiFunctionKey", "\x1b[15~", false},
                                           KeyCase{"Gbk", "\xb0\xa1", true},
                                           KeyCase{"LowestGbLead", "\x81\x40", true},
                                           KeyCase{"HighestGbLead", "\xfe\xfe", true},
                                           KeyCase{"Gb18030LowestDigit", "\x81\x30\x81\x30", true},
                                           KeyCase{"Gb18030HighestDigit", "\x81\x39\xfe\x39", true},
                                           // A lead that the next byte cannot continue is a
                                           // key alone; the erase after it edits the line.
                                           KeyCase{"LeadCutShortIsAKeyAlone", "\x81\x7f", true}),
                         KeyName);

// The locale's character set decides the display, also when the locale is not installed: every
// name of a GB character set, with or without a modifier, and a bare zh_CN or zh_SG (GB2312 by
// default) mean GBK texts; any other set means UTF-8. LC_ALL, LC_CTYPE and LANG count in turn.
struct LocaleCase {
  std::string label;
  std::string variable;
  std::string locale;
  bool gb_terminal;
  std::string also = "";  // a later variable, NAME=VALUE, that must not count
};
void PrintTo(const LocaleCase& c, std::ostream* os) {
  *os << c.label;
}

class LocaleTest : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(LocaleTest, ChoosesTheDisplay) {
  const LocaleCase& c = GetParam();
  TerminalStart start = StartIn(ProgramPath(Program::Lite), "");
  start.environment = {"LC_ALL=", "LC_CTYPE=", "LANG=", c.variable + "=" + c.locale};
  if (!c.also.empty()) start.environment.push_back(c.also);
  Terminal terminal(start);
  const std::string menu = kPastesOn + ShownOn(c.gb_terminal, expect::kLiteMenu);
  EXPECT_TEXT(terminal.Next(menu), menu);
}

std::string LocaleName(const ::testing::TestParamInfo<LocaleCase>& info) {
  return info.param.label;
}

INSTANTIATE_TEST_SUITE_P(
    Table, LocaleTest,
    ::testing::Values(LocaleCase{"Utf8", "LC_ALL", "C.UTF-8", false},
                      LocaleCase{"Gb18030", "LC_ALL", kUninstalledGbLocale, true},
                      LocaleCase{"EucCn", "LC_ALL", "xx_XX.EUC-CN", true},
                      LocaleCase{"MacEucCn", "LC_CTYPE", "xx_XX.eucCN", true},
                      LocaleCase{"Cp936", "LANG", "xx_XX.cp936", true},
                      LocaleCase{"BareZhCn", "LANG", "zh_CN", true},
                      LocaleCase{"BareZhSg", "LANG", "zh_SG", true},
                      LocaleCase{"Gb18030WithModifier", "LANG", "xx_XX.GB18030@stroke", true},
                      LocaleCase{"GbkWithModifier", "LC_CTYPE", "xx_XX.GBK@radical", true},
                      LocaleCase{"Utf8WithModifier", "LANG", "xx_XX.UTF-8@euro", false},
                      // The first variable set decides, also when it names no character set.
                      LocaleCase{"FirstSetWithoutCharset", "LC_ALL", "xx_XX", false,
                                 "LANG=xx_XX.GBK"}),
    LocaleName);

// Keys typed before the pause began stay in the terminal's queue for it: here the second line,
// typed with the name, gives the pause its key and the menu its choice.
TEST(TerminalTest, KeysTypedAheadOfThePauseAreKept) {
  Terminal terminal(ProgramPath(Program::Full), "C.UTF-8");
  ASSERT_TEXT(terminal.Next(kPastesOn + kUtf8Login), kPastesOn + kUtf8Login);
  terminal.Type("bob\nx2\n");
  // Each line is shown after the prompt it answers.
  const std::string shown = OnTerminal("bob\n") + Utf8Greeting("bob") + OnTerminal("\n") + kClear +
                            Utf8Menu("bob") + OnTerminal("2\n") + kUtf8EmptyList;
  ASSERT_TEXT(terminal.Next(shown), shown);
}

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
  const std::string path = ::testing::TempDir() + "linden_terminal_output";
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
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  EXPECT_TRUE(SameMode(terminal.Mode(), terminal.ShellMode()));
  EXPECT_TEXT(ReadFile(path), kLiteMenu + kEmptyList + kLiteMenu + Farewell());
}

// Input from a file and output to a UTF-8 terminal: clears are escape sequences, texts are
// UTF-8, and the pause does not wait.
TEST(TerminalTest, FileInputWithOutputToATerminal) {
  using namespace expect;
  const std::string path = ::testing::TempDir() + "linden_terminal_input";
  std::ofstream(path, std::ios::binary) << "2\n0\n";
  TerminalStart start = StartIn(ProgramPath(Program::Lite), "C.UTF-8");
  start.input_file = path;
  Terminal terminal(start);
  const std::string shown = Shown(kLiteMenu + kEmptyList + kLiteMenu + Farewell());
  ASSERT_TEXT(terminal.Next(shown), shown);
  const int status = terminal.Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

// The i-th of a few thousand distinct Chinese characters, as typed on a UTF-8 terminal.
std::string ChineseCharacter(int i) {
  return GbkToUtf8({static_cast<char>(0xb0 + i / 94), static_cast<char>(0xa1 + i % 94)});
}

// `gbk` as a UTF-8 terminal shows it, with `typed` in place of each \x01: what the user typed is
// shown as typed.
std::string ShownWith(const std::string& gbk, const std::vector<std::string>& typed) {
  std::string shown = Shown(gbk);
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
  std::string input, shown = Shown(kLiteMenu), records;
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

  const std::string path = ::testing::TempDir() + "linden_full_book";
  std::ofstream(path, std::ios::binary) << input;
  TerminalStart start = StartIn(ProgramPath(Program::Lite), "C.UTF-8");
  start.input_file = path;
  Terminal terminal(start);
  EXPECT_TEXT(terminal.Next(shown), shown);
  const int status = terminal.Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

TEST(TerminalTest, GbTerminalGetsTheGbkBytesUnconverted) {
  if (!std::setlocale(LC_ALL, "zh_CN.GBK")) {
    GTEST_SKIP() << "no zh_CN.GBK locale here (localedef -i zh_CN -f GBK zh_CN.GBK makes one)";
  }
  std::setlocale(LC_ALL, "C");
  Terminal terminal(ProgramPath(Program::Full), "zh_CN.GBK");
  const std::string login = kPastesOn + OnTerminal("当前:登录界面\n\n※※输入你的用户名※※\n    ");
  ASSERT_TEXT(terminal.Next(login), login);
  const std::string name = "\xd5\xc5\xc8\xfd";  // typed on a GBK terminal
  terminal.Type(name + "\n");
  const std::string greeting = OnTerminal(name + "\n") + kClear +
                               OnTerminal("\n\n\t※欢迎回家※\n\t   " + name + "\n\n") +
                               "请按任意键继续. . .";
  ASSERT_TEXT(terminal.Next(greeting), greeting);
  // One GBK character is one key.
  terminal.Type("\xb0\xa1");
  const std::string menu = OnTerminal("\n") + kClear + OnTerminal(expect::FullMenu(name));
  ASSERT_TEXT(terminal.Next(menu), menu);
  EXPECT_TEXT(terminal.During(300), "");
  terminal.Type("0\n");
  const std::string farewell =
      OnTerminal("0\n") + kClear + OnTerminal("\n欢迎下次使用!\n\n") + "请按任意键继续. . .";
  ASSERT_TEXT(terminal.Next(farewell), farewell);
  terminal.Type(" ");
  EXPECT_TEXT(terminal.Next("\r\n" + kPastesOff), "\r\n" + kPastesOff);
  const int status = terminal.Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
