#include "screen_model.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace screen_model {
namespace {

bool IsControl(unsigned char byte) {
  return byte < 0x20 || byte == 0x7f;
}

std::string Hex(unsigned char byte) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02x", byte);
  return text;
}

// A character the editor shows as itself: whole, no control, no C1 control.
bool IsShowable(line_editor::Charset charset, const char* character, std::size_t size) {
  const auto lead = static_cast<unsigned char>(character[0]);
  if (size == 1) return lead < 0x80 && !IsControl(lead);
  if (line_editor::KeyLength(charset, character, size, false) != size) return false;
  return charset == line_editor::Charset::kGb || lead != 0xc2 ||
         static_cast<unsigned char>(character[1]) >= 0xa0;
}

}  // namespace

void Screen::Draw(const std::string& bytes) {
  if (partial_.empty()) {
    DrawWhole(bytes.data(), bytes.size());
  } else {
    const std::string input = partial_ + bytes;
    partial_.clear();
    DrawWhole(input.data(), input.size());
  }
}

void Screen::DrawWhole(const char* input, std::size_t size) {
  for (std::size_t i = 0; i < size;) {
    const auto byte = static_cast<unsigned char>(input[i]);
    if (byte == 0x1b) {
      std::size_t end = i + 2;
      while (end < size && input[end] >= 0x30 && input[end] <= 0x3f)
        ++end;
      if (end >= size) {
        partial_.assign(input + i, size - i);
        return;
      }
      if (input[i + 1] == '[') {
        Sequence(input + i + 2, end - i - 2, input[end]);
        i = end + 1;
      } else {
        errors_ += "ESC " + Hex(input[i + 1]) + "\n";
        i += 2;
      }
    } else if (byte == '\b') {
      column_ = std::max(column_ - 1, 0);
      pending_ = false;
      ++i;
    } else if (byte == '\r') {
      column_ = 0;
      pending_ = false;
      ++i;
    } else if (byte == '\n') {
      if (onlcr_) column_ = 0;
      Down();
      pending_ = false;
      ++i;
    } else if (byte == '\t') {
      if (!pending_) column_ = std::min(column_ + 8 - column_ % 8, width_ - 1);
      ++i;
    } else if (IsControl(byte)) {
      errors_ += "control " + Hex(byte) + "\n";
      ++i;
    } else {
      const std::size_t length = line_editor::KeyLength(charset_, input + i, size - i, false);
      if (length == 0) {
        partial_.assign(input + i, size - i);
        return;
      }
      Put(input + i, length, line_editor::Width(charset_, input + i, length));
      i += length;
    }
  }
}

void Screen::Sequence(const char* parameters, std::size_t size, char final_byte) {
  const std::string_view text(parameters, size);
  const bool plain = text.find_first_not_of("0123456789") == std::string_view::npos;
  const int count = plain && size > 0 ? std::max(std::stoi(std::string(text)), 1) : 1;
  Row& row = cells_[row_];
  if (plain && final_byte >= 'A' && final_byte <= 'D') {
    if (final_byte == 'A') row_ = std::max(row_ - count, 0);
    if (final_byte == 'B') row_ = std::min(row_ + count, rows() - 1);
    if (final_byte == 'C') column_ = std::min(column_ + count, width_ - 1);
    if (final_byte == 'D') column_ = std::max(column_ - count, 0);
    pending_ = false;
  } else if ((final_byte == 'K' || final_byte == 'J') && (text.empty() || text == "0")) {
    if (column_ < static_cast<int>(row.size())) {
      if (row[column_].size == 0) row[column_ - 1] = Cell{};
      row.resize(column_);
    }
    if (final_byte == 'J') {
      for (int r = row_ + 1; r < rows(); ++r)
        cells_[r].clear();
    }
  } else if (final_byte == 'J' && text == "2") {
    for (int r = 0; r < rows(); ++r)
      cells_[r].clear();
    rows_ = row_ + 1;
  } else if (final_byte == 'J' && text == "3") {
    // The scrollback, which the screen does not keep.
  } else if (final_byte == 'H' && (text.empty() || text == "1;1")) {
    row_ = column_ = 0;
    pending_ = false;
  } else {
    errors_ += "CSI " + std::string(text) + final_byte + "\n";
  }
}

