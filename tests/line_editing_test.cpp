// Lines typed at a pseudo-terminal and edited with its keys, as a person corrects a name before
// Enter: on a UTF-8 terminal with and without IUTF8 and on a GB terminal, what the program
// stores (read back from a screen that shows it) and what the edited line looks like on the
// screen, through a small model of a terminal that knows two-column characters.
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>

#include <string>
#include <vector>

#include "compare.h"
#include "expected.h"
#include "session.h"
#include "terminal.h"
#include "typed.h"

namespace {

const std::string kClear = "\x1b[H\x1b[2J\x1b[3J";

enum class Kind { Utf8, Utf8WithIutf8, Gb };

bool IsGb(Kind kind) {
  return kind == Kind::Gb;
}

// A terminal's cells, as a person reads them: each character in one cell or, East Asian wide
// ones, in two; backspace moves one cell left; the program's clear empties the screen.
class Screen {
 public:
  explicit Screen(bool gb) : gb_(gb) {}

  void Draw(const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
      if (bytes.compare(i, kClear.size(), kClear) == 0) {
        rows_.assign(1, {});
        row_ = column_ = 0;
        i += kClear.size();
        continue;
      }
      const unsigned char byte = bytes[i];
      if (byte == '\r') {
        column_ = 0;
        ++i;
      } else if (byte == '\n') {
        ++row_;
        ++i;
      } else if (byte == '\b') {
        if (column_ > 0) --column_;
        ++i;
      } else {
        const std::size_t size = CharacterSize(bytes, i);
        Put(bytes.substr(i, size));
        i += size;
      }
    }
  }

  // The row without its trailing blanks.
  std::string Row(int row) const {
    if (row >= static_cast<int>(rows_.size())) return "";
    std::string text;
    for (const std::string& cell : rows_[row])
      text += cell;
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }

 private:
  std::size_t CharacterSize(const std::string& bytes, std::size_t i) const {
    const unsigned char lead = bytes[i];
    if (lead < 0x80) return 1;
    if (gb_) return i + 1 < bytes.size() && bytes[i + 1] >= '0' && bytes[i + 1] <= '9' ? 4 : 2;
    return lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
  }

  // Two cells for the characters of the test that are wide: every GB double-byte one, and the
  // UTF-8 ideographs and fullwidth forms.
  int Width(const std::string& character) const {
    if (character.size() == 1) return 1;
    if (gb_) return character.size() == 2 ? 2 : 1;
    return character.size() == 3 && static_cast<unsigned char>(character[0]) >= 0xe3 ? 2 : 1;
  }

  void Put(const std::string& character) {
    if (static_cast<int>(rows_.size()) <= row_) rows_.resize(row_ + 1);
    std::vector<std::string>& row = rows_[row_];
    const int width = Width(character);
    if (static_cast<int>(row.size()) < column_ + width) row.resize(column_ + width, " ");
    row[column_] = character;
    if (width == 2) row[column_ + 1] = "";  // the second half of the character
    column_ += width;
  }

  bool gb_;
  std::vector<std::vector<std::string>> rows_ = {{}};
  int row_ = 0, column_ = 0;
};

TerminalStart StartOn(Kind kind, Program program) {
  // A locale that declares GB18030 by its name, installed nowhere: the terminal then is a GB one.
  TerminalStart start = StartIn(ProgramPath(program), IsGb(kind) ? "xx_XX.GB18030" : "C.UTF-8");
  start.shell_mode = [kind](termios& mode) {
    if (kind == Kind::Utf8WithIutf8) {
      mode.c_iflag |= IUTF8;
    } else {
      mode.c_iflag &= ~IUTF8;
    }
  };
  return start;
}

