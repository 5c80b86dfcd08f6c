// The Windows build in a real Windows console: wine's console on a pseudo-terminal, the one place
// here where cls, pause, the code pages and the console's own text conversion run. With
// LANG=C.UTF-8, wine draws the console's characters as UTF-8 on the Unix side; a small model of
// its screen turns that drawing back into the rows a person reads, and each screen is compared
// whole with the expected one.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "compare.h"
#include "expected.h"
#include "session.h"
#include "terminal.h"

namespace {

using namespace expect;

// The console's character cells: one cell for each character, as wine's console keeps them (so
// its tabs reach a stop of 8 counted in characters), rows that wrap at the window's width, and
// rows that scroll. The console moves its cursor to the next row as soon as a row is full; the
// terminal that wine draws on, only when the next character comes.
class Screen {
 public:
  Screen(int rows, int columns) : rows_(rows), columns_(columns) {}

  // Text as a program writes it: "\n" ends a line, a tab moves to the next stop.
  void Write(const std::string& utf8) {
    for (size_t i = 0; i < utf8.size();) {
      const std::string character = Character(utf8, i);
      if (character == "\n") {
        column_ = 0;
        LineFeed();
      } else if (character == "\t") {
        do
          Put(" ");
        while (column_ % 8 != 0);
      } else {
        Put(character);
      }
      if (column_ == columns_) {
        column_ = 0;
        LineFeed();
      }
    }
  }

  // wine's drawing: text, CR, LF and the few control sequences it sends. Returns how much of
  // `vt` it drew: a control sequence or a character still cut short waits for the rest.
  size_t Draw(const std::string& vt) {
    size_t i = 0;
    while (i < vt.size()) {
      if (vt[i] == '\x1b' && i + 1 < vt.size() && vt[i + 1] == '[') {
        size_t end = i + 2;
        while (end < vt.size() && !(vt[end] >= '@' && vt[end] <= '~'))
          ++end;
        if (end == vt.size()) break;
        Control(vt.substr(i + 2, end - i - 2), vt[end]);
        i = end + 1;
      } else if (vt[i] == '\x1b' && i + 1 == vt.size()) {
        break;
      } else if (vt[i] == '\r') {
        column_ = 0;
        ++i;
      } else if (vt[i] == '\n') {
        LineFeed();
        ++i;
      } else {
        if (i + CharacterSize(vt[i]) > vt.size()) break;
        Put(Character(vt, i));
      }
    }
    return i;
  }

  // The row without its trailing blanks.
  std::string Row(int row) const {
    std::string text;
    for (const std::string& cell : rows_[row])
      text += cell;
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }

  // The row up to the cursor, blanks included.
  std::string RowToCursor() const {
    std::string text;
    for (int column = 0; column < column_; ++column)
      text += column < static_cast<int>(rows_[row_].size()) ? rows_[row_][column] : " ";
    return text;
  }

  int CursorRow() const { return row_; }

  // Every row, with the blank rows at the bottom left out.
  std::string Text() const {
    int last = static_cast<int>(rows_.size()) - 1;
    while (last >= 0 && Row(last).empty())
      --last;
    return Rows(last + 1);
  }

  // The first `count` rows, each ended.
  std::string Rows(int count) const {
    std::string text;
    for (int row = 0; row < count; ++row)
      text += Row(row) + "\n";
    return text;
  }

 private:
  static size_t CharacterSize(unsigned char lead) {
    return lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
  }

  static std::string Character(const std::string& utf8, size_t& i) {
    const size_t size = CharacterSize(utf8[i]);
    const std::string character = utf8.substr(i, size);
    i += size;
    return character;
  }

  void Control(const std::string& parameters, char final) {
    const int n = parameters.empty() || parameters[0] == '?' ? 0 : std::stoi(parameters);
    switch (final) {
      case 'H': {  // row;column, from 1; none is the top left
        const size_t semicolon = parameters.find(';');
        row_ = parameters.empty() ? 0 : n - 1;
        column_ =
            semicolon == std::string::npos ? 0 : std::stoi(parameters.substr(semicolon + 1)) - 1;
        break;
      }
      case 'K':  // erase to the end of the line
        if (static_cast<int>(rows_[row_].size()) > column_) rows_[row_].resize(column_);
        break;
      case 'C':
        column_ += std::max(n, 1);
        break;
      case 'J':
        if (n == 2)
          for (auto& row : rows_)
            row.clear();
        break;
      default:  // cursor shown or hidden, and the like: nothing a person reads
        break;
    }
  }

