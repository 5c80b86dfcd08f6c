#include "screen_model.h"

#include <algorithm>
#include <cstdio>

namespace screen_model {
namespace {

const std::string kBlank = " ";

bool IsControl(unsigned char byte) {
  return byte < 0x20 || byte == 0x7f;
}

std::string Hex(unsigned char byte) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02x", byte);
  return text;
}

// A character the editor shows as itself: whole, no control, no C1 control.
bool IsShowable(line_editor::Charset charset, const std::string& character) {
  const auto lead = static_cast<unsigned char>(character[0]);
  if (character.size() == 1) return lead < 0x80 && !IsControl(lead);
  if (line_editor::KeyLength(charset, character.data(), character.size(), false) !=
      character.size()) {
    return false;
  }
  return charset == line_editor::Charset::kGb || lead != 0xc2 ||
         static_cast<unsigned char>(character[1]) >= 0xa0;
}

}  // namespace

void Screen::Draw(const std::string& bytes) {
  if (partial_.empty()) {
    DrawWhole(bytes);
  } else {
    const std::string input = partial_ + bytes;
    partial_.clear();
    DrawWhole(input);
  }
}

void Screen::DrawWhole(const std::string& input) {
  for (std::size_t i = 0; i < input.size();) {
    const auto byte = static_cast<unsigned char>(input[i]);
    if (byte == 0x1b) {
      std::size_t end = i + 2;
      while (end < input.size() && input[end] >= 0x30 && input[end] <= 0x3f)
        ++end;
      if (end >= input.size()) {
        partial_ = input.substr(i);
        return;
      }
      if (input[i + 1] == '[') {
        Sequence(input.substr(i + 2, end - i - 2), input[end]);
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
      const std::size_t size =
          line_editor::KeyLength(charset_, input.data() + i, input.size() - i, false);
      if (size == 0) {
        partial_ = input.substr(i);
        return;
      }
      const std::string character = input.substr(i, size);
      Put(character, line_editor::Width(charset_, character.data(), size));
      i += size;
    }
  }
}

void Screen::Sequence(const std::string& parameters, char final_byte) {
  const bool plain = parameters.find_first_not_of("0123456789") == std::string::npos;
  const int count = plain && !parameters.empty() ? std::max(std::stoi(parameters), 1) : 1;
  std::vector<std::string>& row = cells_[row_];
  if (plain && final_byte >= 'A' && final_byte <= 'D') {
    if (final_byte == 'A') row_ = std::max(row_ - count, 0);
    if (final_byte == 'B') row_ = std::min(row_ + count, rows() - 1);
    if (final_byte == 'C') column_ = std::min(column_ + count, width_ - 1);
    if (final_byte == 'D') column_ = std::max(column_ - count, 0);
    pending_ = false;
  } else if ((final_byte == 'K' || final_byte == 'J') &&
             (parameters.empty() || parameters == "0")) {
    if (column_ < static_cast<int>(row.size())) {
      if (row[column_].empty()) row[column_ - 1] = " ";
      row.resize(column_);
    }
    if (final_byte == 'J') {
      for (int r = row_ + 1; r < rows(); ++r)
        cells_[r].clear();
    }
  } else if (final_byte == 'J' && parameters == "2") {
    cells_.resize(row_ + 1);
    for (std::vector<std::string>& r : cells_)
      r.clear();
  } else if (final_byte == 'J' && parameters == "3") {
    // The scrollback, which the screen does not keep.
  } else if (final_byte == 'H' && (parameters.empty() || parameters == "1;1")) {
    row_ = column_ = 0;
    pending_ = false;
  } else {
    errors_ += "CSI " + parameters + final_byte + "\n";
  }
}

void Screen::Put(const std::string& character, int width) {
  if (width == 0) {
    // A combining mark: into the cell of the character before it.
    int column = pending_ ? column_ : column_ - 1;
    std::vector<std::string>& row = cells_[row_];
    if (column >= 0 && column < static_cast<int>(row.size()) && row[column].empty()) --column;
    if (column >= 0 && column < static_cast<int>(row.size())) row[column] += character;
    return;
  }
  if (pending_ || column_ + width > width_) {
    Down();
    column_ = 0;
    pending_ = false;
  }
  std::vector<std::string>& row = cells_[row_];
  if (column_ >= static_cast<int>(row.size())) {
    // Past the row's end, as a line typed on draws: no character of it to blank.
    if (row.capacity() == 0) row.reserve(std::min(width_, 256));
    row.resize(column_, kBlank);
    row.push_back(character);
    if (width == 2) row.emplace_back();
  } else {
    for (int c = column_; c < column_ + width; ++c)
      Blank(row_, c);
    row[column_] = character;
    if (width == 2) row[column_ + 1] = "";
  }
  column_ += width;
  if (column_ == width_) {
    column_ = width_ - 1;
    pending_ = true;
  }
}

// Blanks a cell, and the other half of a wide character it holds half of.
void Screen::Blank(int row, int column) {
  std::vector<std::string>& cells = cells_[row];
  // A row's cells are allocated once, for the row's width (but not for an unknown width's
  // screen, which is wider than any row).
  if (cells.capacity() == 0) cells.reserve(std::min(width_, 256));
  if (static_cast<int>(cells.size()) <= column) cells.resize(column + 1, kBlank);
  if (cells[column].empty()) cells[column - 1] = kBlank;
  if (column + 1 < static_cast<int>(cells.size()) && cells[column + 1].empty()) {
    cells[column + 1] = kBlank;
  }
  cells[column] = kBlank;
}

void Screen::Down() {
  ++row_;
  if (row_ == rows()) cells_.emplace_back();
}

void Screen::Resize(int width) {
  if (width == width_) return;
  for (std::vector<std::string>& row : cells_) {
    if (static_cast<int>(row.size()) <= width) continue;
    if (row[width].empty()) row[width - 1] = " ";
    row.resize(width);
  }
  width_ = width;
  column_ = std::min(column_, width - 1);
  pending_ = false;
}

std::vector<std::string> Screen::Rows(int first) const {
  std::vector<std::string> rows;
  for (int r = std::max(first, 0); r < this->rows(); ++r) {
    std::string text;
    for (const std::string& cell : cells_[r])
      text += cell;
    text.erase(text.find_last_not_of(' ') + 1);
    rows.push_back(text);
  }
  return rows;
}

namespace {

// The cells after `from` of `cells` hold blanks only.
bool BlankFrom(const std::vector<std::string>& cells, std::size_t from) {
  for (std::size_t c = from; c < cells.size(); ++c) {
    if (cells[c] != " ") return false;
  }
  return true;
}

bool SameRow(const std::vector<std::string>& row, const std::vector<std::string>& other) {
  const std::size_t common = std::min(row.size(), other.size());
  for (std::size_t c = 0; c < common; ++c) {
    if (row[c] != other[c]) return false;
  }
  return BlankFrom(row, common) && BlankFrom(other, common);
}

}  // namespace

bool Screen::Shows(const Screen& other, int first) const {
  if (first < 0) return false;
  const std::vector<std::string> empty;
  const int count = std::max(rows() - first, other.rows());
  for (int r = 0; r < count; ++r) {
    const std::vector<std::string>& row = first + r < rows() ? cells_[first + r] : empty;
    const std::vector<std::string>& want = r < other.rows() ? other.cells_[r] : empty;
    if (!SameRow(row, want)) return false;
  }
  return true;
}

std::string DrawLine(Screen& screen, const std::string& line, std::vector<Place>& places) {
  const line_editor::Charset charset = screen.charset();
  places.assign(line.size() + 1, kNoPlace);
  std::string drawn;
  for (std::size_t at = 0;;) {
    const auto lead = static_cast<unsigned char>(at < line.size() ? line[at] : 0);
    const std::size_t size = at == line.size() ? 0
                             : IsControl(lead) ? 1
                                               : line_editor::KeyLength(charset, line.data() + at,
                                                                        line.size() - at, true);
    const std::string character = line.substr(at, size);
    const bool showable = size > 0 && IsShowable(charset, character);
    const int width = showable ? line_editor::Width(charset, character.data(), size) : 1;
    // Where the next character goes: the next row's start when this one is full or it is a wide
    // character that does not fit.
    const bool wraps = screen.pending() || (width == 2 && screen.column() + 2 > screen.width());
    places[at] = wraps ? Place{screen.row() + 1, 0} : Place{screen.row(), screen.column()};
    if (at == line.size()) break;
    std::string shown;
    if (lead == '\t') {
      const int column = screen.pending() ? 0 : screen.column();
      shown.assign(std::min(8 - column % 8, screen.width() - column), ' ');
    } else if (IsControl(lead)) {
      shown = {'^', static_cast<char>(lead ^ 0x40)};
    } else if (!showable) {
      shown = "?";
    } else if (width == 0 && at == 0) {
      shown = " " + character;
    } else {
      shown = character;
    }
    screen.Draw(shown);
    drawn += shown;
    at += size;
  }
  return drawn;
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
