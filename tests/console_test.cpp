// The Windows build in a real Windows console: wine's console on a pseudo-terminal, the one place
// here where cls, pause, the code pages and the console's own text conversion run. Each screen
// is read as a person reads it and compared whole with the expected one.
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
#include "wine_console.h"

namespace {

using namespace expect;

const std::string kUser = u8"王小明";
const std::string kUserGbk = "王小明";
const std::string kName = u8"张三", kAddress = u8"北京";

// A screen that ends with the waiting line, without it: where the system's pause writes its own.
std::string BeforeThePause(const std::string& gbk) {
  return gbk.substr(0, gbk.size() - kPause.size());
}

// A screen that ends with the program's own waiting line, as shown while the key is awaited: the
// line end comes only after the key.
std::string UntilTheKey(const std::string& gbk) {
  return gbk.substr(0, gbk.size() - 1);
}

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
  console.Shows(AddedScreen("张三"));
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
    console.Shows(Head(kAdd) + kAddQuestions + AddedScreen(name));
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
  return TempPathFor("keys_" + label);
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
                                                       c.Shows(kEmptyListPause);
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
  console.Shows(kEmptyListPause);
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
  console.Shows(kAddQuestions + AddedScreen(name));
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
  const std::string answers = TempPathFor("answers.txt");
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
  const std::string output = TempPathFor("output.txt");
  std::remove(output.c_str());
  WineConsole console(InCmd("linden-lite.exe > " + WindowsPath(output)));
  const std::string page = console.Page();
  console.Check();
  const std::string list = WithCrLf(kLiteMenu + BeforeThePause(kEmptyListPause));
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
      list + pause_line + WithCrLf("\f" + kLiteMenu + BeforeThePause(Farewell())) + pause_line;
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
  console.Shows(UntilTheKey(kEmptyListPause));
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
  console.Shows(UntilTheKey(Farewell()));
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
