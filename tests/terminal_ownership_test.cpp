// The terminal owned by the program for the whole run, at a pseudo-terminal: every byte typed
// reaches the program's editor, also while the program draws or its output is held; pastes the
// terminal brackets are text, and no key at a pause; a continue draws the row again only after
// a real stop; the shell's mode is back after every way out, also on a terminal that is not the
// program's controlling one; the window's width learnt wherever it may have changed unsignalled
// or is not given at all, and one terminal known under two names.
#include <signal.h>
#include <termios.h>

#include <functional>
#include <string>

#include "compare.h"
#include "expected.h"
#include "screen_model.h"
#include "session.h"
#include "terminal.h"

namespace {

using namespace expect;

const std::string kUtf8LiteMenu = ShownOn(false, kLiteMenu);
const std::string kUtf8ListPause = UntilKey(false, kEmptyListPause);
const std::string kUtf8NamePrompt = ShownOn(false, kAddNamePrompt);

TerminalStart Lite() {
  return StartIn(ProgramPath(Program::Lite), "C.UTF-8");
}

// From a prompt of the lite menu: 0, the farewell and the end of the run.
void Leave(Terminal& terminal) {
  terminal.Type("0\n");
  EndAtTheFarewell(terminal, OnTerminal("0\n"));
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
  const std::string pause = UntilKey(false, kPause);
  std::string listed = terminal.TypeInPieces(typed, 4096);
  if (listed.size() < pause.size() ||
      listed.compare(listed.size() - pause.size(), pause.size(), pause) != 0)
    listed += terminal.Until(pause, 30000);
  EXPECT_TEXT(LastScreen(listed), UntilKey(false, Head(kList) + records + kPause));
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
    EXPECT_TEXT(LastScreen(added), ShownOn(false, AddedScreen("李")));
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
  ExpectEndedBy(terminal, SIGTERM);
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
  terminal.Answer("\n", kUtf8NamePrompt);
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
  terminal.Until(UntilKey(false, kPause));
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
      "\r\n" + kClear + ShownOn(false, FullMenu("王小明")) + "1\r\n" + kUtf8NamePrompt +
      OnTerminal(u8"张三\n") + ShownOn(false, kSexQuestion) + OnTerminal("1\n") +
      ShownOn(false, "请输入年龄:\n") + OnTerminal("30\n") + ShownOn(false, "请输入电话号码:\n") +
      OnTerminal("138\n") + ShownOn(false, "请输入家庭住址:\n") + OnTerminal(u8"北京\n") +
      ShownOn(false, AddedScreen("张三"));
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
    terminal.Answer("1\n", kUtf8NamePrompt);
    terminal.Type(u8"张\x7f李 1 30 1 x\n");
    const std::string added = terminal.Until(u8"2:返回主菜单\r\n");
    EXPECT_TEXT(LastScreen(added), ShownOn(false, AddedScreen("李")));
    if (ended_by_signal) {
      terminal.Signal(SIGTERM);
      ExpectEndedBy(terminal, SIGTERM);
      EXPECT_TRUE(SameMode(terminal.Mode(), terminal.ShellMode()));
    } else {
      terminal.Answer("2\n", kClear + kUtf8LiteMenu);
      Leave(terminal);
    }
  }
}

// The full edition's login prompt as a UTF-8 terminal shows it, and what follows a name entered
// there up to the greeting's waiting line.
const std::string kUtf8Login = ShownOn(false, kLoginPrompt);
std::string UntilTheGreetingsKey(const std::string& name) {
  return UntilKey(false, Greeting(name));
}

// At the full edition's first screen, `letters` typed at the login prompt; returns their echo.
std::string TypedAtTheLogin(Terminal& terminal, const std::string& letters) {
  EXPECT_TEXT(terminal.Next(kPastesOn + kUtf8Login), kPastesOn + kUtf8Login);
  terminal.Type(letters);
  return terminal.Until("0123");
}

// Draws `bytes` on `screen`, the requests about pastes, which draw nothing, left out.
void Draw(screen_model::Screen& screen, const std::string& bytes) {
  screen.Draw(WithoutPasteRequests(bytes));
}

// A name of `count` characters: the alphabet over and over, then 0123, the end its echo is
// known by.
std::string Letters(std::size_t count) {
  std::string letters;
  for (std::size_t i = 0; i + 4 < count; ++i)
    letters += static_cast<char>('a' + i % 26);
  return letters + "0123";
}

// A name that wraps, typed at the login prompt, then Ctrl-A, Q and Enter: the line is drawn
// again from its start, which is after the prompt on the prompt's row, at the terminal's width.
struct LoginLineCase {
  std::string label;
  std::function<void(TerminalStart&)> start;
  std::size_t letters;
  int width;         // the columns the terminal shows
  std::string rows;  // from the prompt's on, when Enter is typed
};
void PrintTo(const LoginLineCase& c, std::ostream* os) {
  *os << c.label;
}

class LoginLineTest : public ::testing::TestWithParam<LoginLineCase> {};