  void Put(const std::string& character) {
    if (column_ >= columns_) {  // a character past the last column starts the next row
      column_ = 0;
      LineFeed();
    }
    std::vector<std::string>& row = rows_[row_];
    if (static_cast<int>(row.size()) <= column_) row.resize(column_ + 1, " ");
    row[column_++] = character;
  }

  void LineFeed() {
    if (row_ < static_cast<int>(rows_.size()) - 1) {
      ++row_;
      return;
    }
    rows_.erase(rows_.begin());
    rows_.emplace_back();
  }

  std::vector<std::vector<std::string>> rows_;
  int columns_;
  int row_ = 0, column_ = 0;
};

// The program's own waiting line, which a console must not show: there the system's pause writes
// its line instead, and wine's ends no line after the key.
const std::string kOwnPause = GbkToUtf8(kPause);

// One event of the console's input, as the console host writes it there (its --input-records
// file): a key pressed or released, its virtual key code, its character (UTF-16) and the state
// of the control keys.
struct KeyEvent {
  bool press;
  int virtual_key;
  int character;
  int control;
};

// The Windows codes of the keys and states the tests use.
constexpr int kShiftKey = 0x10, kControlKey = 0x11, kAltKey = 0x12;
constexpr int kLeftAltPressed = 0x02, kLeftCtrlPressed = 0x08, kShiftPressed = 0x10;

// `text` typed key by key, each pressed and released: digits, capital letters, the space and CR
// are their own virtual key codes, and Ctrl-Z (0x1a) is Z with Ctrl held.
std::vector<KeyEvent> Typed(const std::string& text) {
  std::vector<KeyEvent> events;
  for (const char c : text) {
    const bool ctrl_z = c == '\x1a';
    const int key = ctrl_z ? 'Z' : c;
    const int control = ctrl_z ? kLeftCtrlPressed : 0;
    events.push_back({true, key, c, control});
    events.push_back({false, key, c, control});
  }
  return events;
}

// A Windows command run by wine in its console, with the expected screen built up as it goes.
class WineConsole {
 public:
  // `command` starts in the directory of the Windows programs, in a console window of `rows`
  // by `columns`.
  explicit WineConsole(const std::vector<std::string>& command, int rows = 25, int columns = 80,
                       const std::vector<std::string>& environment = {})
      : rows_(rows),
        columns_(columns),
        terminal_(Start(command, rows, columns, environment)),
        screen_(rows, columns) {}

  // The program writes `gbk`: a form feed stands for a clear, the waiting line for the pause.
  void Shows(const std::string& gbk) { Expect(GbkToUtf8(gbk)); }

  // Something other than the program writes `utf8`.
  void Expect(const std::string& utf8) {
    const size_t clear = utf8.rfind('\f');
    if (clear != std::string::npos) expected_.clear();
    expected_ += clear == std::string::npos ? utf8 : utf8.substr(clear + 1);
  }

  // Types a line, which the console echoes.
  void Line(const std::string& utf8) {
    Type(utf8 + "\r");
    Expect(utf8 + "\n");
  }

  // Types keys that are not echoed, as at a pause.
  void Key(const std::string& keys) { Type(keys); }

  // Hands `events` to the console host through its --input-records file at `path`, and waits
  // until the host has written them into the console's input.
  void Inject(const std::string& path, const std::vector<KeyEvent>& events) {
    const std::string whole = path + ".whole";
    {
      std::ofstream file(whole);
      for (const KeyEvent& e : events)
        file << (e.press ? "press " : "release ") << e.virtual_key << ' ' << e.character << ' '
             << e.control << '\n';
    }
    // Renamed into place, so that the host never reads it half written.
    ASSERT_EQ(std::rename(whole.c_str(), path.c_str()), 0);
    Await([&] { return !std::ifstream(path); });
    ASSERT_FALSE(std::ifstream(path)) << "the console host did not take the keys";
  }

