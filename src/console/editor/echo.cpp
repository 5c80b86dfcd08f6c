// The line is laid out from where the row text ends, cluster by cluster: a wide character that
// does not fit in what is left of a row starts the next one (a space written in the cell left
// over), and a cluster that fills a row to its end leaves the place at the next row's start.
// The echo moves the cursor there by writing " \r" after it: the space wraps on every terminal,
// whether it waits at the last column or not, and the CR comes back over it, so the cursor never
// rests waiting to wrap.
#include "echo.h"

#include <algorithm>

namespace line_editor {
namespace {

void Csi(int count, char command, std::string& out) {
  out += "\x1b[";
  if (count != 1) out += std::to_string(count);
  out += command;
}

}  // namespace

int Echo::Cells(Look look, int column) const {
  switch (look) {
    case Look::kWide:
    case Look::kControl:
      return 2;
    case Look::kTab: {
      const int stop = 8 - column % 8;
      return width_ == 0 ? stop : std::min(stop, width_ - column);
    }
    default:
      return 1;
  }
}

Echo::Place Echo::Fit(Place pen, Look look) const {
  if (look == Look::kWide && width_ > 0 && pen.column + 2 > width_) return Place{pen.row + 1, 0};
  return pen;
}

Echo::Place Echo::End(Place at, Look look) const {
  const int column = at.column + Cells(look, at.column);
  if (width_ == 0) return Place{at.row, column};
  return Place{at.row + column / width_, column % width_};
}

Echo::Place Echo::LineEnd(const Line& line) const {
  return line.empty() ? start_ : End(places_[line.size() - 1], line.clusters().back().look);
}

Echo::Place Echo::CursorPlace(const Line& line) const {
  return line.cursor() < line.size() ? places_[line.cursor()] : LineEnd(line);
}

void Echo::AppendLook(const Line& line, std::size_t cluster, int column, std::string& out) const {
  const Line::Cluster& c = line.clusters()[cluster];
  const char* bytes = line.text().data() + c.offset;
  switch (c.look) {
    case Look::kTab:
      out.append(Cells(c.look, column), ' ');
      break;
    case Look::kControl:
      out += '^';
      out += static_cast<char>(bytes[0] ^ 0x40);
      break;
    case Look::kUnknown:
      out += '?';
      break;
    case Look::kMark:
      out += ' ';
      out.append(bytes, c.base);
      break;
    default:
      out.append(bytes, c.base);
  }
  out.append(bytes + c.base, line.ClusterSize(cluster) - c.base);  // the marks that go with it
}

// The row text as the terminal lays it out from a row's start; with `out`, also written there
// again as the echo may write it: a tab as the spaces it moves over, no other control, a wide
// character that does not fit after a space.
Echo::RowEnd Echo::LayRow(std::string* out) const {
  int row = 0;
  int column = 0;
  bool pending = false;  // the cursor waits at the last column: the next character wraps
  for (std::size_t at = 0; at < row_.size();) {
    const char* key = row_.data() + at;
    const std::size_t size = KeyLength(charset_, key, row_.size() - at, true);
    const unsigned char first = key[0];
    at += size;
    if (first == '\r' || first == '\b') {
      column = first == '\r' ? 0 : std::max(column - 1, 0);
      pending = false;
      if (out) *out += static_cast<char>(first);
    } else if (first == '\t') {
      const int stop = column + 8 - column % 8;
      const int to = width_ == 0 ? stop : std::min(stop, width_ - 1);
      if (!pending && to > column) {
        if (out) out->append(to - column, ' ');
        column = to;
      }
    } else if (!IsControl(first) && first != kEsc) {
      const int width = Width(charset_, key, size);
      if (width > 0 && pending) {
        ++row;
        column = 0;
        pending = false;
      } else if (width_ > 0 && column + width > width_) {
        if (out) *out += ' ';
        ++row;
        column = 0;
      }
      if (out) out->append(key, size);
      column += width;
      if (width_ > 0 && column == width_) {
        column = width_ - 1;
        pending = true;
      }
    }
  }
  return RowEnd{pending ? Place{row + 1, 0} : Place{row, column}, pending};
}

// The row text changed: the line starts after it, where the terminal's cursor is, and is to be
// drawn there.
void Echo::Locate(const Line& line) {
  const RowEnd end = LayRow(nullptr);
  start_ = shown_ = drawn_end_ = end.place;
  start_pending_ = end.pending;
  dirty_ = line.empty() ? kClean : 0;
  row_moved_ = false;
}

void Echo::Lay(const Line& line, std::size_t first) {
  const std::vector<Line::Cluster>& clusters = line.clusters();
  places_.resize(clusters.size());
  Place pen = first == 0 ? start_ : End(places_[first - 1], clusters[first - 1].look);
  for (std::size_t i = first; i < clusters.size(); ++i) {
    places_[i] = Fit(pen, clusters[i].look);
    pen = End(places_[i], clusters[i].look);
  }
}

// Writes the clusters from `first` on, laid out, with the terminal's cursor at `pen`; returns
// where the cursor is after them.
Echo::Place Echo::WriteClusters(const Line& line, std::size_t first, Place pen,
                                std::string& out) const {
  const std::vector<Line::Cluster>& clusters = line.clusters();
  for (std::size_t i = first; i < clusters.size(); ++i) {
    if (places_[i] != pen) out += ' ';
    AppendLook(line, i, places_[i].column, out);
    pen = End(places_[i], clusters[i].look);
  }
  if (first < clusters.size() && pen.row != places_.back().row && pen.column == 0) out += " \r";
  return pen;
}

void Echo::DrawChanges(const Line& line, std::size_t changed, std::string& out) {
  dirty_ = std::min(dirty_, changed);
  if (!on_) return;
  if (row_moved_) Locate(line);
  if (start_pending_) {
    // The row text filled its row: the cursor goes where typing goes, at the next one's start.
    // (A tab, BS or CR the program writes after it is then laid out as if it had not.)
    out += " \r";
    start_pending_ = false;
  }
  if (dirty_ != kClean) {
    Lay(line, dirty_);
    const Place from =
        dirty_ == 0 ? start_ : End(places_[dirty_ - 1], line.clusters()[dirty_ - 1].look);
    Move(shown_, from, out);
    shown_ = WriteClusters(line, dirty_, from, out);
    if (shown_.row < drawn_end_.row ||
        (shown_.row == drawn_end_.row && shown_.column < drawn_end_.column)) {
      out += "\x1b[J";
    }
    drawn_end_ = shown_;
    dirty_ = kClean;
  }
  const Place cursor = CursorPlace(line);
  Move(shown_, cursor, out);
  shown_ = cursor;
}

// The terminal's cursor is at the start of a row with nothing below it.
void Echo::DrawRowAgain(const Line& line, std::string& out) {
  LayRow(&out);
  Locate(line);
  DrawChanges(line, kClean, out);
}

void Echo::Move(Place from, Place to, std::string& out) {
  if (to.row < from.row) Csi(from.row - to.row, 'A', out);
  if (to.row > from.row) Csi(to.row - from.row, 'B', out);
  if (to.column == 0 && from.column > 0) {
    out += '\r';
  } else if (to.column < from.column) {
    Csi(from.column - to.column, 'D', out);
  } else if (to.column > from.column) {
    Csi(to.column - from.column, 'C', out);
  }
}

void Echo::Resize(int columns, const Line& line, std::string& out) {
  // A terminal narrower than a wide character is taken as one of unknown width.
  if (columns < 2) columns = 0;
  if (columns == width_) return;
  int row = start_pending_ ? start_.row - 1 : shown_.row;
  if (row_moved_) {
    const RowEnd end = LayRow(nullptr);
    row = end.place.row - (end.pending ? 1 : 0);
  }
  width_ = columns;
  row_moved_ = true;
  if (row_.empty() && line.text().empty()) return;
  if (row > 0) Csi(row, 'A', out);
  out += "\r\x1b[J";
  DrawRowAgain(line, out);
}

// The rows are erased first: erased after them, a row text that fills its row would lose its
// last character, where the cursor waits.
void Echo::DrawAfterStop(const Line& line, std::string& out) {
  out += "\r\x1b[J";
  DrawRowAgain(line, out);
}

void Echo::ReprintOnNewRow(const Line& line, unsigned char key, std::string& out) {
  if (IsControl(key)) {
    out += '^';
    out += static_cast<char>(key ^ 0x40);
  } else {
    out += static_cast<char>(key);
  }
  out += '\n';
  row_.clear();
  DrawRowAgain(line, out);
}

bool Echo::EndsAtRowStart(const Line& line) const {
  return on_ && !line.empty() && LineEnd(line).column == 0;
}

void Echo::HandedOver(const Line& line, bool line_end_shown) {
  row_moved_ = true;
  if (line_end_shown) {
    row_.clear();
  } else if (on_) {
    for (std::size_t i = 0; i < line.size(); ++i)
      AppendLook(line, i, places_[i].column, row_);
    start_ = shown_ = drawn_end_ = LineEnd(line);
    start_pending_ = row_moved_ = false;
  }
  dirty_ = kClean;
}

void Echo::Shown(const char* bytes, std::size_t size) {
  if (size == 0) return;
  const char* end = bytes + size;
  const char* row_start = std::find(std::reverse_iterator<const char*>(end),
                                    std::reverse_iterator<const char*>(bytes), '\n')
                              .base();
  if (row_start != bytes) row_.clear();
  row_.append(row_start, end);
  row_moved_ = true;
}

void Echo::ShownCleared() {
  row_.clear();
  row_moved_ = true;
}

}  // namespace line_editor
