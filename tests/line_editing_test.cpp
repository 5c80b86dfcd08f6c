// Lines typed at a pseudo-terminal and edited with its keys, as a person corrects a name before
// Enter: on a UTF-8 terminal with and without IUTF8 and on a GB terminal, what the program
// stores (read back from a screen that shows it) and what the edited line looks like on the
// screen, through the tests' model of a terminal (two-column characters, rows wrapped at the
// window's width).
#include <signal.h>
#include <termios.h>

#include <string>
#include <vector>

#include "compare.h"
#include "expected.h"
#include "keys.h"
#include "screen_model.h"
#include "session.h"
#include "terminal.h"
#include "typed.h"

namespace {

enum class Kind { Utf8, Utf8WithIutf8, Gb };

bool IsGb(Kind kind) {
  return kind == Kind::Gb;
}

TerminalStart StartOn(Kind kind, Program program) {
  TerminalStart start =
      StartIn(ProgramPath(program), IsGb(kind) ? kUninstalledGbLocale : "C.UTF-8");
  start.shell_mode = [kind](termios& mode) {
    if (kind == Kind::Utf8WithIutf8) {
      mode.c_iflag |= IUTF8;
    } else {
      mode.c_iflag &= ~IUTF8;
    }
  };
  return start;
}

std::string ShownOn(Kind kind, const std::string& gbk) {
  return ::ShownOn(IsGb(kind), gbk);
}

// Typed text in the terminal's character set: `utf8` as typed on a UTF-8 terminal, `gbk` on a
// GB one.
struct Typed {
  std::string utf8;
  std::string gbk;
  const std::string& On(Kind kind) const { return IsGb(kind) ? gbk : utf8; }
};

const Typed kZhang{u8"张", "\xd5\xc5"}, kSan{u8"三", "\xc8\xfd"}, kLi{u8"李", "\xc0\xee"},
    kWang{u8"王", "\xcd\xf5"}, kWu{u8"五", "\xce\xe5"};

using namespace keys;

// What the terminal shows, read through a model of its screen: the requests for bracketed
// pastes, which draw nothing, left out.
class ShownScreen {
 public:
  ShownScreen(Kind kind, int columns)
      : screen_(IsGb(kind) ? line_editor::Charset::kGb : line_editor::Charset::kUtf8, columns) {}

  void Draw(const std::string& bytes) { screen_.Draw(WithoutPasteRequests(bytes)); }

  void Resize(int columns) { screen_.Resize(columns); }

  // The rows from `first` on, without the empty ones at the end, one per line.
  std::string Rows(int first) const { return screen_model::RowsText(screen_, first); }

