#include "editor_terminal.h"

#include <cstdio>
#include <vector>

namespace editor_terminal {
namespace {

using screen_model::Place;
using screen_model::Screen;

// The screen of a terminal of `width` columns: for 0 (unknown), and widths narrower than a wide
// character, which the editor takes as unknown, one wider than any line.
int ScreenWidth(int width) {
  return width < 2 ? 100000 : width;
}

std::vector<std::string> WithoutTrailingEmptyRows(std::vector<std::string> rows) {
  while (!rows.empty() && rows.back().empty())
    rows.pop_back();
  return rows;
}

std::string Quoted(const std::vector<std::string>& rows) {
  std::string text;
  for (const std::string& row : rows)
    text += "  \"" + row + "\"\n";
  return text;
}

}  // namespace

EditorTerminal::EditorTerminal(line_editor::Charset charset, int width,
                               const line_editor::Keys& keys)
    : screen_(charset, ScreenWidth(width), true),
      row_screen_(charset, ScreenWidth(width), true),
      expected_(charset, ScreenWidth(width)) {
  Reset(charset, width, keys);
}

void EditorTerminal::Reset(line_editor::Charset charset, int width, const line_editor::Keys& keys) {
  keys_ = keys;
  // Made anew in place: all the old one holds is freed now.
  editor_.emplace(charset);
  screen_.Reset(charset, ScreenWidth(width));
  row_screen_.Reset(charset, ScreenWidth(width));
  expected_.Reset();
  expected_version_ = -1;
  row_version_ = 0;
  lines_.clear();
  echo_.clear();
  row_.clear();
  echo_errors_.clear();
  editor_->SetKeys(keys);
  std::string echo;
  editor_->SetWidth(width, echo);
  Show(echo);
}

void EditorTerminal::Release() {
  editor_.reset();
  screen_.Reset();
  row_screen_.Reset();
  expected_.Reset();
}

void EditorTerminal::Output(const std::string& text) {
  editor_->Shown(text.data(), text.size());
  screen_.Draw(text);
  ++row_version_;
  const std::size_t line_end = text.rfind('\n');
  if (line_end == std::string::npos) {
    row_ += text;
    row_screen_.Draw(text);
  } else {
    row_.assign(text, line_end + 1);
    row_screen_.Reset();
    row_screen_.Draw(row_);
  }
}

void EditorTerminal::Clear() {
  editor_->ShownCleared();
  screen_.Draw("\x1b[H\x1b[2J\x1b[3J");
  row_.clear();
  row_screen_.Reset();
  ++row_version_;
}

void EditorTerminal::Type(const std::string& keys, bool complete) {
  editor_->Queue(keys.data(), keys.size());
  for (;;) {
    std::string& echo = edit_echo_;
    echo.clear();
    const bool handed_over = editor_->Edit(echo, complete);
    std::string& line = edit_line_;
    line.clear();
    bool ended = false;
    while (editor_->HasLine()) {
      const std::size_t n = editor_->TakeLine(piece_.data(), piece_.size());
      line.append(piece_.data(), n);
      ended = ended || n == 0;
    }
    if (!line.empty()) lines_.append("[").append(line).append("]");
    if (ended) lines_ += "[]";
    Show(echo);
    // A line end shown (a reprint's too) starts a new row, also where the line filled its last
    // row exactly and the cursor had passed its end already; a line handed over without one
    // stays on its row, also one that ends in a stored LF, shown as ^J. (Whichever the editor
    // says, the screen must show it.)
    const bool line_end = handed_over && !line.empty() && editor_->LineEndShown();
    if (echo.find('\n') != std::string::npos || line_end) {
      row_.clear();
      row_screen_.Reset();
      ++row_version_;
    }
    if (handed_over && keys_.echo && !line.empty() && !line_end &&
        (echo.empty() || echo.back() != '\n')) {
      std::vector<Place> places;
      row_ += screen_model::DrawLine(row_screen_, line, places);
      ++row_version_;
    }
    if (!handed_over) return;
  }
}

bool EditorTerminal::Pause(bool complete) {
  return editor_->TakeKeyPress(complete);
}

void EditorTerminal::Resize(int width) {
  screen_.Resize(ScreenWidth(width));
  row_screen_.Reset(screen_.charset(), screen_.width());
  row_screen_.Draw(row_);
  ++row_version_;
  std::string echo;
  editor_->SetWidth(width, echo);
  Show(echo);
}

void EditorTerminal::StopAndContinue() {
  static const std::string kShellsLines = "\r\n[1]+  Stopped\r\n$ fg\r\n";
  screen_.Draw(kShellsLines);
  editor_->Stopped();
  edit_echo_.clear();
  editor_->DrawRowAfterStop(edit_echo_);
  Show(edit_echo_);
}

void EditorTerminal::HangUp() {
  editor_->EndOfInput();
  Type("");
}

void EditorTerminal::Show(const std::string& echo) {
  for (char c : echo) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && byte != '\b' && byte != '\r' && byte != '\n' && byte != 0x1b) ||
        byte == 0x7f) {
      char text[32];
      std::snprintf(text, sizeof text, "echo control 0x%02x\n", byte);
      echo_errors_ += text;
    }
  }
  echo_ += echo;
  screen_.Draw(echo);
}

std::string EditorTerminal::Check() const {
  std::string problems = screen_.errors() + echo_errors_;
  static const std::string kNoLine;
  expected_.Update(row_screen_, expected_version_ != row_version_,
                   keys_.echo ? editor_->line() : kNoLine);
  expected_version_ = row_version_;
  Place place = {row_screen_.row(), row_screen_.column()};
  bool pending = row_screen_.pending();
  if (keys_.echo) {
    const std::vector<Place>& places = expected_.places();
    const std::size_t cursor = editor_->cursor();
    if (cursor < places.size() && !(places[cursor] == screen_model::kNoPlace)) {
      place = places[cursor];
    }
    pending = false;
  } else if (pending && !screen_.pending()) {
    // The row text drawn again by the editor, which leaves the cursor at the next row's start.
    place = Place{place.row + 1, 0};
    pending = false;
  }
  if (screen_.pending() != pending) {
    problems += pending ? "the cursor does not wait at the last column after the row text\n"
                        : "the cursor waits at the last column\n";
  }
  const int first = screen_.row() - place.row;
  const Screen& expected = expected_.screen();
  if (!screen_.Shows(expected, first)) {
    problems += "the screen shows\n" + Quoted(WithoutTrailingEmptyRows(screen_.Rows(first))) +
                "instead of\n" + Quoted(WithoutTrailingEmptyRows(expected.Rows()));
  }
  if (screen_.column() != place.column) {
    problems += "the cursor is at column " + std::to_string(screen_.column()) + " instead of " +
                std::to_string(place.column) + "\n";
  }
  return problems;
}
}  // namespace editor_terminal