void Screen::Put(const char* character, std::size_t size, int width) {
  if (width == 0) {
    // A combining mark: into the cell of the character before it.
    int column = pending_ ? column_ : column_ - 1;
    Row& row = cells_[row_];
    if (column >= 0 && column < static_cast<int>(row.size()) && row[column].size == 0) --column;
    if (column >= 0 && column < static_cast<int>(row.size())) {
      Append(row[column], std::string_view(character, size));
    }
    return;
  }
  if (pending_ || column_ + width > width_) {
    Down();
    column_ = 0;
    pending_ = false;
  }
  Row& row = cells_[row_];
  if (column_ >= static_cast<int>(row.size())) {
    // Past the row's end, as a line typed on draws: no character of it to blank.
    row.resize(column_ + width);
  } else {
    for (int c = column_; c < column_ + width; ++c)
      Blank(row, c);
  }
  Assign(row[column_], std::string_view(character, size));
  if (width == 2) row[column_ + 1] = Cell{0, {}};
  column_ += width;
  if (column_ == width_) {
    column_ = width_ - 1;
    pending_ = true;
  }
}

// Blanks a cell, and the other half of a wide character it holds half of.
void Screen::Blank(Row& cells, int column) {
  if (static_cast<int>(cells.size()) <= column) cells.resize(column + 1);
  if (cells[column].size == 0) cells[column - 1] = Cell{};
  if (column + 1 < static_cast<int>(cells.size()) && cells[column + 1].size == 0) {
    cells[column + 1] = Cell{};
  }
  cells[column] = Cell{};
}

void Screen::Down() {
  ++row_;
  if (row_ < rows_) return;
  if (rows_ == static_cast<int>(cells_.size())) cells_.emplace_back();
  cells_[rows_++].clear();
}

void Screen::Resize(int width) {
  if (width == width_) return;
  for (int r = 0; r < rows(); ++r) {
    Row& row = cells_[r];
    if (static_cast<int>(row.size()) <= width) continue;
    if (row[width].size == 0) row[width - 1] = Cell{};
    row.resize(width);
  }
  width_ = width;
  column_ = std::min(column_, width - 1);
  pending_ = false;
}

void Screen::Reset(line_editor::Charset charset, int width) {
  charset_ = charset;
  width_ = width;
  for (int r = 0; r < rows_; ++r)
    cells_[r].clear();
  rows_ = 1;
  row_ = column_ = 0;
  pending_ = false;
  partial_.clear();
  errors_.clear();
  long_cells_.clear();
}

void Screen::CopyFrom(const Screen& other) {
  charset_ = other.charset_;
  width_ = other.width_;
  onlcr_ = other.onlcr_;
  if (static_cast<int>(cells_.size()) < other.rows_) cells_.resize(other.rows_);
  for (int r = 0; r < other.rows_; ++r)
    cells_[r].assign(other.cells_[r].begin(), other.cells_[r].end());
  rows_ = other.rows_;
  row_ = other.row_;
  column_ = other.column_;
  pending_ = other.pending_;
  partial_ = other.partial_;
  errors_ = other.errors_;
  long_cells_ = other.long_cells_;
}

