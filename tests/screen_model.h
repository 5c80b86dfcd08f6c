// A terminal's screen as the tests read it: rows of cells of a given width, a character of two
// columns in two cells, the cursor, and the controls a program's output and a line's echo use.
// It draws as xterm does: a character written at the last column leaves the cursor waiting there
// and the next one wraps; a wide character that does not fit at a row's end wraps, leaving the
// last cell as it was; a combining mark goes into the cell before the cursor. The screen has no
// height: a line end below the last row adds one, and the cursor never moves below the last row.
// Anything else the echo may not use (another control or escape sequence) is kept in errors().
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "line_editor.h"

namespace screen_model {

class Screen {
 public:
  // With `onlcr` the bytes are those a program writes, which the kernel sends with each LF as
  // CR LF.
  Screen(line_editor::Charset charset, int width, bool onlcr = false)
      : charset_(charset), width_(width), onlcr_(onlcr) {}

  // The bytes as the terminal receives them: printable characters of the character set, BS, CR,
  // LF, TAB, CSI n A/B/C/D, CSI K, CSI J, and the program's clear ESC[H ESC[2J ESC[3J. A
  // character or sequence cut short at the end waits for the next bytes.
  void Draw(const std::string& bytes);

  // The terminal got `width` columns: rows are cut there (not wrapped again) and the cursor
  // kept inside, as xterm does.
  void Resize(int width);

  // The screen blank again, of `width` columns for `charset`, the cursor at the start; the memory
  // kept, for the next screen.
  void Reset(line_editor::Charset charset, int width);
  void Reset() { Reset(charset_, width_); }
  // The screen becomes a copy of `other`, in the memory it has.
  void CopyFrom(const Screen& other);

  // Where the cursor is, and whether it waits at the last column.
  struct Cursor {
    int row;
    int column;
    bool pending;
  };
  Cursor cursor() const { return Cursor{row_, column_, pending_}; }
  // Where this screen is a copy of `base` (by CopyFrom, `base` unchanged since) with text drawn
  // after its cursor, and `at` a place the cursor passed drawing it: the cells from `at` on (from
  // the next row's start when the cursor waits there) become what `base` shows there, those
  // before it stay, and the cursor goes to `at`. Where `base` waits for no cut-short character
  // or sequence and the text drew whole characters only (no errors), the screen is then `base`
  // with the text drawn up to `at`: to draw the rest again.
  void RestoreAfter(const Screen& base, Cursor at);

  // The rows from `first` on, each without its trailing blanks.
  std::vector<std::string> Rows(int first = 0) const;
  // Whether the rows from `first` on show what all of `other`'s rows show, trailing blanks and
  // empty rows aside; without building the rows, as a check after every key needs.
  bool Shows(const Screen& other, int first) const;
  int rows() const { return rows_; }

  int row() const { return row_; }
  int column() const { return column_; }
  // The cursor waits at the last column: the next character goes to the next row.
  bool pending() const { return pending_; }
  int width() const { return width_; }
  line_editor::Charset charset() const { return charset_; }

  const std::string& errors() const { return errors_; }

 private:
  // A cell: the bytes of the character drawn into it and of the marks drawn after it, none for a
  // wide character's second half. Held in place up to 15 bytes, which nearly every cell is, so
  // that cells are copied, blanked and compared as the plain values they are; a longer one (a
  // character with many marks) is kept in long_cells_, which CopyFrom copies: the cells
  // RestoreAfter takes back from the screen copied name the same texts here.
  struct Cell {
    static constexpr std::uint8_t kLong = 0xff;  // `bytes` begins with an index into long_cells_
    std::uint8_t size = 1;
    char bytes[15] = {' '};  // after `size`, zeros
  };
  using Row = std::vector<Cell>;

  void DrawWhole(const char* input, std::size_t size);
  void Sequence(const char* parameters, std::size_t size, char final_byte);
  void Put(const char* character, std::size_t size, int width);
  void Blank(Row& cells, int column);
  void Down();
  std::string_view Text(const Cell& cell) const;
  void Assign(Cell& cell, std::string_view text);
  void Append(Cell& cell, std::string_view text);
  bool SameRow(const Row& row, const Screen& other, const Row& want) const;

  line_editor::Charset charset_;
  int width_;
  bool onlcr_;
  // The rows shown are the first rows_; those after them are kept for their memory.
  std::vector<Row> cells_ = {{}};
  int rows_ = 1;
  int row_ = 0;
  int column_ = 0;
  bool pending_ = false;
  std::string partial_;  // a character or sequence cut short by the end of the last bytes
  std::string errors_;
  std::vector<std::string> long_cells_;
};

// The line as the line editor shows it, drawn on `screen` at its cursor: a tab as spaces to the
// next tab stop of 8 columns within the row, a control character as ^X, bytes that are no whole
// character (or a C1 control) as ?, a combining mark that begins the line on a space. Returns
// what it drew; `places` gets, for each byte offset into `line` where a character starts (and
// its end), the place, row and column, where a cursor there stands before the character; the
// other offsets get kNoPlace.
struct Place {
  int row;
  int column;
  bool operator==(const Place& other) const { return row == other.row && column == other.column; }
};
inline constexpr Place kNoPlace = {-1, -1};
std::string DrawLine(Screen& screen, const std::string& line, std::vector<Place>& places);

// A line drawn as DrawLine draws it on a screen's copy, kept up to date as the line changes: a
// change draws the line again from the character before it, not from its start, so that a key
// typed at the end of a long line costs what it costs at the end of a short one.
class DrawnLine {
 public:
  DrawnLine(line_editor::Charset charset, int width) : screen_(charset, width) {}

  // `line` drawn on a copy of `base` at its cursor; with `base_changed` (or the first time after
  // Reset) all of it again, else from where it differs from the line drawn last on the same
  // `base`.
  void Update(const Screen& base, bool base_changed, const std::string& line);
  void Reset() {
    screen_.Reset();
    drawn_ = false;
  }

  const Screen& screen() const { return screen_; }
  // As DrawLine's.
  const std::vector<Place>& places() const { return places_; }

 private:
  std::size_t RedrawFrom(const std::string& line) const;

  Screen screen_;
  bool drawn_ = false;
  std::string line_;
  std::vector<Place> places_;
  std::vector<Screen::Cursor> cursors_;  // the screen's cursor before each character of line_
};

// The rows of `screen` from `first` on, one per line, the empty ones at the end left out, then
// anything the screen could not draw.
std::string RowsText(const Screen& screen, int first);

}  // namespace screen_model
