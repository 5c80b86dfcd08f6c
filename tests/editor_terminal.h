// The line editor at a terminal, for the editor's tests and its fuzzer: the program's output and
// the editor's echo drawn on one screen model, the lines handed over, and a check that the screen
// shows the row text and the line being edited, with the cursor where the line's cursor is.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "line_editor.h"
#include "screen_model.h"

namespace editor_terminal {

// The keys of a terminal as `stty sane` sets them.
inline line_editor::Keys SaneKeys() {
  line_editor::Keys keys;
  keys.erase = 0x7f;
  keys.erase2 = 0x08;
  keys.kill = 0x15;         // Ctrl-U
  keys.word_erase = 0x17;   // Ctrl-W
  keys.end_of_file = 0x04;  // Ctrl-D
  keys.literal_next = 0x16;
  keys.reprint = 0x12;  // Ctrl-R
  return keys;
}

class EditorTerminal {
 public:
  // A terminal of `width` columns (0: a width not known).
  EditorTerminal(line_editor::Charset charset, int width,
                 const line_editor::Keys& keys = SaneKeys());
  // A new terminal as the constructor makes it, in the memory this one has (the fuzzer's, whose
  // runs are too short to allocate their screens anew).
  void Reset(line_editor::Charset charset, int width, const line_editor::Keys& keys = SaneKeys());
  // Frees the editor, and what the screens hold but their rows' memory; only Reset may follow.
  void Release();

  // The program writes `text`, or clears the screen.
  void Output(const std::string& text);
  void Clear();

  // Keys typed, then edited as a read does until no whole key is left; each line handed over is
  // added to lines(). `complete`: nothing more came in a short wait.
  void Type(const std::string& keys, bool complete = true);
  // A pause's wait for a key: TakeKeyPress.
  bool Pause(bool complete = true);
  // The terminal is resized to `width` columns (0: a width not known).
  void Resize(int width);
  // The program is stopped and continued: the shell writes its lines, the editor is told of the
  // stop and draws again.
  void StopAndContinue();
  // The terminal hangs up.
  void HangUp();

  // Empty when the screen shows the row text and the line, the cursor at the line's cursor, and
  // the echo used nothing it may not; else what is wrong.
  std::string Check() const;

  line_editor::Editor& editor() { return *editor_; }
  const screen_model::Screen& screen() const { return screen_; }
  // Each line handed over in [], the end of the input as [].
  const std::string& lines() const { return lines_; }
  // Everything the editor wrote.
  const std::string& echo() const { return echo_; }
  // The row text: what the terminal shows before the line on its row.
  const std::string& row() const { return row_; }

 private:
  void Show(const std::string& echo);

  line_editor::Keys keys_;
  std::optional<line_editor::Editor> editor_;
  screen_model::Screen screen_;
  std::string lines_;
  std::string echo_;
  std::string row_;
  screen_model::Screen row_screen_;  // row_ drawn from a row's start
  int row_version_ = 0;              // counts the changes of row_screen_
  // What Check expects the screen to show, the row text and the line: drawn again only from
  // what changed since the last check.
  mutable screen_model::DrawnLine expected_;
  mutable int expected_version_ = -1;
  std::string echo_errors_;
  // Where the lines handed over are taken to: small, so that lines come in pieces; on the heap,
  // where the sanitizers see the editor write past it also where this code is not instrumented.
  std::vector<char> piece_ = std::vector<char>(7);
  // An edit's echo and the line it handed over, kept so that each edit need not allocate them.
  std::string edit_echo_;
  std::string edit_line_;
};

}  // namespace editor_terminal