 private:
  screen_model::Screen screen_;
};

// Opens the add screen of the lite edition just started on `terminal`; its name prompt waits.
void OpenTheNamePrompt(Terminal& terminal, Kind kind) {
  using namespace expect;
  ASSERT_TEXT(terminal.Next(kPastesOn + ShownOn(kind, kLiteMenu)),
              kPastesOn + ShownOn(kind, kLiteMenu));
  terminal.Answer("1\n", ShownOn(kind, kAddNamePrompt));
}

struct EditCase {
  std::string label;
  Kind kind;
  std::vector<std::string> keys;  // typed in one go, then Enter
  std::string stored;             // the user name the greeting shows
  // The rows from the prompt's on, as a person reads them when Enter is typed, one per line.
  std::string rows;
  std::function<void(termios&)> shell_mode = nullptr;
  unsigned short columns = 80;
};
void PrintTo(const EditCase& c, std::ostream* os) {
  *os << c.label;
}

std::string Join(const std::vector<std::string>& parts) {
  std::string joined;
  for (const std::string& part : parts)
    joined += part;
  return joined;
}

class LineEditingTest : public ::testing::TestWithParam<EditCase> {};

// At the login: the keys and Enter; the greeting shows the name as stored, byte for byte, and
// the screen showed the edited line as it was stored.
TEST_P(LineEditingTest, StoresWhatTheLineShows) {
  const EditCase& c = GetParam();
  TerminalStart start = StartOn(c.kind, Program::Full);
  start.columns = c.columns;
  if (c.shell_mode) {
    const auto charset_mode = start.shell_mode;
    start.shell_mode = [charset_mode, &c](termios& mode) {
      charset_mode(mode);
      c.shell_mode(mode);
    };
  }
  Terminal terminal(start);
  const std::string login = kPastesOn + ShownOn(c.kind, expect::kLoginPrompt);
  ASSERT_TEXT(terminal.Next(login), login);
  terminal.Type(Join(c.keys) + "\n");
  const std::string greeting = ShownOn(c.kind, "\f\n\n\t※欢迎回家※\n\t   ") + c.stored +
                               OnTerminal("\n\n") + UntilKey(IsGb(c.kind), expect::kPause);
  const std::string echo = EchoBefore(terminal, greeting);
  ShownScreen screen(c.kind, c.columns);
  screen.Draw(login + echo);
  EXPECT_TEXT(screen.Rows(3), c.rows);
}

std::vector<EditCase> EditCases() {
  std::vector<EditCase> cases;
  for (Kind kind : {Kind::Utf8, Kind::Utf8WithIutf8, Kind::Gb}) {
    const std::string name = kind == Kind::Utf8 ? "Utf8" : kind == Kind::Gb ? "Gb" : "Utf8Iutf8";
    const auto on = [kind](const Typed& typed) { return typed.On(kind); };
    const std::string zhang = on(kZhang), san = on(kSan), li = on(kLi), wang = on(kWang),
                      wu = on(kWu);
    const auto add = [&](const std::string& label, std::vector<std::string> keys,
                         const std::string& stored, const std::string& rows,
                         std::function<void(termios&)> shell_mode = nullptr) {
      cases.push_back({name + label, kind, std::move(keys), stored, rows, shell_mode});
    };
    add("Erase", {zhang, "\x7f", li}, li, "    " + li + "\n");
    add("EraseWithCtrlH", {zhang, san, "\x08", li}, zhang + li, "    " + zhang + li + "\n");
    add("EraseKeyCtrlHWithDel", {"ab", zhang, "\x7f\x7f", li}, "a" + li, "    a" + li + "\n",
        [](termios& mode) { mode.c_cc[VERASE] = 0x08; });
    add("Kill", {zhang, san, "\x15", wang, wu}, wang + wu, "    " + wang + wu + "\n");
    add("WordErase", {"x", zhang, san, "\x17", li}, li, "    " + li + "\n");
    // The name read is the line's first word.
    add("WordEraseTakesATabForABlank", {"a\tb", "\x17"}, "a", "    a\n");
    add("LiteralNext", {zhang, "\x16\x7f", li}, zhang + "\x7f" + li,
        "    " + zhang + "^?" + li + "\n");
    add("Reprint", {zhang, "\x12", san}, zhang + san, "    " + zhang + "^R\n" + zhang + san + "\n");
    // Ctrl-D after some text hands it over; the word goes on until the Enter that follows.
    add("EndOfFileAfterText", {zhang, "\x04", san}, zhang + san, "    " + zhang + san + "\n");
    add("LeftThenInsert", {zhang, san, kLeft, li}, zhang + li + san,
        "    " + zhang + li + san + "\n");
    add("CtrlBAndCtrlF", {zhang, san, "\x02\x02", li, "\x06", wang}, li + zhang + wang + san,
        "    " + li + zhang + wang + san + "\n");
    add("HomeAndEnd", {zhang, kHome, san, kEnd, li}, san + zhang + li,
        "    " + san + zhang + li + "\n");
    add("HomeAndEndAsSs3", {zhang, "\x1bOH", san, "\x1bOF", li}, san + zhang + li,
        "    " + san + zhang + li + "\n");
    add("HomeAndEndAsTilde", {zhang, "\x1b[1~", san, "\x1b[4~", li, "\x1b[7~", wang, "\x1b[8~", wu},
        wang + san + zhang + li + wu, "    " + wang + san + zhang + li + wu + "\n");
    add("CtrlAAndCtrlE", {zhang, "\x01", san, "\x05", li}, san + zhang + li,
        "    " + san + zhang + li + "\n");
    add("EraseInTheMiddle", {zhang, san, li, kLeft, "\x7f"}, zhang + li,
        "    " + zhang + li + "\n");
    add("Delete", {zhang, san, li, kHome, kRight, "\x1b[3~"}, zhang + li,
        "    " + zhang + li + "\n");
    add("KillToTheEnd", {zhang, san, li, kLeft, kLeft, "\x0b"}, zhang, "    " + zhang + "\n");
    add("KillBeforeTheCursor", {zhang, san, li, kLeft, "\x15"}, li, "    " + li + "\n");
    add("WordEraseBeforeTheCursor", {"abc de", Times(3, kLeft), "\x17"}, "de", "     de\n");
    add("WordMovesWithCtrl", {"cd ef", "\x1b[1;5D\x1b[1;5D", zhang, "\x1b[1;5C", li},
        zhang + "cd" + li, "    " + zhang + "cd" + li + " ef\n");
    add("WordMovesWithAlt",
        {"cd ef",
         "\x1b"
         "b\x1b"
         "b",
         zhang,
         "\x1b"
         "f",
         li},
        zhang + "cd" + li, "    " + zhang + "cd" + li + " ef\n");
    add("ShiftLeftIsLeft", {"ab", "\x1b[1;2D", zhang}, "a" + zhang + "b", "    a" + zhang + "b\n");
    // Keys the editor does not know are taken whole and leave nothing in the line.
    add("UnknownKeys",
        {"a", "\x1bOP", "\x1b[5~", "\x1b[2~", "\x1b[15~", "\x1b[1;5A", "\x1bx", "\x07", "b"}, "ab",
        "    ab\n");
    // Up with no earlier line gives nothing; Down gives back the line being typed.
    add("UpAndDownWithoutHistory", {"ab", kUp, kDown, "c"}, "abc", "    abc\n");
  }
  // Characters at the edges: a combining mark goes with the letter before it, and the emoji and
  // the GB18030 characters of Hangul and the radicals take two columns.
  cases.push_back({"Utf8CombiningMarkErasedWithItsLetter",
                   Kind::Utf8,
                   {"ae\xcc\x81", "\x7f", "b"},
                   "ab",
                   "    ab\n"});
  cases.push_back(
      {"Utf8EmojiErasedWhole", Kind::Utf8, {u8"✅⭐☕⌚", "\x7f\x7f", "a"}, u8"✅⭐a", u8"    ✅⭐a\n"});
  cases.push_back(
      {"Utf8TwoByteCharacterErasedWhole", Kind::Utf8, {u8"°§", "\x7f", "a"}, u8"°a", u8"    °a\n"});
  cases.push_back({"GbHangulAndRadicalErasedWhole",
                   Kind::Gb,
                   {"\x82\x37\xcf\x35\x81\x39\x81\x39", "\x7f", "a"},
                   "\x82\x37\xcf\x35"
                   "a",
                   "    \x82\x37\xcf\x35"
                   "a\n"});
  // GB lead bytes at both ends of their range, a trail byte of 0x80, and four-byte GB18030
  // characters, one whose third byte is the highest.
  for (const auto& [label, character] : std::vector<std::pair<std::string, std::string>>{
           {"GbLowestLead", "\x81\x40"},
           {"GbHighestLead", "\xfe\xfe"},
           {"GbTrail80", "\x81\x80"},
           {"Gb18030FourByte", "\x81\x30\x81\x30"},
           {"Gb18030ThirdByteFe", "\x81\x30\xfe\x30"}}) {
    cases.push_back({label, Kind::Gb, {character, "\x7f", "b"}, "b", "    b\n"});
  }
  // A line over three rows of a 20-column terminal, edited in its middle row and erased back
  // across both row ends.
  const std::string long_line = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJ";  // 46
  cases.push_back(
      {"WrappedLineEditedInItsMiddleRow",
       Kind::Utf8,
       {long_line, Times(20, kLeft), u8"张"},
       "abcdefghijklmnopqrstuvwxyz" + std::string(u8"张") + "0123456789ABCDEFGHIJ",
       "    abcdefghijklmnop\nqrstuvwxyz" + std::string(u8"张") + "01234567\n89ABCDEFGHIJ\n",
       nullptr,
       20});
  cases.push_back({"WrappedLineErasedAcrossBothRowEnds",
                   Kind::Utf8,
                   {long_line, Times(40, "\x7f"), "x"},
                   "abcdefx",
                   "    abcdefx\n",
                   nullptr,
                   20});
  // A wide character that does not fit at a row's end starts the next row.
  cases.push_back({"WideCharacterAtARowsEnd",
                   Kind::Utf8,
                   {"abcdefghijklmno", u8"张", "z"},
                   "abcdefghijklmno" + std::string(u8"张") + "z",
                   "    abcdefghijklmno\n" + std::string(u8"张") + "z\n",
                   nullptr,
                   20});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, LineEditingTest, ::testing::ValuesIn(EditCases()),
                         [](const auto& info) { return info.param.label; });

// Up and Down over the lines typed earlier in the run, at later prompts of the lite edition: a
// recalled line is edited and entered as a new one.
TEST(LineEditingTest, HistoryRecallsEarlierLines) {
  using namespace expect;
  Terminal terminal(StartOn(Kind::Utf8, Program::Lite));
  OpenTheNamePrompt(terminal, Kind::Utf8);
  terminal.Type(kZhang.utf8 + " 1 30 1 x\n");
  terminal.Until(ShownOn(Kind::Utf8, AddedScreen("\xd5\xc5")));
  terminal.Type("1\n");
  terminal.Until(ShownOn(Kind::Utf8, kAddNamePrompt));
  // Up twice: "1", then the contact's line; its name is changed and the rest kept.
  terminal.Type(kUp + kUp + "\x01\x1b[3~" + kLi.utf8 + "\n");
  const std::string added = terminal.Until(u8"2:返回主菜单\r\n");
  EXPECT_TEXT(LastScreen(added), ShownOn(Kind::Utf8, AddedScreen("\xc0\xee")));
  terminal.Type("2\n");
  terminal.Until(ShownOn(Kind::Utf8, kLiteMenu));
  terminal.Type("2\n");
  const std::string listed = terminal.Until(UntilKey(false, kPause));
  EXPECT_TEXT(LastScreen(listed),
              UntilKey(false, Head(kList) + Record("\xd5\xc5", 1, 30, "1", "x") +
                                  Record("\xc0\xee", 1, 30, "1", "x") + kPause));
}

// A resize while a line is being typed: the line is drawn again at the new width, edited there,
// and stored as the screen shows it.
TEST(LineEditingTest, ResizeMidLineDrawsTheLineAgain) {
  Terminal terminal(StartOn(Kind::Utf8, Program::Full));
  const std::string login = kPastesOn + ShownOn(Kind::Utf8, expect::kLoginPrompt);
  ASSERT_TEXT(terminal.Next(login), login);
  const std::string line = "abcdefghijklmnopqrstuvwxyz" + kZhang.utf8 + "0123456789";
  terminal.Type(line);
  const std::string before = terminal.Until("789");
  terminal.Resize(25, 16);
  // The line drawn again for the new width ends as it did.
  const std::string redrawn = terminal.Until("789");
  terminal.Type(kLeft + "x\n");
  const std::string greeting =
      UntilKey(false, expect::Greeting("abcdefghijklmnopqrstuvwxyz" + kZhang.gbk + "012345678x9"));
  const std::string after = EchoBefore(terminal, greeting);
  ShownScreen screen(Kind::Utf8, 80);
  screen.Draw(login + before);
  screen.Resize(16);
  screen.Draw(redrawn + after);
  EXPECT_TEXT(screen.Rows(3), "    abcdefghijkl\nmnopqrstuvwxyz" + kZhang.utf8 + "\n012345678x9\n");
}

// Ctrl-D on an empty line is the end of the input: the farewell, and status 0.
TEST(LineEditingTest, EndOfFileOnAnEmptyLineEndsTheRun) {
  Terminal terminal(StartOn(Kind::Utf8, Program::Full));
  const std::string login = kPastesOn + ShownOn(Kind::Utf8, expect::kLoginPrompt);
  ASSERT_TEXT(terminal.Next(login), login);
  terminal.Type("\x04");
  EndAtTheFarewell(terminal, "");
}

// Ctrl-D after some text hands the text over without ending the word: the answer waits for
// more; a second Ctrl-D, on an empty line, ends the answer; a third ends the input.
TEST(LineEditingTest, EndOfFileAfterTextEndsTheAnswerThenTheInput) {
  using namespace expect;
  Terminal terminal(StartOn(Kind::Utf8, Program::Lite));
  OpenTheNamePrompt(terminal, Kind::Utf8);
  terminal.Type("ann\x04");
  ASSERT_TEXT(terminal.Next("ann"), "ann");
  EXPECT_TEXT(terminal.During(300), "") << "the name ended at the first Ctrl-D";
  terminal.Type("\x04");
  EXPECT_TEXT(terminal.Next(ShownOn(Kind::Utf8, kSexQuestion)), ShownOn(Kind::Utf8, kSexQuestion));
  terminal.Type("\x04");
  const std::string farewell = UntilKey(false, Farewell());
  EXPECT_TEXT(terminal.Next(farewell), farewell);
}

// The lite edition edits its lines the same way: a contact's name corrected before Enter is
// added as it was shown.
TEST(LineEditingTest, LiteEditionStoresTheCorrectedName) {
  using namespace expect;
  for (Kind kind : {Kind::Utf8, Kind::Gb}) {
    Terminal terminal(StartOn(kind, Program::Lite));
    OpenTheNamePrompt(terminal, kind);
    const std::string zhang = kZhang.On(kind), li = kLi.On(kind);
    terminal.Type(zhang + "\x7f" + li + " 1 30 1 x\n");
    const std::string added = ShownOn(kind, kQuestionsAfterTheName + AddedScreen(kLi.gbk));
    const std::string echo = EchoBefore(terminal, added);
    ShownScreen screen(kind, 80);
    screen.Draw(ShownOn(kind, kAddNamePrompt) + echo);
    EXPECT_TEXT(screen.Rows(3), li + " 1 30 1 x\n");
  }
}

// The shell's mode without echo (as `stty -echo` leaves it): the line is edited, nothing shown.
TEST(LineEditingTest, NothingIsEchoedWhenTheShellModeHasEchoOff) {
  TerminalStart start = StartOn(Kind::Utf8, Program::Full);
  start.shell_mode = [](termios& mode) { mode.c_lflag &= ~ECHO; };
  Terminal terminal(start);
  const std::string login = kPastesOn + ShownOn(Kind::Utf8, expect::kLoginPrompt);
  ASSERT_TEXT(terminal.Next(login), login);
  terminal.Type(kZhang.utf8 + "\x7f" + "bob\n");
  const std::string shown = UntilKey(false, expect::Greeting("bob"));
  EXPECT_TEXT(terminal.Next(shown), shown);
}

// A script pasted into the terminal at once, far more than the terminal's buffer: every line
// reaches its read in order, and the listing at its end shows every contact.
TEST(LineEditingTest, PastedLinesReachTheReadsInOrder) {
  using namespace expect;
  constexpr int kContacts = 300;
  std::string script, records;
  for (int i = 0; i < kContacts; ++i) {
    const std::string name = "p" + std::to_string(i);
    script += typed::AddContact(name, 1 + i % 2, i, std::to_string(1000 + i), "addr");
    records += Record(name, 1 + i % 2, i, std::to_string(1000 + i), "addr");
  }
  // The keys for the listing's pause and the farewell's are typed ahead with the rest, the last
  // one on a line of its own that has not ended.
  script += typed::ListContacts() + "x" + typed::Leave() + " ";
  Terminal terminal(StartOn(Kind::Utf8, Program::Lite));
  ASSERT_TEXT(terminal.Next(kPastesOn + ShownOn(Kind::Utf8, kLiteMenu)),
              kPastesOn + ShownOn(Kind::Utf8, kLiteMenu));
  std::string shown = terminal.TypeInPieces(script, 1024);
  const std::string farewell = ShownOn(Kind::Utf8, Farewell()) + kPastesOff;
  const auto ends_with_farewell = [&] {
    return shown.size() >= farewell.size() &&
           shown.compare(shown.size() - farewell.size(), farewell.size(), farewell) == 0;
  };
  for (int waited = 0; waited < 10000 && !ends_with_farewell(); waited += 100)
    shown += terminal.During(100);
  // The last listing, from its clear to its waiting line, is shown whole.
  const std::string listing = UntilKey(false, Head(kList) + records + kPause);
  const std::size_t at = shown.rfind(kClear + ShownOn(Kind::Utf8, kList));
  ASSERT_NE(at, std::string::npos);
  EXPECT_TEXT(shown.substr(at, listing.size()), listing);
  EXPECT_TRUE(ends_with_farewell());
  const int status = terminal.Wait(5000);
  EXPECT_TRUE(ExitedWith(status, 0)) << "status " << status;
}

// Stopped with Ctrl-Z in the middle of a line and continued: the shell has its own mode while
// the program is stopped, and the line typed so far is kept, drawn again and finished.
TEST(LineEditingTest, StopAndContinueKeepTheLine) {
  TerminalStart start = StartOn(Kind::Utf8, Program::Full);
  start.as_job = true;
  Terminal terminal(start);
  const std::string login = kPastesOn + ShownOn(Kind::Utf8, expect::kLoginPrompt);
  ASSERT_TEXT(terminal.Next(login), login);
  terminal.Type(kZhang.utf8);
  ASSERT_TEXT(terminal.Next(kZhang.utf8), kZhang.utf8);
  terminal.Type("\x1a");
  ASSERT_TEXT(terminal.Next(kPastesOff + "[stopped]\r\n"), kPastesOff + "[stopped]\r\n");
  EXPECT_TRUE(SameMode(terminal.Mode(), terminal.ShellMode()));
  terminal.Type("\n");
  // The shell's echo of the line that continues the job, then the row drawn again: the
  // prompt's part of it and the line.
  const std::string again = "\r\n" + DrawnAgain("    " + kZhang.utf8);
  ASSERT_TEXT(terminal.Next(again), again);
  terminal.Type(kSan.utf8 + "\n");
  const std::string shown =
      kSan.utf8 + "\r\n" + UntilKey(false, expect::Greeting(kZhang.gbk + kSan.gbk));
  EXPECT_TEXT(terminal.Next(shown), shown);
}

}  // namespace