  // Waits for the first row of the screen, the code page the command shows before the program
  // starts, to be written and ended; expects it there and returns it.
  std::string Page() {
    // Drawn a line at a time until then: with its input redirected the program does not wait,
    // and what wine sends within one wait may already have cleared that row again.
    Await(
        [&] {
          for (size_t end; (end = undrawn_.find('\n')) != std::string::npos;) {
            undrawn_.erase(0, screen_.Draw(undrawn_.substr(0, end + 1)));
            if (screen_.CursorRow() > 0 && !screen_.Row(0).empty()) return true;
          }
          return false;
        },
        false);
    const std::string page = screen_.Row(0);
    Expect(page + "\n");
    return page;
  }

  // The program's own waiting line is expected where it pauses, as where the system's pause
  // cannot run.
  void ExpectOwnPause() { system_pause_ = false; }

  // What the console itself may echo for a key (wine sometimes echoes Ctrl-C as "^C" on the
  // line): not the program's, so left out of the screen wherever it shows.
  void IgnoreEcho(const std::string& echo) { ignored_echo_ = echo; }

  // Waits until the console shows the expected screen, then compares the two whole. The first
  // pause teaches the system's waiting line, in whatever language the system has.
  void Check() {
    const size_t pause = expected_.find(kOwnPause);
    if (system_pause_ && pause != std::string::npos && pause_line_.empty()) LearnPauseLine(pause);
    const std::string expected = ExpectedScreen();
    Await([&] { return Shown() == expected; });
    EXPECT_TEXT(Shown(), expected) << LastDrawn();
  }

  // Checks that nothing more is drawn for a while.
  void Quiet() {
    const std::string before = screen_.Text();
    Drain(std::chrono::milliseconds(700));
    EXPECT_TEXT(screen_.Text(), before) << "drew on before a key was pressed\n" << LastDrawn();
  }

  // The exit status of the command.
  int Wait() { return terminal_.Wait(); }

 private:
  static TerminalStart Start(const std::vector<std::string>& command, int rows, int columns,
                             const std::vector<std::string>& environment) {
    TerminalStart start;
    start.rows = static_cast<unsigned short>(rows);
    start.columns = static_cast<unsigned short>(columns);
    start.argv = {RunnerPath()};
    start.argv.insert(start.argv.end(), command.begin(), command.end());
    start.environment = {"LANG=C.UTF-8", "LC_ALL=C.UTF-8", "TERM=xterm"};
    start.environment.insert(start.environment.end(), environment.begin(), environment.end());
    const std::string& full = ProgramPath(Program::Full);
    start.directory = full.substr(0, full.rfind('/'));
    return start;
  }

  std::string Shown() const { return Unechoed(screen_.Text()); }

  std::string Unechoed(std::string text) const {
    if (ignored_echo_.empty()) return text;
    for (size_t at = text.find(ignored_echo_); at != std::string::npos;
         at = text.find(ignored_echo_, at))
      text.erase(at, ignored_echo_.size());
    return text;
  }

  std::string ExpectedScreen() const {
    std::string text = expected_;
    for (size_t at = system_pause_ ? text.find(kOwnPause) : std::string::npos;
         at != std::string::npos; at = text.find(kOwnPause, at + pause_line_.size()))
      text.replace(at, kOwnPause.size(), pause_line_);
    Screen screen(rows_, columns_);
    screen.Write(text);
    return screen.Text();
  }

  void LearnPauseLine(size_t pause) {
    Screen before(rows_, columns_);
    before.Write(expected_.substr(0, pause));
    const int row = before.CursorRow();
    // The rows above it as expected too: until the clear before the pause is drawn, its row may
    // still hold the screen before.
    Await([&] {
      return screen_.CursorRow() == row && !screen_.Row(row).empty() &&
             Unechoed(screen_.Rows(row)) == before.Rows(row);
    });
    Drain(std::chrono::milliseconds(300));
    pause_line_ = screen_.RowToCursor();
    EXPECT_NE(screen_.Row(row) + "\n", kOwnPause) << "the program wrote its own waiting line";
    ASSERT_FALSE(pause_line_.empty()) << LastDrawn();
  }