void Screen::RestoreAfter(const Screen& base, Cursor at) {
  const Row empty;
  const auto base_row = [&](int r) -> const Row& {
    return r < base.rows_ ? base.cells_[r] : empty;
  };
  if (!at.pending) {
    Row& row = cells_[at.row];
    const Row& from = base_row(at.row);
    if (static_cast<int>(row.size()) > at.column) row.resize(at.column);
    if (static_cast<int>(from.size()) > at.column) {
      row.insert(row.end(), from.begin() + at.column, from.end());
      // The half of a wide character whose other half was drawn over.
      if (row[at.column].size == 0) row[at.column] = Cell{};
    }
  }
  rows_ = std::max(at.row + 1, base.rows_);
  if (static_cast<int>(cells_.size()) < rows_) cells_.resize(rows_);
  for (int r = at.row + 1; r < rows_; ++r)
    cells_[r].assign(base_row(r).begin(), base_row(r).end());
  row_ = at.row;
  column_ = at.column;
  pending_ = at.pending;
  partial_.clear();
}

std::vector<std::string> Screen::Rows(int first) const {
  std::vector<std::string> rows;
  for (int r = std::max(first, 0); r < this->rows(); ++r) {
    std::string text;
    for (const Cell& cell : cells_[r])
      text += Text(cell);
    text.erase(text.find_last_not_of(' ') + 1);
    rows.push_back(text);
  }
  return rows;
}

std::string_view Screen::Text(const Cell& cell) const {
  if (cell.size != Cell::kLong) return std::string_view(cell.bytes, cell.size);
  std::uint32_t index;
  std::memcpy(&index, cell.bytes, sizeof index);
  return long_cells_[index];
}

void Screen::Assign(Cell& cell, std::string_view text) {
  cell = Cell{0, {}};
  if (text.size() <= sizeof cell.bytes) {
    cell.size = static_cast<std::uint8_t>(text.size());
    std::memcpy(cell.bytes, text.data(), text.size());
    return;
  }
  const auto index = static_cast<std::uint32_t>(long_cells_.size());
  long_cells_.emplace_back(text);
  cell.size = Cell::kLong;
  std::memcpy(cell.bytes, &index, sizeof index);
}

void Screen::Append(Cell& cell, std::string_view text) {
  if (cell.size != Cell::kLong && cell.size + text.size() <= sizeof cell.bytes) {
    std::memcpy(cell.bytes + cell.size, text.data(), text.size());
    cell.size = static_cast<std::uint8_t>(cell.size + text.size());
    return;
  }
  std::string whole(Text(cell));
  whole += text;
  Assign(cell, whole);
}

namespace {

// The cells after `from` of `cells` hold blanks only.
template <typename Row>
bool BlankFrom(const Row& cells, std::size_t from) {
  for (std::size_t c = from; c < cells.size(); ++c) {
    if (cells[c].size != 1 || cells[c].bytes[0] != ' ') return false;
  }
  return true;
}

}  // namespace

bool Screen::SameRow(const Row& row, const Screen& other, const Row& want) const {
  const std::size_t common = std::min(row.size(), want.size());
  for (std::size_t c = 0; c < common; ++c) {
    const Cell& cell = row[c];
    const Cell& wanted = want[c];
    if (cell.size == Cell::kLong || wanted.size == Cell::kLong) {
      if (Text(cell) != other.Text(wanted)) return false;
    } else if (cell.size != wanted.size ||
               std::memcmp(cell.bytes, wanted.bytes, sizeof cell.bytes) != 0) {
      return false;
    }
  }
  return BlankFrom(row, common) && BlankFrom(want, common);
}

bool Screen::Shows(const Screen& other, int first) const {
  if (first < 0) return false;
  const Row empty;
  const int count = std::max(rows() - first, other.rows());
  for (int r = 0; r < count; ++r) {
    const Row& row = first + r < rows() ? cells_[first + r] : empty;
    const Row& want = r < other.rows() ? other.cells_[r] : empty;
    if (!SameRow(row, other, want)) return false;
  }
  return true;
}

