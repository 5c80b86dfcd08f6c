// The terminal owned by the program for the whole run, at a pseudo-terminal: every byte typed
// reaches the program's editor, also while the program draws or its output is held; pastes the
// terminal brackets are text, and no key at a pause; a continue draws the row again only after
// a real stop; the shell's mode is back after every way out, also on a terminal that is not the
// program's controlling one.
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>

#include <string>

#include "compare.h"
#include "expected.h"
#include "session.h"
#include "terminal.h"

namespace {

using namespace expect;

// The screen the terminal shows last: what follows the last clear in `shown`.
std::string LastScreen(const std::string& shown) {
  const std::size_t at = shown.rfind(kClear);
  return at == std::string::npos ? shown : shown.substr(at);
}

const std::string kUtf8LiteMenu = ShownOn(false, kLiteMenu);
const std::string kUtf8ListPause = UntilKey(false, kEmptyListPause);

TerminalStart Lite() {
  return StartIn(ProgramPath(Program::Lite), "C.UTF-8");
}

// From a prompt of the lite menu: 0, the farewell and the end of the run.
void Leave(Terminal& terminal) {
  terminal.Type("0\n");
  EndAtTheFarewell(terminal, OnTerminal("0\n"));
}

// From a pause of the lite edition: its key, the menu, then as Leave.
void LeaveFromAPause(Terminal& terminal) {
  terminal.Type("x");
  ASSERT_TEXT(terminal.Next("\r\n" + kClear + kUtf8LiteMenu), "\r\n" + kClear + kUtf8LiteMenu);
  Leave(terminal);
}

// Three contacts whose names are 20,000 bytes each, typed in the 4 KB pieces a terminal pastes
// in while the program draws, one of them bracketed as a paste: each name is stored whole (the
// kernel's line mode keeps 4095 bytes of a line and drops the rest).
TEST(TerminalOwnershipTest, LongLinesTypedWhileTheProgramDrawsAreStoredWhole) {
  Terminal terminal(Lite());
  ASSERT_TEXT(terminal.Next(kPastesOn + kUtf8LiteMenu), kPastesOn + kUtf8LiteMenu);
  std::string typed, records;
  for (char letter : {'a', 'b', 'c'}) {
    const std::string name(20000, letter);
    const std::string contact = name + " 1 30 1 x\n";
    // The second as a terminal that brackets pastes sends it.
    typed += "1\n" + (letter == 'b' ? "\x1b[200~" + contact + "\x1b[201~" : contact) + "2\n";
    records += Record(name, 1, 30, "1", "x");
  }
  typed += "2\n";
  const std::string pause = u8"请按任意键继续. . .";
  std::string listed = terminal.TypeInPieces(typed, 4096);
  if (listed.size() < pause.size() ||
      listed.compare(listed.size() - pause.size(), pause.size(), pause) != 0)
    listed += terminal.Until(pause, 30000);
  EXPECT_TEXT(LastScreen(listed), ShownOn(false, Head(kList) + records) + u8"请按任意键继续. . .");
  LeaveFromAPause(terminal);
}

// Keys typed while the output is held (Ctrl-S) are edited by the program, in whole characters,
// once it reads them: the pause takes the first, the menu and the name the rest; a Ctrl-D typed
// there is the end of the input.
TEST(TerminalOwnershipTest, KeysTypedWhileTheOutputIsHeldAreEdited) {
  {
    Terminal terminal(Lite());
    ASSERT_TEXT(terminal.Next(kPastesOn + kUtf8LiteMenu), kPastesOn + kUtf8LiteMenu);
    terminal.Answer("2\n", kUtf8ListPause);
    terminal.Type("\x13");
    terminal.Type(u8"x1\n张\x7f李\n");
    terminal.Type("\x11");
    terminal.Until(u8"1:男性    2:女性\r\n");
    terminal.Type("1 30 1 x\n");
    const std::string added = terminal.Until(u8"2:返回主菜单\r\n");
    EXPECT_TEXT(LastScreen(added),
                ShownOn(false, Head(kAdd) +
                                   "※※已经成功添加联系人:<李>!※※\n\n1:继续添加    2:返回主菜单\n"));
  }
  {
    Terminal terminal(Lite());
    ASSERT_TEXT(terminal.Next(kPastesOn + kUtf8LiteMenu), kPastesOn + kUtf8LiteMenu);
    terminal.Answer("2\n", kUtf8ListPause);
    terminal.Type("\x13");
    terminal.Type("x\x04");
    terminal.Type("\x11");
    EndAtTheFarewell(terminal, "\r\n" + kClear + kUtf8LiteMenu);
  }
}

// With the output held (Ctrl-S), a signal sent with kill still ends the program at once, its
// mode put back, though the request that turns pastes off cannot be written then.
TEST(TerminalOwnershipTest, SignalEndsTheProgramWhileTheOutputIsHeld) {
  Terminal terminal(Lite());
  ASSERT_TEXT(terminal.Next(kPastesOn + kUtf8LiteMenu), kPastesOn + kUtf8LiteMenu);
  terminal.Type("\x13");
  terminal.During(100);
  terminal.Signal(SIGTERM);
  const int status = terminal.Wait(5000);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
  EXPECT_TRUE(SameMode(terminal.Mode(), terminal.ShellMode()));
}

// At the pause, a key and the start of the next answer typed in one burst: the pause takes the
// key, and the menu's prompt shows the rest as the line holds it.
TEST(TerminalOwnershipTest, KeysTypedAheadOfAPromptAreShownAfterIt) {
  Terminal terminal(Lite());
  ASSERT_TEXT(terminal.Next(kPastesOn + kUtf8LiteMenu), kPastesOn + kUtf8LiteMenu);
  terminal.Answer("2\n", kUtf8ListPause);
  terminal.Type("x1");
  const std::string menu = "\r\n" + kClear + kUtf8LiteMenu + "1";
  ASSERT_TEXT(terminal.Next(menu), menu);
  terminal.Answer("\n", ShownOn(false, Head(kAdd) + "请输入姓名:\n"));
}

// The shell's mode not a line mode, with reads that may return nothing (`stty -icanon min 0`):
// the program's mode is its own all the same, and no read is taken for the end of the input.
TEST(TerminalOwnershipTest, ShellModeThatReadsNothingIsNotTheEnd) {
  TerminalStart start = Lite();
  start.shell_mode = [](termios& mode) {
    mode.c_lflag &= ~ICANON;
    mode.c_cc[VMIN] = 0;
    mode.c_cc[VTIME] = 0;
  };
  Terminal terminal(start);
  ASSERT_TEXT(terminal.Next(kPastesOn + kUtf8LiteMenu), kPastesOn + kUtf8LiteMenu);
  EXPECT_TEXT(terminal.During(300), "");
  terminal.Answer("2\n", kUtf8ListPause);
  LeaveFromAPause(terminal);
}

// A continue that follows no stop, or a stop no shell saw (SIGSTOP, SIGCONT), draws nothing:
// the line is still on the screen as it was.
TEST(TerminalOwnershipTest, ContinueWithoutAStopDrawsNothing) {
  Terminal terminal(Lite());
  ASSERT_TEXT(terminal.Next(kPastesOn + kUtf8LiteMenu), kPastesOn + kUtf8LiteMenu);
  terminal.Type("abc");
  ASSERT_TEXT(terminal.Next("abc"), "abc");
  terminal.Signal(SIGCONT);
  EXPECT_TEXT(terminal.During(300), "");
  terminal.Signal(SIGSTOP);
  terminal.During(100);
  terminal.Signal(SIGCONT);
  EXPECT_TEXT(terminal.During(300), "");
  terminal.Type(
      "\x15"
      "2\n");
  terminal.Until(u8"请按任意键继续. . .");
  LeaveFromAPause(terminal);
}

// Lines pasted at the login, where the terminal brackets pastes: the greeting's pause waits for
// a key pressed, and the pasted lines answer the questions after it, in order.
TEST(TerminalOwnershipTest, BracketedPasteAcrossAPauseAnswersThePromptsAfterIt) {
  Terminal terminal(StartIn(ProgramPath(Program::Full), "C.UTF-8"));
  const std::string login = kPastesOn + ShownOn(false, kLoginPrompt);
  ASSERT_TEXT(terminal.Next(login), login);
  terminal.Type(u8"\x1b[200~王小明\n1\n张三\n1\n30\n138\n北京\n\x1b[201~");
  const std::string greeting = OnTerminal(u8"王小明\n") + UntilKey(false, Greeting("王小明"));
  ASSERT_TEXT(terminal.Next(greeting), greeting);
  EXPECT_TEXT(terminal.During(500), "") << "a pasted byte ended the pause";
  terminal.Type("x");
  const std::string added =
      "\r\n" + kClear + ShownOn(false, FullMenu("王小明")) + "1\r\n" +
      ShownOn(false, Head(kAdd) + "请输入姓名:\n") + OnTerminal(u8"张三\n") +
      ShownOn(false, kSexQuestion) + OnTerminal("1\n") + ShownOn(false, "请输入年龄:\n") +
      OnTerminal("30\n") + ShownOn(false, "请输入电话号码:\n") + OnTerminal("138\n") +
      ShownOn(false, "请输入家庭住址:\n") + OnTerminal(u8"北京\n") +
      ShownOn(false, Head(kAdd) + "※※已经成功添加联系人:<张三>!※※\n\n1:继续添加    2:返回主菜单\n");
  EXPECT_TEXT(terminal.Next(added), added);
}

// On a terminal that is not the program's controlling one (setsid): no job control, so the mode
// is set and put back whatever the foreground; lines after the first are edited too.
TEST(TerminalOwnershipTest, TerminalThatIsNotTheControllingOne) {
  for (bool ended_by_signal : {false, true}) {
    TerminalStart start = Lite();
    start.controlling_terminal = false;
    Terminal terminal(start);
    ASSERT_TEXT(terminal.Next(kPastesOn + kUtf8LiteMenu), kPastesOn + kUtf8LiteMenu);
    terminal.Answer("1\n", ShownOn(false, Head(kAdd) + "请输入姓名:\n"));
    terminal.Type(u8"张\x7f李 1 30 1 x\n");
    const std::string added = terminal.Until(u8"2:返回主菜单\r\n");
    EXPECT_TEXT(LastScreen(added),
                ShownOn(false, Head(kAdd) +
                                   "※※已经成功添加联系人:<李>!※※\n\n1:继续添加    2:返回主菜单\n"));
    if (ended_by_signal) {
      terminal.Signal(SIGTERM);
      const int status = terminal.Wait(5000);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
      EXPECT_TRUE(SameMode(terminal.Mode(), terminal.ShellMode()));
    } else {
      terminal.Answer("2\n", "\x1b[H\x1b[2J\x1b[3J" + kUtf8LiteMenu);
      Leave(terminal);
    }
  }
}

}  // namespace