  // Types `keys` once wine's console reads the terminal raw. Until the program's first read the
  // terminal keeps the mode it was opened in: the kernel would echo the keys itself and turn
  // Enter into a line feed, which the console then takes for Ctrl-J, so the line never ends.
  void Type(const std::string& keys) {
    Await([&] { return (terminal_.Mode().c_lflag & ICANON) == 0; });
    terminal_.Type(keys);
  }

  // Drains what wine sends until `done`; drawn on the screen as it comes, unless not `draw`.
  void Await(const std::function<bool()>& done, bool draw = true) {
    // Long enough for a loaded machine to start the command interpreter of a clear or pause;
    // once the test has failed, short, so that every later screen is still reported.
    const auto wait =
        ::testing::Test::HasFailure() ? std::chrono::seconds(5) : std::chrono::seconds(90);
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (!done() && std::chrono::steady_clock::now() < deadline)
      Drain(std::chrono::milliseconds(100), draw);
  }

  // Takes what wine draws meanwhile and, unless not `draw`, draws it on the screen, keeping what
  // it has not finished.
  void Drain(std::chrono::milliseconds time, bool draw = true) {
    const std::string more = terminal_.During(static_cast<int>(time.count()));
    drawn_ += more;
    undrawn_ += more;
    if (draw) undrawn_.erase(0, screen_.Draw(undrawn_));
  }

  // The end of what wine has sent, for a failure's message: how it drew tells a screen left
  // undrawn from a screen drawn wrong.
  std::string LastDrawn() const {
    constexpr size_t kShown = 3000;
    return "what wine drew last:\n" +
           Readable(drawn_.substr(drawn_.size() > kShown ? drawn_.size() - kShown : 0));
  }

