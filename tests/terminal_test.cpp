// The programs on a real pseudo-terminal, typed at as a person would: conversion to the
// terminal's character set, the one-key pause, signals and job control at the pause, and the
// terminal mode kept intact.
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <thread>

#include "compare.h"
#include "expected.h"
#include "session.h"
#include "terminal.h"

namespace {

const std::string kName = u8"张三";   // typed on a UTF-8 terminal, so UTF-8 bytes
const std::string kNameGbk = "张三";  // the same name as the program keeps it

// One of the expected screens (GBK, with a form feed for each clear) as a UTF-8 terminal shows it.
std::string Shown(const std::string& gbk) {
  return ShownOn(false, gbk);
}

TEST(TerminalTest, Utf8TerminalShowsTextsAsUtf8AndPausesForOneKey) {
  using namespace expect;
  Terminal terminal(ProgramPath(Program::Full), "C.UTF-8");
  ASSERT_TEXT(terminal.Next(kPastesOn + Shown(kLoginPrompt)), kPastesOn + Shown(kLoginPrompt));

  // The name and the menu choice on one line: the choice waits in the buffer during the pause.
  terminal.Type(kName + " 2\n");
  const std::string greeting = OnTerminal(kName + " 2\n") + UntilKey(false, Greeting(kNameGbk));
  ASSERT_TEXT(terminal.Next(greeting), greeting);
  EXPECT_TEXT(terminal.During(300), "") << "drew on before a key was pressed";
  const termios waiting = terminal.Mode();
  EXPECT_TRUE(InKeyMode(waiting));

  // An arrow key is one key, and none of its bytes reaches the menu.
  terminal.Type("\x1b[A");
  const std::string list =
      OnTerminal("\n") + Shown("\f" + FullMenu(kNameGbk)) + UntilKey(false, kEmptyListPause);
  ASSERT_TEXT(terminal.Next(list), list);
  EXPECT_TRUE(SameMode(terminal.Mode(), waiting));

  // So is one multibyte character.
  terminal.Type(u8"é");
  const std::string menu = OnTerminal("\n") + Shown("\f" + FullMenu(kNameGbk));
  ASSERT_TEXT(terminal.Next(menu), menu);
  EXPECT_TEXT(terminal.During(300), "") << "a key's bytes were read as a menu choice";
  // The menu waits for its line in the same mode of the program's.
  EXPECT_TRUE(SameMode(terminal.Mode(), waiting));

  // A Chinese name typed here is stored as typed, listed and found.
  terminal.Type("1\n");
  std::string add = OnTerminal("1\n") + Shown(kAddNamePrompt);
  ASSERT_TEXT(terminal.Next(add), add);
  terminal.Type(kName + " 1 30 1 " + kName + "\n");
  add = OnTerminal(kName + " 1 30 1 " + kName + "\n") +
        Shown(kQuestionsAfterTheName + AddedScreen(kNameGbk));
  ASSERT_TEXT(terminal.Next(add), add);
  terminal.Type("2 2\n");
  const std::string listed =
      OnTerminal("2 2\n") + Shown("\f" + FullMenu(kNameGbk)) +
      UntilKey(false, Head(kList) + Record(kNameGbk, 1, 30, "1", kNameGbk) + kPause);
  ASSERT_TEXT(terminal.Next(listed), listed);
  terminal.Type("x");
  std::string find = OnTerminal("\n") + Shown("\f" + FullMenu(kNameGbk));
  ASSERT_TEXT(terminal.Next(find), find);
  terminal.Type("4\n");
  find = OnTerminal("4\n") + Shown(Head(kFind) + "输入需要查找的联系人的姓名:\n");
  ASSERT_TEXT(terminal.Next(find), find);
  terminal.Type(kName + "\n");
  find =
      OnTerminal(kName + "\n") +
      Shown("※※已找到联系人!※※\n\n" + Record(kNameGbk, 1, 30, "1", kNameGbk) + "\n" + kFindPrompt);
  ASSERT_TEXT(terminal.Next(find), find);

  terminal.Type("2 0\n");
  EndAtTheFarewell(terminal, OnTerminal("2 0\n") + Shown("\f" + FullMenu(kNameGbk)));
}

TEST(TerminalTest, ChineseNameIsModifiedAndDeletedAsTyped) {
  using namespace expect;
  const std::string new_name = u8"李四";
  Terminal terminal(ProgramPath(Program::Lite), "C.UTF-8");
  ASSERT_TEXT(terminal.Next(kPastesOn + Shown(kLiteMenu)), kPastesOn + Shown(kLiteMenu));
  terminal.Answer("1\n", Shown(kAddNamePrompt));
  terminal.Answer(kName + " 1 30 1 " + kName + "\n",
                  Shown(kQuestionsAfterTheName + AddedScreen(kNameGbk)));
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
  terminal.Answer("2 2\n", UntilKey(false, "\f" + kLiteMenu + kEmptyListPause));
}

// The lite edition's list screen of an empty book on a UTF-8 terminal, up to its waiting line.
const std::string kUtf8LiteMenu = Shown(expect::kLiteMenu);
const std::string kUtf8EmptyList = UntilKey(false, expect::kEmptyListPause);

// Starts the lite edition on a UTF-8 terminal and opens the list screen, whose pause then waits.
// Returns the shell's mode, which the program started in.
termios OpenListPause(Terminal& terminal) {
  EXPECT_TEXT(terminal.Next(kPastesOn + kUtf8LiteMenu), kPastesOn + kUtf8LiteMenu);
  terminal.Answer("2\n", kUtf8EmptyList);
  return terminal.ShellMode();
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
    LeaveFromAPause(terminal);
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
  ASSERT_TRUE(AwaitKeyMode(terminal));
  Send(terminal, c);
  if (c.ignored) {
    EXPECT_TEXT(terminal.During(300), "");
    terminal.Answer("2\n", kUtf8EmptyList);
    LeaveFromAPause(terminal);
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
    terminal.Answer("\n", DrawnAgain(UntilKey(false, expect::kPause)));
    EXPECT_TRUE(AwaitKeyMode(terminal));
    EXPECT_TEXT(terminal.During(300), "") << "drew on before a key was pressed";
  }
  LeaveFromAPause(terminal);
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
  EXPECT_TRUE(AwaitKeyMode(terminal));
  terminal.Type("0\n");
  EndAtTheFarewell(terminal, OnTerminal("0\n"));
}

// At the lite menu a paste begins with "2x", Ctrl-Z stops the program, and the shell continues it
// in the foreground, where it draws the row again.
void StopInAPaste(Terminal& terminal) {
  ASSERT_TEXT(terminal.Next(kPastesOn + kUtf8LiteMenu), kPastesOn + kUtf8LiteMenu);
  terminal.Type("\x1b[200~2x");
  ASSERT_TEXT(terminal.Next("2x"), "2x");
  terminal.Type("\x1a");
  ASSERT_TEXT(terminal.Next(kPastesOff + "[stopped]\r\n"), kPastesOff + "[stopped]\r\n");
  terminal.Answer("\n", DrawnAgain("2x"));
  EXPECT_TRUE(AwaitKeyMode(terminal));
}

// Ctrl-Z while a paste arrives: the kernel drops the input not yet read, the paste's end with it.
// Continued, the paste is over: Backspace erases, and Enter ends the line.
TEST(TerminalTest, StopEndsAnOpenPaste) {
  Terminal terminal(LiteAsJob());
  StopInAPaste(terminal);
  terminal.Type("\x7f");
  EXPECT_TEXT(terminal.Next("\x1b[D\x1b[J"), "\x1b[D\x1b[J");
  terminal.Answer("\n", kUtf8EmptyList);
  LeaveFromAPause(terminal);
}

// With NOFLSH the kernel keeps what was typed at the stop: the paste goes on after the continue,
// its bytes text (DEL shown as ^?) until its end.
TEST(TerminalTest, StopKeepsAPasteOpenWhereTheKernelKeepsTheInput) {
  TerminalStart start = LiteAsJob();
  start.shell_mode = [](termios& mode) { mode.c_lflag |= NOFLSH; };
  Terminal terminal(start);
  StopInAPaste(terminal);
  terminal.Type("\x7f");
  EXPECT_TEXT(terminal.Next("^?"), "^?");
  terminal.Type("\x1b[201~\x7f\x7f");
  EXPECT_TEXT(terminal.Next("\x1b[3D\x1b[J"), "\x1b[3D\x1b[J");
  terminal.Answer("\n", kUtf8EmptyList);
  LeaveFromAPause(terminal);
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
  LeaveFromAPause(terminal);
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

// `kill %1` on a job stopped at the pause: the job ends at once, in the background, without
// stopping again to put the terminal's mode back.
TEST(TerminalTest, JobStoppedAtThePauseCanBeKilled) {
  Terminal terminal(LiteAsJob());
  const termios before = OpenListPause(terminal);
  terminal.Type("\x1a");
  ASSERT_TEXT(terminal.Next(kPastesOff + "[stopped]\r\n"), kPastesOff + "[stopped]\r\n");
  terminal.Type("kill\n");
  const int status = terminal.Wait(5000);
  EXPECT_TRUE(ExitedWith(status, 128 + SIGTERM)) << "status " << status;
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
  LeaveFromAPause(terminal);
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
  // Typed `later_ms` milliseconds after the key, before the "2": the rest of a key whose bytes
  // arrive apart, as over a slow link, or nothing, for a key that has ended the pause by then.
  std::string later = "";
  int later_ms = 0;
};
void PrintTo(const KeyCase& c, std::ostream* os) {
  *os << c.label;
}

class PauseKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(PauseKeyTest, TakesOneWholeKey) {
  const KeyCase& c = GetParam();
  Terminal terminal(ProgramPath(Program::Lite), c.gb_terminal ? kUninstalledGbLocale : "C.UTF-8");
  const std::string menu = ShownOn(c.gb_terminal, expect::kLiteMenu);
  const std::string list = UntilKey(c.gb_terminal, expect::kEmptyListPause);
  ASSERT_TEXT(terminal.Next(kPastesOn + menu), kPastesOn + menu);
  terminal.Answer("2\n", list);
  if (c.later_ms > 0) {
    terminal.Type(c.key);
    std::this_thread::sleep_for(std::chrono::milliseconds(c.later_ms));
    terminal.Type(c.later + "2\n");
  } else {
    terminal.Type(c.key + "2\n");
  }
  const std::string shown = OnTerminal("\n") + kClear + menu + OnTerminal("2\n") + list;
  ASSERT_TEXT(terminal.Next(shown), shown);
  EXPECT_TEXT(terminal.During(300), "");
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
                                           // Esc, and 20 ms later the rest of an arrow key.
                                           KeyCase{"CsiArrowKeyInPieces", "\x1b", false, "[A", 20},
                                           // Esc alone ends the pause within a fraction of a
                                           // second, before the "2" half a second later.
                                           KeyCase{"LoneEsc", "\x1b", false, "", 500},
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
  const std::string login = kPastesOn + Shown(expect::kLoginPrompt);
  ASSERT_TEXT(terminal.Next(login), login);
  terminal.Type("bob\nx2\n");
  // Each line is shown after the prompt it answers.
  const std::string shown = OnTerminal("bob\n") + UntilKey(false, expect::Greeting("bob")) +
                            OnTerminal("\n") + Shown("\f" + expect::FullMenu("bob")) +
                            OnTerminal("2\n") + kUtf8EmptyList;
  ASSERT_TEXT(terminal.Next(shown), shown);
}

TEST(TerminalTest, GbTerminalGetsTheGbkBytesUnconverted) {
  if (!std::setlocale(LC_ALL, "zh_CN.GBK")) {
    GTEST_SKIP() << "no zh_CN.GBK locale here (localedef -i zh_CN -f GBK zh_CN.GBK makes one)";
  }
  std::setlocale(LC_ALL, "C");
  Terminal terminal(ProgramPath(Program::Full), "zh_CN.GBK");
  const std::string login = kPastesOn + ShownOn(true, expect::kLoginPrompt);
  ASSERT_TEXT(terminal.Next(login), login);
  const std::string name = "\xd5\xc5\xc8\xfd";  // typed on a GBK terminal
  terminal.Type(name + "\n");
  const std::string greeting = OnTerminal(name + "\n") + UntilKey(true, expect::Greeting(name));
  ASSERT_TEXT(terminal.Next(greeting), greeting);
  // One GBK character is one key.
  terminal.Type("\xb0\xa1");
  const std::string menu = OnTerminal("\n") + ShownOn(true, "\f" + expect::FullMenu(name));
  ASSERT_TEXT(terminal.Next(menu), menu);
  EXPECT_TEXT(terminal.During(300), "");
  terminal.Type("0\n");
  EndAtTheFarewell(terminal, OnTerminal("0\n"), true);
}

}  // namespace
