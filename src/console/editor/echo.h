// What the terminal shows of the line being edited, and the bytes that make it show it. The echo
// keeps the row text (what the terminal shows before the cursor on the cursor's row: where a
// line starts, and what is drawn again after a stop, a resize or a reprint), where each cluster
// of the line is drawn, and where the terminal's cursor is.
//
// Every drawing ends in one refresh, DrawChanges: it draws the line from the first cluster that
// is not drawn as it now is to the line's end, erases below when the line got shorter, and puts
// the cursor in place; typed at the line's end, that is the typed bytes alone. A stop, a resize
// and a reprint write what brings the terminal's cursor to the start of a row with nothing below
// (each its own way), then the row text, and leave the whole line to that refresh.
//
// The echo uses only printable text, spaces, BS, CR, LF and the cursor and erase controls
// CSI n A/B/C/D, CSI K and CSI J; it never leaves the cursor past a row's last column (waiting
// to wrap), so that every terminal shows it alike.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "line.h"

namespace line_editor {

class Echo {
 public:
  explicit Echo(Charset charset) : charset_(charset) {}

  // Whether the line is shown at all (the terminal's echo); the row text is drawn again either
  // way.
  void set_on(bool on) { on_ = on; }

  // What the program wrote to the terminal, as the terminal received it: the text after the
  // last line end becomes, or goes on, the row text.
  void Shown(const char* bytes, std::size_t size);
  // The cursor went to the start of an empty screen.
  void ShownCleared();

  // Brings the terminal up to date with `line`, whose clusters from `changed` on (as
  // Line::TakeChanged tells) may differ from what was drawn, and puts the cursor on the line's
  // cursor.
  void DrawChanges(const Line& line, std::size_t changed, std::string& out);

  // The terminal's width in columns; 0 when it is not known (rows then never end). The row text
  // and `line` are drawn again for the new width, from the row text's first row.
  void Resize(int columns, const Line& line, std::string& out);

  // After a stop: the terminal showed something else meanwhile and the cursor is below it. The
  // row text and `line` are drawn again from the start of the cursor's row.
  void DrawAfterStop(const Line& line, std::string& out);

  // For the reprint key, with `line` drawn and the cursor at its end: shows `key` there, ends
  // the row, and draws `line` again on a row of its own.
  void ReprintOnNewRow(const Line& line, unsigned char key, std::string& out);

  // Whether `line`, as drawn, ends at a row's start: a line end typed there is not written, the
  // terminal's cursor being on the new row already.
  bool EndsAtRowStart(const Line& line) const;

  // `line`, as drawn, was handed over. With `line_end_shown` the next line starts on a new row;
  // else the row text goes on after the line, the cursor already at its end.
  void HandedOver(const Line& line, bool line_end_shown);

 private:
  // A place on the terminal: rows counted from the row text's first row, columns from 0. The
  // cursor never rests past a row's last column: a place at the end of a full row is the start
  // of the next one.
  struct Place {
    int row = 0;
    int column = 0;
    bool operator==(const Place& other) const { return row == other.row && column == other.column; }
    bool operator!=(const Place& other) const { return !(*this == other); }
  };
  struct RowEnd {
    Place place;   // where a line typed next starts
    bool pending;  // the row text ends at a row's last column, the cursor waiting there
  };

  int Cells(Look look, int column) const;
  Place Fit(Place pen, Look look) const;
  Place End(Place at, Look look) const;
  Place LineEnd(const Line& line) const;
  Place CursorPlace(const Line& line) const;
  void AppendLook(const Line& line, std::size_t cluster, int column, std::string& out) const;
  RowEnd LayRow(std::string* out) const;
  void Locate(const Line& line);
  void Lay(const Line& line, std::size_t first);
  Place WriteClusters(const Line& line, std::size_t first, Place pen, std::string& out) const;
  void DrawRowAgain(const Line& line, std::string& out);
  static void Move(Place from, Place to, std::string& out);

  static constexpr std::size_t kClean = Line::kUnchanged;

  Charset charset_;
  bool on_ = true;
  int width_ = 0;

  // The row text, and whether it changed since the line's start was found from it.
  std::string row_;
  bool row_moved_ = true;
  Place start_;                 // where the line starts
  bool start_pending_ = false;  // the terminal's cursor still waits at the row's last column

  // The terminal's cursor, and the end of the line as drawn.
  Place shown_;
  Place drawn_end_;
  // places_[i] is where cluster i of the line is drawn, and dirty_ the first cluster that is not
  // drawn as it now is (kClean: none). The places are valid only for the clusters before dirty_:
  // a change to the line (DrawChanges's `changed`), a new width or a new row text moves every
  // cluster from there on, and DrawChanges lays them out again before it uses them.
  std::vector<Place> places_;
  std::size_t dirty_ = kClean;
};

}  // namespace line_editor