  int rows_, columns_;
  Terminal terminal_;
  std::string drawn_;     // everything wine has sent
  std::string undrawn_;   // what wine has sent that is not drawn yet
  Screen screen_;         // the screen it has drawn
  std::string expected_;  // what the console should show since the last clear
  std::string pause_line_;
  bool system_pause_ = true;
  std::string ignored_echo_;
};

const std::string kUser = u8"王小明";
const std::string kUserGbk = "王小明";
const std::string kName = u8"张三", kAddress = u8"北京";

// "chcp & PROGRAM & echo status %errorlevel% & chcp", as a person at the prompt would type it.
std::vector<std::string> InCmd(const std::string& program) {
  return {"cmd", "/v:on", "/c", "chcp & " + program + " & echo status !errorlevel! & chcp"};
}

// The path of a file of this test as the Windows programs name it, through wine's drive Z:.
std::string WindowsPath(const std::string& path) {
  std::string windows = "Z:" + path;
  std::replace(windows.begin(), windows.end(), '/', '\\');
  return windows;
}

// Adds the contact typed on the console from a menu whose head is `menu`, and lists the book.
void AddAndList(WineConsole& console, const std::string& menu) {
  console.Line("1");
  console.Shows(Head(kAdd) + "请输入姓名:\n");
  console.Line(kName);
  console.Shows(kSexQuestion);
  console.Line("1");
  console.Shows("请输入年龄:\n");
  console.Line("30");
  console.Shows("请输入电话号码:\n");
  console.Line("13800");
  console.Shows("请输入家庭住址:\n");
  console.Line(kAddress);
  console.Shows(Head(kAdd) + "※※已经成功添加联系人:<张三>!※※\n\n1:继续添加    2:返回主菜单\n");
  console.Check();

  console.Line("2");
  console.Shows("\f" + menu);
  console.Line("2");
  console.Shows(Head(kList) + Record("张三", 1, 30, "13800", "北京") + kPause);
  console.Check();
  console.Quiet();
  console.Key("y");
  console.Shows("\f" + menu);
  console.Check();
}

// At the farewell's pause: its key, then the status and the code page put back.
void EndAtTheFarewell(WineConsole& console, const std::string& page) {
  console.Quiet();
  console.Key("z");
  console.Expect("status 0\n" + page + "\n");
  console.Check();
  EXPECT_EQ(console.Wait(), 0);
}

// Leaves from the menu and checks the farewell, the status and the code page put back.
void LeaveFromTheMenu(WineConsole& console, const std::string& page) {
  console.Line("0");
  console.Shows(Farewell());
  console.Check();
  EndAtTheFarewell(console, page);
}

TEST(WindowsConsoleTest, FullEditionIsReadableAndPutsThePageBack) {
  WineConsole console(InCmd("linden.exe"));
  const std::string page = console.Page();
  console.Shows(kLoginPrompt);
  console.Check();

  console.Line(kUser);
  console.Shows(Greeting(kUserGbk));
  console.Check();
  console.Quiet();
  console.Key("x");
  console.Shows("\f" + FullMenu(kUserGbk));
  console.Check();

  AddAndList(console, FullMenu(kUserGbk));
  LeaveFromTheMenu(console, page);
}

TEST(WindowsConsoleTest, LiteEditionIsReadableAndPutsThePageBack) {
  WineConsole console(InCmd("linden-lite.exe"));
  const std::string page = console.Page();
  console.Shows(kLiteMenu);
  console.Check();

  AddAndList(console, kLiteMenu);
  LeaveFromTheMenu(console, page);
}

// A listing longer than one console write: the text reaches the console in writes of at most
// 4096 bytes, cut between characters. Every record is 128 bytes, so each cut falls on the same
// byte of a record (the 102nd, counting the 26 bytes of the breadcrumb and the empty line before
// the first), and there a two-byte character of the address begins. The window is tall enough
// to keep the whole listing on the screen.
TEST(WindowsConsoleTest, ListingLongerThanOneConsoleWrite) {
  constexpr int kContacts = 150;  // 19226 bytes: cuts at 4096, 8192, 12288 and 16384
  const auto character = [](int i) {
    return std::string{static_cast<char>(0xb0 + i / 94), static_cast<char>(0xa1 + i % 94)};
  };
  WineConsole console(InCmd("linden-lite.exe"), kContacts + 10, 200);
  const std::string page = console.Page();
  console.Shows(kLiteMenu);
  console.Check();

  std::string records;
  for (int i = 0; i < kContacts; ++i) {
    const std::string name = character(i) + character(i);
    std::string address;
    for (int k = 0; k < 35; ++k)
      address += character(500 + i);
    const int age = 10 + i % 90;
    const std::string phone = std::to_string(138000000000 + i);
    const std::string record = Record(name, 1, age, phone, address);
    ASSERT_EQ(record.size(), 128u);
    records += record;
    console.Line("1");
    console.Line(GbkToUtf8(name + " 1 " + std::to_string(age) + " " + phone + " " + address));
    console.Shows(Head(kAdd) + kAddQuestions + Head(kAdd) + "※※已经成功添加联系人:<" + name +
                  ">!※※\n\n1:继续添加    2:返回主菜单\n");
    console.Check();
    console.Line("2");
    console.Shows("\f" + kLiteMenu);
  }
  console.Line("2");
  console.Shows(Head(kList) + records + kPause);
  console.Check();
  console.Key("y");
  console.Shows("\f" + kLiteMenu);
  console.Check();
  LeaveFromTheMenu(console, page);
}

// From the farewell, in a run the console host started: one key, the page the host prints after
// the run, and status 0. A run that went on instead would wait for good, so a failure stops here.
void LeaveThroughTheHost(WineConsole& console, const std::string& page) {
  console.Check();
  console.Key("z");
  console.Expect(page + "\n");
  console.Check();
  if (::testing::Test::HasFailure()) return;
  EXPECT_EQ(console.Wait(), 0);
}

// The file through which a test hands the console host the keys for the console's input, named
// after `label`; none there yet.
std::string InputRecordsPath(const std::string& label) {
  const std::string path = ::testing::TempDir() + "linden_console_keys_" + label;
  std::remove(path.c_str());
  return path;
}

// The console host running `program`, with the keys a test hands it at `records`.
std::vector<std::string> HostWithKeys(const std::string& records, const std::string& program,
                                      const std::vector<std::string>& options = {}) {
  std::vector<std::string> command = {ConsoleHostPath(), "--input-records", WindowsPath(records)};
  command.insert(command.end(), options.begin(), options.end());
  command.push_back(program);
  return command;
}

// Ctrl-Z, then Enter, at the start of a line typed at the console ends the input, at the
// program's first read as at any later one: the farewell. The console host types the two keys,
// which a terminal cannot send through wine's console, once the prompt is there. Whatever the
// console echoes for them is cleared by the farewell.
struct CtrlZCase {
  std::string label;
  std::string program;
  // From the first screen to the prompt where the keys are typed, with the screens on the way.
  std::function<void(WineConsole&)> to_the_prompt;
};
void PrintTo(const CtrlZCase& c, std::ostream* os) {
  *os << c.label;
}

class WindowsCtrlZTest : public ::testing::TestWithParam<CtrlZCase> {};

TEST_P(WindowsCtrlZTest, ThenEnterAtTheStartOfALineEndsTheInput) {
  const CtrlZCase& c = GetParam();
  const std::string records = InputRecordsPath(c.label);
  WineConsole console(HostWithKeys(records, c.program));
  const std::string page = console.Page();
  c.to_the_prompt(console);
  console.Check();
  console.Inject(records, Typed("\x1a\r"));
  console.Shows(Farewell());
  LeaveThroughTheHost(console, page);
}

INSTANTIATE_TEST_SUITE_P(Table, WindowsCtrlZTest,
                         ::testing::Values(CtrlZCase{"AtTheFirstRead", "linden.exe",
                                                     [](WineConsole& c) { c.Shows(kLoginPrompt); }},
                                           CtrlZCase{"AtTheSecondRead", "linden-lite.exe",
                                                     [](WineConsole& c) {
                                                       c.Shows(kLiteMenu);
                                                       c.Check();
                                                       c.Line("7");
                                                       c.Shows(kLiteMenu);
                                                     }},
                                           CtrlZCase{"AfterAPause", "linden-lite.exe",
                                                     [](WineConsole& c) {
                                                       c.Shows(kLiteMenu);
                                                       c.Check();
                                                       c.Line("2");
                                                       c.Shows(Head(kList) +
                                                               "※※当前无任何联系人记录！※※\n\n" +
                                                               kPause);
                                                       c.Check();
                                                       c.Key("y");
                                                       c.Shows("\f" + kLiteMenu);
                                                     }}),
                         [](const auto& info) { return info.param.label; });

// Further into a line Ctrl-Z is text, also where a read of a long line starts: the console hands
// a line over in reads of at most 4096 characters. The console host types the line at the lite
// menu: "7", the choice no menu offers, then Ctrl-Z, a word that is no number, then " 2", which
// opens the list.
struct CtrlZInLineCase {
  std::string label;
  std::string typed;  // what comes before Ctrl-Z
};
void PrintTo(const CtrlZInLineCase& c, std::ostream* os) {
  *os << c.label;
}

class WindowsCtrlZInLineTest : public ::testing::TestWithParam<CtrlZInLineCase> {};

TEST_P(WindowsCtrlZInLineTest, IsText) {
  const CtrlZInLineCase& c = GetParam();
  const std::string records = InputRecordsPath(c.label);
  WineConsole console(HostWithKeys(records, "linden-lite.exe"), 60, 100);
  const std::string page = console.Page();
  console.Shows(kLiteMenu);
  console.Check();
  console.Inject(records, Typed(c.typed + "\x1a 2\r"));
  // Below the line the menu twice, then the list, which clears them.
  console.Shows(Head(kList) + "※※当前无任何联系人记录！※※\n\n" + kPause);
  console.Check();
  console.Key("y");
  console.Shows("\f" + kLiteMenu);
  console.Check();
  console.Line("0");
  console.Shows(Farewell());
  LeaveThroughTheHost(console, page);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WindowsCtrlZInLineTest,
    ::testing::Values(CtrlZInLineCase{"InsideARead", "7"},
                      // The first read ends after the spaces; the second starts with Ctrl-Z.
                      CtrlZInLineCase{"AtTheStartOfTheSecondRead", "7" + std::string(4095, ' ')}),
    [](const auto& info) { return info.param.label; });

// A name longer than one console read, typed at the console: it arrives in several reads, is
// stored whole and is found again.
TEST(WindowsConsoleTest, NameLongerThanOneConsoleReadIsKeptWhole) {
  std::string name;
  for (int i = 0; i < 5000; ++i)
    name += static_cast<char>('a' + i % 26);
  WineConsole console(InCmd("linden-lite.exe"), 120, 100);
  const std::string page = console.Page();
  console.Shows(kLiteMenu);
  console.Check();
  console.Line("1");
  console.Shows(Head(kAdd) + "请输入姓名:\n");
  console.Line(name + " 1 30 13800 home");
  console.Shows(kAddQuestions + Head(kAdd) + "※※已经成功添加联系人:<" + name +
                ">!※※\n\n1:继续添加    2:返回主菜单\n");
  console.Check();
  console.Line("2");
  console.Shows("\f" + kLiteMenu);
  console.Line("4");
  console.Shows(Head(kFind) + "输入需要查找的联系人的姓名:\n");
  console.Line(name);
  console.Shows("※※已找到联系人!※※\n\n" + Record(name, 1, 30, "13800", "home") + "\n" +
                kFindPrompt);
  console.Check();
  console.Line("2");
  console.Shows("\f" + kLiteMenu);
  LeaveFromTheMenu(console, page);
}

// Input from a file, output to the console, as `linden-lite.exe < answers.txt` in a console
// window: the console clears and shows the texts, and the pauses show the program's own line
// without waiting.
TEST(WindowsConsoleTest, FileInputWithOutputToTheConsole) {
  const std::string answers = ::testing::TempDir() + "linden_console_answers.txt";
  std::ofstream(answers, std::ios::binary) << "2\r\n0\r\n";
  WineConsole console(InCmd("linden-lite.exe < " + WindowsPath(answers)));
  console.ExpectOwnPause();
  const std::string page = console.Page();
  console.Shows(kLiteMenu + kEmptyList + kLiteMenu + Farewell());
  console.Expect("status 0\n" + page + "\n");
  console.Check();
  EXPECT_EQ(console.Wait(), 0);
}

// Console input, output to a file, as `linden-lite.exe > out.txt`: the console shows only what
// is typed, the pauses wait for a key there, and the file gets the redirected bytes: a form feed
// for each clear, CR LF line ends, and the system's waiting line, which the pause writes there.
TEST(WindowsConsoleTest, ConsoleInputWithOutputToAFile) {
  const std::string output = ::testing::TempDir() + "linden_console_output.txt";
  std::remove(output.c_str());
  WineConsole console(InCmd("linden-lite.exe > " + WindowsPath(output)));
  const std::string page = console.Page();
  console.Check();
  const std::string list = WithCrLf(kLiteMenu + Head(kList) + "※※当前无任何联系人记录！※※\n\n");
  const auto await_file = [&](size_t size) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (ReadFile(output).size() < size && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
  };
  // Nothing shows on the console before the program reads: its menu in the file tells.
  await_file(WithCrLf(kLiteMenu).size());
  console.Line("2");
  await_file(list.size() + 1);
  console.Check();
  console.Quiet();
  const std::string written = ReadFile(output);
  ASSERT_EQ(written.substr(0, list.size()), list);
  const std::string pause_line = written.substr(list.size());
  ASSERT_FALSE(pause_line.empty());
  EXPECT_NE(pause_line, kPause) << "the program wrote its own waiting line";

  console.Key("y");
  console.Line("0");
  const std::string whole =
      list + pause_line + WithCrLf("\f" + kLiteMenu + "\f\n欢迎下次使用!\n\n") + pause_line;
  await_file(whole.size());
  console.Check();
  EndAtTheFarewell(console, page);
  EXPECT_TEXT(ReadFile(output), whole);
}

// A read error with the standard error at the console: the line is shown in Chinese through the
// console, after the program has put the console's code page back.
TEST(WindowsConsoleTest, ErrorLineIsReadableOnTheConsole) {
  WineConsole console({ConsoleHostPath(), "--input-directory", "linden-lite.exe"});
  const std::string page = console.Page();
  console.Shows(kLiteMenu + "linden-lite: 输入无法读取：Invalid argument\n");
  console.Expect(page + "\n");
  console.Check();
  EXPECT_EQ(console.Wait(), 1 << 8);
}

// The console's other way of breaking off a line: Ctrl-C, here with the program started with it
// ignored by the console host. Whatever the console echoes for the key is cleared by the next
// screen.
TEST(WindowsConsoleTest, IgnoredCtrlCAtAPromptTakesTheNextLine) {
  WineConsole console({ConsoleHostPath(), "--ignore-ctrl-c", "linden.exe"});
  console.IgnoreEcho("^C");
  const std::string page = console.Page();
  console.Shows(kLoginPrompt);
  console.Check();
  console.Key("\x03");
  console.Line(kUser);
  console.Shows(Greeting(kUserGbk));
  console.Check();
  console.Key("x");
  console.Shows("\f" + FullMenu(kUserGbk));
  console.Check();
  console.Line("0");
  console.Shows(Farewell());
  LeaveThroughTheHost(console, page);
}

// When the command interpreter cannot be started, cls and pause cannot run: the console itself
// clears the window and the program's own waiting line waits for one key, so the run goes on to
// its farewell and status 0, as a person who typed a book in it needs. Neither a modifier key
// alone (Ctrl, Alt, Shift) nor a key's release ends that wait, which the console host sends
// alone; a key pressed does, here a capital letter, before which wine's console sends a Shift
// press of its own, and the letter is not typed into the menu's line after the wait.
TEST(WindowsConsoleTest, WithoutTheInterpreterTheConsoleClearsAndWaits) {
  const std::string records = InputRecordsPath("without_the_interpreter");
  WineConsole console(HostWithKeys(records, "linden-lite.exe", {"--no-interpreter"}));
  console.ExpectOwnPause();
  const std::string page = console.Page();
  console.Shows(kLiteMenu);
  console.Check();
  console.Line("2");
  console.Shows(Head(kList) + "※※当前无任何联系人记录！※※\n\n请按任意键继续. . .");
  console.Check();
  console.Quiet();
  console.Inject(records, {{true, kControlKey, 0, kLeftCtrlPressed},
                           {false, kControlKey, 0, 0},
                           {true, kAltKey, 0, kLeftAltPressed},
                           {false, kAltKey, 0, 0},
                           {true, kShiftKey, 0, kShiftPressed},
                           {false, kShiftKey, 0, 0},
                           {false, 'Q', 'q', 0}});
  console.Quiet();
  console.Key("Y");
  console.Shows("\n\f" + kLiteMenu);
  console.Check();
  console.Line("0");
  console.Shows("\f\n欢迎下次使用!\n\n请按任意键继续. . .");
  console.Check();
  console.Quiet();
  console.Key("z");
  console.Shows("\n");
  console.Expect(page + "\n");
  console.Check();
  // A run that still waited would wait for good.
  ASSERT_FALSE(HasFailure());
  EXPECT_EQ(console.Wait(), 0);
}

// Ctrl-C ends the program; the console host that started it then prints the page left behind.
struct CtrlCCase {
  std::string label;
  bool at_the_pause;  // at the greeting's pause, or else at the login's line prompt
};
void PrintTo(const CtrlCCase& c, std::ostream* os) {
  *os << c.label;
}

class WindowsCtrlCTest : public ::testing::TestWithParam<CtrlCCase> {};

TEST_P(WindowsCtrlCTest, EndsTheRunWithThePageBack) {
  WineConsole console({ConsoleHostPath(), "linden.exe"});
  console.IgnoreEcho("^C");
  const std::string page = console.Page();
  console.Shows(kLoginPrompt);
  console.Check();
  if (GetParam().at_the_pause) {
    console.Line(kUser);
    console.Shows(Greeting(kUserGbk));
    console.Check();
  }

  console.Key("\x03");
  console.Expect(page + "\n");
  console.Check();
  EXPECT_EQ(console.Wait(), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, WindowsCtrlCTest,
                         ::testing::Values(CtrlCCase{"AtTheLogin", false},
                                           CtrlCCase{"AtThePause", true}),
                         [](const auto& info) { return info.param.label; });

}  // namespace