// The program's GBK text as the terminal shows it: unconverted on a GB terminal, as UTF-8 on any
// other; each clear as its escape sequence, line ends as CR LF.
std::string ShownOn(Kind kind, const std::string& gbk) {
  std::string text = IsGb(kind) ? gbk : GbkToUtf8(gbk);
  std::string shown;
  for (char c : text)
    shown += c == '\f' ? kClear : std::string(1, c);
  return OnTerminal(shown);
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

// Erasing n columns, as the editor shows it.
std::string Back(int columns) {
  return std::string(columns, '\b') + std::string(columns, ' ') + std::string(columns, '\b');
}

struct EditCase {
  std::string label;
  Kind kind;
  std::vector<std::string> keys;  // typed in one go, then Enter
  std::string stored;             // the user name the greeting shows
  std::string echo;               // what the terminal shows from the prompt to the Enter
  std::string row;                // the prompt's row as a person reads it, and any row after it
  std::function<void(termios&)> shell_mode = nullptr;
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

// At the login: the keys and Enter, then the greeting shows the name as stored, byte for byte,
// and the edited line shows what was stored.
TEST_P(LineEditingTest, StoresWhatTheLineShows) {
  const EditCase& c = GetParam();
  TerminalStart start = StartOn(c.kind, Program::Full);
  if (c.shell_mode) {
    const auto charset_mode = start.shell_mode;
    start.shell_mode = [charset_mode, &c](termios& mode) {
      charset_mode(mode);
      c.shell_mode(mode);
    };
  }
  Terminal terminal(start);
  const std::string login = ShownOn(c.kind, expect::kLoginPrompt);
  ASSERT_TEXT(terminal.Next(login), login);
  terminal.Type(Join(c.keys) + "\n");
  const std::string shown = c.echo + "\r\n" + ShownOn(c.kind, "\f\n\n\t※欢迎回家※\n\t   ") +
                            c.stored + OnTerminal("\n\n") +
                            ShownOn(c.kind, expect::kPause.substr(0, expect::kPause.size() - 1));
  ASSERT_TEXT(terminal.Next(shown), shown);
  Screen screen(IsGb(c.kind));
  screen.Draw(login + c.echo);
  EXPECT_TEXT(screen.Row(3) + "|" + screen.Row(4), c.row);
}

std::vector<EditCase> EditCases() {
  std::vector<EditCase> cases;
  for (Kind kind : {Kind::Utf8, Kind::Utf8WithIutf8, Kind::Gb}) {
    const std::string name = kind == Kind::Utf8 ? "Utf8" : kind == Kind::Gb ? "Gb" : "Utf8Iutf8";
    const auto on = [kind](const Typed& typed) { return typed.On(kind); };
    const std::string zhang = on(kZhang), san = on(kSan), li = on(kLi), wang = on(kWang),
                      wu = on(kWu);
    cases.push_back(
        {name + "Erase", kind, {zhang, "\x7f", li}, li, zhang + Back(2) + li, "    " + li + "|"});
    cases.push_back({name + "EraseWithCtrlH",
                     kind,
                     {zhang, san, "\x08", li},
                     zhang + li,
                     zhang + san + Back(2) + li,
                     "    " + zhang + li + "|"});
    cases.push_back({name + "EraseKeyCtrlHWithDel",
                     kind,
                     {"ab", zhang, "\x7f\x7f", li},
                     "a" + li,
                     "ab" + zhang + Back(2) + Back(1) + li,
                     "    a" + li + "|",
                     [](termios& mode) { mode.c_cc[VERASE] = 0x08; }});
    cases.push_back({name + "Kill",
                     kind,
                     {zhang, san, "\x15", wang, wu},
                     wang + wu,
                     zhang + san + Back(2) + Back(2) + wang + wu,
                     "    " + wang + wu + "|"});
    cases.push_back({name + "WordErase",
                     kind,
                     {"x", zhang, san, "\x17", li},
                     li,
                     "x" + zhang + san + Back(2) + Back(2) + Back(1) + li,
                     "    " + li + "|"});
    cases.push_back({name + "LiteralNext",
                     kind,
                     {zhang, "\x16\x7f", li},
                     zhang + "\x7f" + li,
                     zhang + "^?" + li,
                     "    " + zhang + "^?" + li + "|"});
    cases.push_back({name + "Reprint",
                     kind,
                     {zhang, "\x12", san},
                     zhang + san,
                     zhang + "^R\r\n" + zhang + san,
                     "    " + zhang + "^R|" + zhang + san});
    // Ctrl-D after some text hands it over; the word goes on until the Enter that follows.
    cases.push_back({name + "EndOfFileAfterText",
                     kind,
                     {zhang, "\x04", san},
                     zhang + san,
                     zhang + san,
                     "    " + zhang + san + "|"});
  }
  // GB lead bytes at both ends of their range, and a four-byte GB18030 character one column wide.
  const struct {
    const char* label;
    std::string character;
    int columns;
  } kGbEnds[] = {{"GbLowestLead", "\x81\x40", 2},
                 {"GbHighestLead", "\xfe\xfe", 2},
                 {"Gb18030FourByte", "\x81\x30\x81\x30", 1}};
  for (const auto& end : kGbEnds) {
    cases.push_back({end.label,
                     Kind::Gb,
                     {end.character, "\x7f", "b"},
                     "b",
                     end.character + Back(end.columns) + "b",
                     "    b|"});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, LineEditingTest, ::testing::ValuesIn(EditCases()),
                         [](const auto& info) { return info.param.label; });

// Ctrl-D on an empty line is the end of the input: the farewell, and status 0.
TEST(LineEditingTest, EndOfFileOnAnEmptyLineEndsTheRun) {
  Terminal terminal(StartOn(Kind::Utf8, Program::Full));
  const std::string login = ShownOn(Kind::Utf8, expect::kLoginPrompt);
  ASSERT_TEXT(terminal.Next(login), login);
  terminal.Type("\x04");
  const std::string farewell = ShownOn(Kind::Utf8, "\f\n欢迎下次使用!\n\n请按任意键继续. . .");
  ASSERT_TEXT(terminal.Next(farewell), farewell);
  terminal.Type("x");
  EXPECT_TEXT(terminal.Next("\r\n"), "\r\n");
  const int status = terminal.Wait(5000);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  EXPECT_TRUE(SameMode(terminal.Mode(), terminal.ShellMode()));
}

// The lite edition edits its lines the same way: a contact's name corrected before Enter is
// added as it was shown.
TEST(LineEditingTest, LiteEditionStoresTheCorrectedName) {
  using namespace expect;
  for (Kind kind : {Kind::Utf8, Kind::Gb}) {
    Terminal terminal(StartOn(kind, Program::Lite));
    ASSERT_TEXT(terminal.Next(ShownOn(kind, kLiteMenu)), ShownOn(kind, kLiteMenu));
    terminal.Answer("1\n", ShownOn(kind, Head(kAdd) + "请输入姓名:\n"));
    const std::string zhang = kZhang.On(kind), li = kLi.On(kind);
    terminal.Type(zhang + "\x7f" + li + " 1 30 1 x\n");
    const std::string shown = zhang + Back(2) + li + OnTerminal(" 1 30 1 x\n") +
                              ShownOn(kind, kSexQuestion +
                                                "请输入年龄:\n请输入电话号码:\n"
                                                "请输入家庭住址:\n" +
                                                Head(kAdd) + "※※已经成功添加联系人:<") +
                              li + ShownOn(kind, ">!※※\n\n1:继续添加    2:返回主菜单\n");
    EXPECT_TEXT(terminal.Next(shown), shown);
  }
}

// The shell's mode without echo (as `stty -echo` leaves it): the line is edited, nothing shown.
TEST(LineEditingTest, NothingIsEchoedWhenTheShellModeHasEchoOff) {
  TerminalStart start = StartOn(Kind::Utf8, Program::Full);
  start.shell_mode = [](termios& mode) { mode.c_lflag &= ~ECHO; };
  Terminal terminal(start);
  const std::string login = ShownOn(Kind::Utf8, expect::kLoginPrompt);
  ASSERT_TEXT(terminal.Next(login), login);
  terminal.Type(kZhang.utf8 + "\x7f" + "bob\n");
  const std::string greeting = ShownOn(Kind::Utf8, expect::Greeting("bob"));
  const std::string shown = greeting.substr(0, greeting.size() - 2);  // the line end comes later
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
  ASSERT_TEXT(terminal.Next(ShownOn(Kind::Utf8, kLiteMenu)), ShownOn(Kind::Utf8, kLiteMenu));
  for (std::size_t at = 0; at < script.size(); at += 1024)
    terminal.Type(script.substr(at, 1024));
  const std::string farewell = ShownOn(Kind::Utf8, "\f\n欢迎下次使用!\n\n" + expect::kPause);
  std::string shown;
  const auto ends_with_farewell = [&] {
    return shown.size() >= farewell.size() &&
           shown.compare(shown.size() - farewell.size(), farewell.size(), farewell) == 0;
  };
  for (int waited = 0; waited < 10000 && !ends_with_farewell(); waited += 100)
    shown += terminal.During(100);
  // The last listing, from its clear to its waiting line, is shown whole.
  const std::string listing = ShownOn(Kind::Utf8, Head(kList) + records + "请按任意键继续. . .");
  const std::size_t at = shown.rfind(kClear + ShownOn(Kind::Utf8, kList));
  ASSERT_NE(at, std::string::npos);
  EXPECT_TEXT(shown.substr(at, listing.size()), listing);
  EXPECT_TRUE(ends_with_farewell());
  const int status = terminal.Wait(5000);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

// Stopped with Ctrl-Z in the middle of a line and continued: the shell has its own mode while
// the program is stopped, and the line typed so far is kept, drawn again and finished.
TEST(LineEditingTest, StopAndContinueKeepTheLine) {
  TerminalStart start = StartOn(Kind::Utf8, Program::Full);
  start.as_job = true;
  Terminal terminal(start);
  const std::string login = ShownOn(Kind::Utf8, expect::kLoginPrompt);
  ASSERT_TEXT(terminal.Next(login), login);
  terminal.Type(kZhang.utf8);
  ASSERT_TEXT(terminal.Next(kZhang.utf8), kZhang.utf8);
  terminal.Type("\x1a");
  ASSERT_TEXT(terminal.Next("[stopped]\r\n"), "[stopped]\r\n");
  EXPECT_TRUE(SameMode(terminal.Mode(), terminal.ShellMode()));
  terminal.Type("\n");
  // The shell's echo of the line that continues the job, then the line drawn again.
  ASSERT_TEXT(terminal.Next("\r\n" + kZhang.utf8), "\r\n" + kZhang.utf8);
  terminal.Type(kSan.utf8 + "\n");
  const std::string greeting = ShownOn(Kind::Utf8, expect::Greeting(kZhang.gbk + kSan.gbk));
  const std::string shown = kSan.utf8 + "\r\n" + greeting.substr(0, greeting.size() - 2);
  EXPECT_TEXT(terminal.Next(shown), shown);
}

}  // namespace
