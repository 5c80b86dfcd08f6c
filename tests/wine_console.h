// The Windows programs in wine's console on a pseudo-terminal, and the screen a person reads
// there. With LANG=C.UTF-8, wine draws the console's characters as UTF-8 on the Unix side; a
// small model of its screen turns that drawing back into rows, for comparison whole with the
// screen the test expects.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "terminal.h"

// The console's character cells: one cell for each character, as wine's console keeps them (so
// its tabs reach a stop of 8 counted in characters), rows that wrap at the window's width, and
// rows that scroll. The console moves its cursor to the next row as soon as a row is full; the
// terminal that wine draws on, only when the next character comes.
class ConsoleScreen {
 public:
  ConsoleScreen(int rows, int columns) : rows_(rows), columns_(columns) {}

  // Text as a program writes it: "\n" ends a line, a tab moves to the next stop.
  void Write(const std::string& utf8);

  // wine's drawing: text, CR, LF and the few control sequences it sends. Returns how much of
  // `vt` it drew: a control sequence or a character still cut short waits for the rest.
  size_t Draw(const std::string& vt);

  // The row without its trailing blanks.
  std::string Row(int row) const;

  // The row up to the cursor, blanks included.
  std::string RowToCursor() const;

  int CursorRow() const { return row_; }

  // Every row, with the blank rows at the bottom left out.
  std::string Text() const;

  // The first `count` rows, each ended.
  std::string Rows(int count) const;

 private:
  void Control(const std::string& parameters, char final);
  void Put(const std::string& character);
  void LineFeed();

  std::vector<std::vector<std::string>> rows_;
  int columns_;
  int row_ = 0, column_ = 0;
};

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
std::vector<KeyEvent> Typed(const std::string& text);

// A Windows command run by wine in its console, with the expected screen built up as it goes.
class WineConsole {
 public:
  // `command` starts in the directory of the Windows programs, in a console window of `rows`
  // by `columns`.
  explicit WineConsole(const std::vector<std::string>& command, int rows = 25, int columns = 80,
                       const std::vector<std::string>& environment = {});

  // The program writes `gbk`: a form feed stands for a clear, the waiting line for the pause.
  void Shows(const std::string& gbk);

  // Something other than the program writes `utf8`.
  void Expect(const std::string& utf8);

  // Types a line, which the console echoes.
  void Line(const std::string& utf8);

  // Types keys that are not echoed, as at a pause.
  void Key(const std::string& keys) { Type(keys); }

  // Hands `events` to the console host through its --input-records file at `path`, and waits
  // until the host has written them into the console's input.
  void Inject(const std::string& path, const std::vector<KeyEvent>& events);

  // Waits for the first row of the screen, the code page the command shows before the program
  // starts, to be written and ended; expects it there and returns it.
  std::string Page();

  // The program's own waiting line is expected where it pauses, as where the system's pause
  // cannot run.
  void ExpectOwnPause() { system_pause_ = false; }

  // What the console itself may echo for a key (wine sometimes echoes Ctrl-C as "^C" on the
  // line): not the program's, so left out of the screen wherever it shows.
  void IgnoreEcho(const std::string& echo) { ignored_echo_ = echo; }

  // Waits until the console shows the expected screen, then compares the two whole. The first
  // pause teaches the system's waiting line, in whatever language the system has.
  void Check();

  // Checks that nothing more is drawn for a while.
  void Quiet();

  // The exit status of the command.
  int Wait() { return terminal_.Wait(); }

 private:
  std::string Shown() const;
  std::string Unechoed(std::string text) const;
  std::string ExpectedScreen() const;
  void LearnPauseLine(size_t pause);

  // Types `keys` once wine's console reads the terminal raw. Until the program's first read the
  // terminal keeps the mode it was opened in: the kernel would echo the keys itself and turn
  // Enter into a line feed, which the console then takes for Ctrl-J, so the line never ends.
  void Type(const std::string& keys);

  // Drains what wine sends until `done`; drawn on the screen as it comes, unless not `draw`.
  void Await(const std::function<bool()>& done, bool draw = true);

  // Takes what wine draws meanwhile and, unless not `draw`, draws it on the screen, keeping what
  // it has not finished.
  void Drain(std::chrono::milliseconds time, bool draw = true);

  // The end of what wine has sent, for a failure's message: how it drew tells a screen left
  // undrawn from a screen drawn wrong.
  std::string LastDrawn() const;

  int rows_, columns_;
  Terminal terminal_;
  std::string drawn_;     // everything wine has sent
  std::string undrawn_;   // what wine has sent that is not drawn yet
  ConsoleScreen screen_;  // the screen it has drawn
  std::string expected_;  // what the console should show since the last clear
  std::string pause_line_;
  bool system_pause_ = true;
  std::string ignored_echo_;
};
