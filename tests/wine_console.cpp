#include "wine_console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <thread>

#include "compare.h"
#include "expected.h"
#include "session.h"

namespace {

size_t CharacterSize(unsigned char lead) {
  return lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
}

std::string Character(const std::string& utf8, size_t& i) {
  const size_t size = CharacterSize(utf8[i]);
  const std::string character = utf8.substr(i, size);
  i += size;
  return character;
}

// The program's own waiting line, which a console must not show: there the system's pause writes
// its line instead, and wine's ends no line after the key.
const std::string kOwnPause = GbkToUtf8(expect::kPause);

// wine with `command`, in the directory of the Windows programs.
TerminalStart Start(const std::vector<std::string>& command, int rows, int columns,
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

}  // namespace

void ConsoleScreen::Write(const std::string& utf8) {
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

size_t ConsoleScreen::Draw(const std::string& vt) {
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

std::string ConsoleScreen::Row(int row) const {
  std::string text;
  for (const std::string& cell : rows_[row])
    text += cell;
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

std::string ConsoleScreen::RowToCursor() const {
  std::string text;
  for (int column = 0; column < column_; ++column)
    text += column < static_cast<int>(rows_[row_].size()) ? rows_[row_][column] : " ";
  return text;
}

std::string ConsoleScreen::Text() const {
  int last = static_cast<int>(rows_.size()) - 1;
  while (last >= 0 && Row(last).empty())
    --last;
  return Rows(last + 1);
}

std::string ConsoleScreen::Rows(int count) const {
  std::string text;
  for (int row = 0; row < count; ++row)
    text += Row(row) + "\n";
  return text;
}

void ConsoleScreen::Control(const std::string& parameters, char final) {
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

void ConsoleScreen::Put(const std::string& character) {
  if (column_ >= columns_) {  // a character past the last column starts the next row
    column_ = 0;
    LineFeed();
  }
  std::vector<std::string>& row = rows_[row_];
  if (static_cast<int>(row.size()) <= column_) row.resize(column_ + 1, " ");
  row[column_++] = character;
}

void ConsoleScreen::LineFeed() {
  if (row_ < static_cast<int>(rows_.size()) - 1) {
    ++row_;
    return;
  }
  rows_.erase(rows_.begin());
  rows_.emplace_back();
}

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

WineConsole::WineConsole(const std::vector<std::string>& command, int rows, int columns,
                         const std::vector<std::string>& environment)
    : rows_(rows),
      columns_(columns),
      terminal_(Start(command, rows, columns, environment)),
      screen_(rows, columns) {}

void WineConsole::Shows(const std::string& gbk) {
  Expect(GbkToUtf8(gbk));
}

void WineConsole::Expect(const std::string& utf8) {
  const size_t clear = utf8.rfind('\f');
  if (clear != std::string::npos) expected_.clear();
  expected_ += clear == std::string::npos ? utf8 : utf8.substr(clear + 1);
}

void WineConsole::Line(const std::string& utf8) {
  Type(utf8 + "\r");
  Expect(utf8 + "\n");
}

void WineConsole::Inject(const std::string& path, const std::vector<KeyEvent>& events) {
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

std::string WineConsole::Page() {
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

void WineConsole::Check() {
  const size_t pause = expected_.find(kOwnPause);
  if (system_pause_ && pause != std::string::npos && pause_line_.empty()) LearnPauseLine(pause);
  const std::string expected = ExpectedScreen();
  Await([&] { return Shown() == expected; });
  EXPECT_TEXT(Shown(), expected) << LastDrawn();
}

void WineConsole::Quiet() {
  const std::string before = screen_.Text();
  Drain(std::chrono::milliseconds(700));
  EXPECT_TEXT(screen_.Text(), before) << "drew on before a key was pressed\n" << LastDrawn();
}

std::string WineConsole::Shown() const {
  return Unechoed(screen_.Text());
}

std::string WineConsole::Unechoed(std::string text) const {
  if (ignored_echo_.empty()) return text;
  for (size_t at = text.find(ignored_echo_); at != std::string::npos;
       at = text.find(ignored_echo_, at))
    text.erase(at, ignored_echo_.size());
  return text;
}

std::string WineConsole::ExpectedScreen() const {
  std::string text = expected_;
  for (size_t at = system_pause_ ? text.find(kOwnPause) : std::string::npos;
       at != std::string::npos; at = text.find(kOwnPause, at + pause_line_.size()))
    text.replace(at, kOwnPause.size(), pause_line_);
  ConsoleScreen screen(rows_, columns_);
  screen.Write(text);
  return screen.Text();
}

void WineConsole::LearnPauseLine(size_t pause) {
  ConsoleScreen before(rows_, columns_);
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

void WineConsole::Type(const std::string& keys) {
  Await([&] { return (terminal_.Mode().c_lflag & ICANON) == 0; });
  terminal_.Type(keys);
}

void WineConsole::Await(const std::function<bool()>& done, bool draw) {
  // Long enough for a loaded machine to start the command interpreter of a clear or pause;
  // once the test has failed, short, so that every later screen is still reported.
  const auto wait =
      ::testing::Test::HasFailure() ? std::chrono::seconds(5) : std::chrono::seconds(90);
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (!done() && std::chrono::steady_clock::now() < deadline)
    Drain(std::chrono::milliseconds(100), draw);
}

void WineConsole::Drain(std::chrono::milliseconds time, bool draw) {
  const std::string more = terminal_.During(static_cast<int>(time.count()));
  drawn_ += more;
  undrawn_ += more;
  if (draw) undrawn_.erase(0, screen_.Draw(undrawn_));
}

std::string WineConsole::LastDrawn() const {
  constexpr size_t kShown = 3000;
  return "what wine drew last:\n" +
         Readable(drawn_.substr(drawn_.size() > kShown ? drawn_.size() - kShown : 0));
}