TEST_P(LoginLineTest, EditedAtItsStartIsDrawnOnItsOwnRows) {
  const LoginLineCase& c = GetParam();
  TerminalStart start = StartIn(ProgramPath(Program::Full), "C.UTF-8");
  c.start(start);
  Terminal terminal(start);
  const std::string letters = Letters(c.letters);
  const std::string typed = TypedAtTheLogin(terminal, letters);
  terminal.Type("\x01Q\n");
  const std::string echo = EchoBefore(terminal, UntilTheGreetingsKey("Q" + letters));
  screen_model::Screen screen(line_editor::Charset::kUtf8, c.width);
  Draw(screen, kUtf8Login + typed + echo);
  EXPECT_TEXT(RowsText(screen, 3), c.rows);
  terminal.Type("x");
  const std::string menu = "\r\n" + ShownOn(false, "\f" + FullMenu("Q" + letters));
  EXPECT_TEXT(terminal.Next(menu), menu);
  terminal.Type("0\n");
  EndAtTheFarewell(terminal, OnTerminal("0\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, LoginLineTest,
    ::testing::Values(
        // The input or the output opened as /dev/tty, the program's controlling terminal under
        // a name of its own: the prompt the output wrote is on the row the line starts on.
        LoginLineCase{"InputFromDevTty",
                      [](TerminalStart& start) {
                        start.columns = 20;
                        start.input_file = "/dev/tty";
                      },
                      30, 20, "    Qabcdefghijklmno\npqrstuvwxyz0123\n"},
        LoginLineCase{"OutputToDevTty",
                      [](TerminalStart& start) {
                        start.columns = 20;
                        start.output_file = "/dev/tty";
                      },
                      30, 20, "    Qabcdefghijklmno\npqrstuvwxyz0123\n"},
        // A window nobody sized (0 x 0) is as wide as COLUMNS says, else 80 columns.
        LoginLineCase{
            "NoSizeTakes80",
            [](TerminalStart& start) {
              start.rows = start.columns = 0;
              start.environment.push_back("COLUMNS");
            },
            100, 80,
            "    Qabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvw"
            "\nxyzabcdefghijklmnopqr0123\n"},
        LoginLineCase{"NoSizeTakesColumns",
                      [](TerminalStart& start) {
                        start.rows = start.columns = 0;
                        start.environment.push_back("COLUMNS=30");
                      },
                      50, 30, "    Qabcdefghijklmnopqrstuvwxy\nzabcdefghijklmnopqrst0123\n"}),
    [](const auto& info) { return info.param.label; });

// A window made narrower while the program is stopped, which no resize signal tells it (the
// shell has the terminal then): continued in the foreground, the line is drawn again for the
// width the window has, and an edit at its start keeps to those rows.
TEST(TerminalOwnershipTest, WidthChangedWhileStoppedIsReadWhenContinued) {
  TerminalStart start = StartIn(ProgramPath(Program::Full), "C.UTF-8");
  start.as_job = true;
  start.columns = 40;
  Terminal terminal(start);
  const std::string letters = Letters(50);
  const std::string typed = TypedAtTheLogin(terminal, letters);
  terminal.Type("\x1a");
  const std::string stopped = terminal.Until("[stopped]\r\n");
  terminal.Resize(25, 20);
  terminal.Type("\n");
  const std::string continued = terminal.Until("0123");
  terminal.Type("\x01Q\n");
  const std::string echo = EchoBefore(terminal, UntilTheGreetingsKey("Q" + letters));
  screen_model::Screen screen(line_editor::Charset::kUtf8, 40);
  Draw(screen, kUtf8Login + typed + stopped);
  screen.Resize(20);
  Draw(screen, continued + echo);
  EXPECT_TEXT(RowsText(screen, 3),
              "    abcdefghijklmnop\nklmnopqrst0123[stopp\n\n"
              "    Qabcdefghijklmno\npqrstuvwxyzabcdefghi\njklmnopqrst0123\n");
}

// A terminal that is not the program's controlling one signals no resize at all: the width is
// read again before each edit, and the line drawn again when it changed. Each key is drawn
// before the next is typed, so that each move to the line's start and back keeps to its rows.
TEST(TerminalOwnershipTest, WidthOfATerminalThatIsNotTheControllingOneIsReadBeforeEachEdit) {
  TerminalStart start = StartIn(ProgramPath(Program::Full), "C.UTF-8");
  start.controlling_terminal = false;
  start.columns = 40;
  Terminal terminal(start);
  const std::string letters = Letters(50);
  const std::string typed = TypedAtTheLogin(terminal, letters);
  terminal.Resize(25, 20);
  std::string edited;
  for (const char* key : {"\x01", "Q", "Y"}) {
    terminal.Type(key);
    edited += terminal.During(200);
  }
  terminal.Type("\n");
  const std::string echo = EchoBefore(terminal, UntilTheGreetingsKey("QY" + letters));
  screen_model::Screen screen(line_editor::Charset::kUtf8, 40);
  Draw(screen, kUtf8Login + typed);
  screen.Resize(20);
  Draw(screen, edited + echo);
  EXPECT_TEXT(RowsText(screen, 3),
              "    QYabcdefghijklmn\nopqrstuvwxyzabcdefgh\nijklmnopqrst0123\n");
}

// A terminal that may not understand the requests about pastes (TERM dumb, empty or unset)
// gets none: the whole run shows the program's texts and nothing else.
TEST(TerminalOwnershipTest, NoPasteRequestsWhereTheTerminalMayNotUnderstandThem) {
  for (const std::string term : {"TERM=dumb", "TERM=", "TERM"}) {
    TerminalStart start = Lite();
    start.environment.push_back(term);
    Terminal terminal(start);
    ASSERT_TEXT(terminal.Next(kUtf8LiteMenu), kUtf8LiteMenu) << term;
    terminal.Answer("0\n", UntilKey(false, Farewell()));
    terminal.Type("x");
    EXPECT_TEXT(terminal.During(500), "\r\n") << term;
    EXPECT_TRUE(ExitedWith(terminal.Wait(5000), 0)) << term;
    EXPECT_TRUE(SameMode(terminal.Mode(), terminal.ShellMode())) << term;
  }
}

}  // namespace