namespace {

// How the character at `at` of `line` is shown: its size, and its width on the screen.
struct Shown {
  std::size_t size;
  int width;
  bool showable;
};

Shown ShownAt(line_editor::Charset charset, const std::string& line, std::size_t at) {
  const auto lead = static_cast<unsigned char>(line[at]);
  const std::size_t size =
      IsControl(lead) ? 1
                      : line_editor::KeyLength(charset, line.data() + at, line.size() - at, true);
  const bool showable = IsShowable(charset, line.data() + at, size);
  return Shown{size, showable ? line_editor::Width(charset, line.data() + at, size) : 1, showable};
}

// DrawLine from byte `from` of `line` (a character's start, the screen's cursor where it goes),
// the places and, with `cursors`, the screen's cursor before each character kept from `from` on.
void DrawFrom(Screen& screen, const std::string& line, std::size_t from, std::vector<Place>& places,
              std::vector<Screen::Cursor>* cursors, std::string* drawn) {
  const line_editor::Charset charset = screen.charset();
  places.resize(line.size() + 1);
  std::fill(places.begin() + from, places.end(), kNoPlace);
  if (cursors) cursors->resize(line.size() + 1);
  std::string shown;
  for (std::size_t at = from;;) {
    const Shown look = at == line.size() ? Shown{0, 1, false} : ShownAt(charset, line, at);
    // Where the next character goes: the next row's start when this one is full or it is a wide
    // character that does not fit.
    const bool wraps =
        screen.pending() || (look.width == 2 && screen.column() + 2 > screen.width());
    places[at] = wraps ? Place{screen.row() + 1, 0} : Place{screen.row(), screen.column()};
    if (cursors) (*cursors)[at] = screen.cursor();
    if (at == line.size()) break;
    const auto lead = static_cast<unsigned char>(line[at]);
    if (lead == '\t') {
      const int column = screen.pending() ? 0 : screen.column();
      shown.assign(std::min(8 - column % 8, screen.width() - column), ' ');
    } else if (IsControl(lead)) {
      shown = {'^', static_cast<char>(lead ^ 0x40)};
    } else if (!look.showable) {
      shown = "?";
    } else if (look.width == 0 && at == 0) {
      shown = " " + line.substr(at, look.size);
    } else {
      shown.assign(line, at, look.size);
    }
    screen.Draw(shown);
    if (drawn) *drawn += shown;
    at += look.size;
  }
}

}  // namespace

std::string DrawLine(Screen& screen, const std::string& line, std::vector<Place>& places) {
  std::string drawn;
  DrawFrom(screen, line, 0, places, nullptr, &drawn);
  return drawn;
}

void DrawnLine::Update(const Screen& base, bool base_changed, const std::string& line) {
  std::size_t from = 0;
  if (drawn_ && !base_changed) {
    if (line == line_) return;
    from = RedrawFrom(line);
  }
  if (from == 0) {
    screen_.CopyFrom(base);
  } else {
    screen_.RestoreAfter(base, cursors_[from]);
  }
  line_ = line;
  DrawFrom(screen_, line_, from, places_, &cursors_, nullptr);
  drawn_ = true;
}

// The first character of the line drawn whose drawing `line` may change: the one before the
// first byte that differs (whose end that byte may move), and before any mark there, which was
// drawn into the cell of the character before it.
std::size_t DrawnLine::RedrawFrom(const std::string& line) const {
  const std::size_t differs =
      std::mismatch(line_.begin(), line_.end(), line.begin(), line.end()).first - line_.begin();
  const auto back = [&](std::size_t at) {
    do {
      --at;
    } while (at > 0 && places_[at] == kNoPlace);
    return at;
  };
  std::size_t at = differs;
  while (at > 0 && places_[at] == kNoPlace)
    --at;
  if (at == differs && at > 0) at = back(at);
  while (at > 0 && at < line_.size() && ShownAt(screen_.charset(), line_, at).width == 0)
    at = back(at);
  return at;
}

std::string RowsText(const Screen& screen, int first) {
  std::vector<std::string> rows = screen.Rows(first);
  while (!rows.empty() && rows.back().empty())
    rows.pop_back();
  std::string text;
  for (const std::string& row : rows)
    text += row + "\n";
  return text + screen.errors();
}

}  // namespace screen_model
