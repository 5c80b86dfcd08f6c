#include "line_editor.h"

#include <algorithm>
#include <cstring>

#include "unicode_width.h"

namespace line_editor {
namespace {

constexpr unsigned char kEsc = 0x1b;
constexpr std::size_t kHistorySize = 1000;
constexpr char kPasteStart[] = "\x1b[200~";
constexpr char kPasteEnd[] = "\x1b[201~";
constexpr std::size_t kMarkerSize = sizeof kPasteStart - 1;
// Edited keys are dropped from the queue's front once they are this many and half of it.
constexpr std::size_t kCompactAt = 4096;

bool IsControl(unsigned char byte) {
  return byte < 0x20 || byte == 0x7f;
}

bool In(unsigned char byte, unsigned char first, unsigned char last) {
  return byte >= first && byte <= last;
}

const unsigned char* Bytes(const char* text) {
  return reinterpret_cast<const unsigned char*>(text);
}

bool IsMarker(const char* key, std::size_t size, const char* marker) {
  return size == kMarkerSize && std::memcmp(key, marker, size) == 0;
}

// Whether byte `i` of a character that starts at `b` can follow the bytes before it.
bool Continues(Charset charset, const unsigned char* b, std::size_t i) {
  if (charset == Charset::kUtf8) return In(b[i], 0x80, 0xbf);
  if (i == 1) return In(b[1], 0x30, 0x39) || In(b[1], 0x40, 0x7e) || In(b[1], 0x80, 0xfe);
  return i == 2 ? In(b[2], 0x81, 0xfe) : In(b[3], 0x30, 0x39);
}

// Where the character at `b` ends: its lead byte tells its length (a GB18030 four-byte one is
// told by its second byte, a digit); a byte that cannot continue it ends it short, and so does
// the end of the bytes with `complete`. 0 when more of it may still come.
std::size_t CharacterLength(Charset charset, const unsigned char* b, std::size_t size,
                            bool complete) {
  std::size_t length = 1;
  if (charset == Charset::kGb) {
    if (In(b[0], 0x81, 0xfe)) length = 2;
  } else if (In(b[0], 0xc2, 0xdf)) {
    length = 2;
  } else if (In(b[0], 0xe0, 0xef)) {
    length = 3;
  } else if (In(b[0], 0xf0, 0xf4)) {
    length = 4;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i == size) return complete ? i : 0;
    if (!Continues(charset, b, i)) return i;
    if (charset == Charset::kGb && i == 1 && In(b[1], 0x30, 0x39)) length = 4;
  }
  return length;
}

// A character the terminal can show as itself: whole, and no C1 control (which a terminal may
// act on).
bool IsShowable(Charset charset, const unsigned char* b, std::size_t size) {
  if (size == 1) return b[0] < 0x80 && !IsControl(b[0]);
  if (CharacterLength(charset, b, size, false) != size) return false;
  return charset == Charset::kGb || b[0] != 0xc2 || b[1] >= 0xa0;
}

// The length of the character at `at` of stored text: a control byte alone, as literal next
// stored it.
std::size_t CharacterAt(Charset charset, const std::string& text, std::size_t at) {
  const unsigned char* b = Bytes(text.data() + at);
  return IsControl(b[0]) ? 1 : CharacterLength(charset, b, text.size() - at, true);
}

void Csi(int count, char command, std::string& echo) {
  echo += "\x1b[";
  if (count != 1) echo += std::to_string(count);
  echo += command;
}

bool Before(int row, int column, int other_row, int other_column) {
  return row < other_row || (row == other_row && column < other_column);
}

}  // namespace

int Width(Charset charset, const char* text, std::size_t size) {
  const unsigned char* b = Bytes(text);
  if (size == 1) return IsControl(b[0]) ? 2 : 1;  // most of what is typed: no table needed
  if (!IsShowable(charset, b, size)) return 1;
  if (charset == Charset::kGb) {
    if (size < 4) return size;  // ASCII, or a double-byte character in 2 columns
    const std::uint32_t index =
        (b[0] - 0x81) * 12600u + (b[1] - 0x30) * 1260u + (b[2] - 0x81) * 10u + (b[3] - 0x30);
    const char32_t code = Gb18030FourByteCode(index);
    return code == 0 ? 1 : CodeWidth(code);
  }
  static constexpr unsigned char kLeadBits[] = {0, 0x7f, 0x1f, 0x0f, 0x07};
  char32_t code = b[0] & kLeadBits[size];
  for (std::size_t i = 1; i < size; ++i)
    code = (code << 6) | (b[i] & 0x3f);
  return CodeWidth(code);
}

std::size_t KeyLength(Charset charset, const char* bytes, std::size_t size, bool complete) {
  const unsigned char* b = Bytes(bytes);
  if (b[0] != kEsc) return IsControl(b[0]) ? 1 : CharacterLength(charset, b, size, complete);
  if (size == 1) return complete ? 1 : 0;
  if (b[1] == '[' && size > 2 && b[2] == '[') {
    // The Linux console's F1 to F5: ESC [ [ and a letter.
    if (size == 3) return complete ? 3 : 0;
    return In(b[3], 0x40, 0x7e) ? 4 : 3;
  }
  if (b[1] == '[') {
    // Parameters, then intermediates, then the final byte; any other byte breaks it off.
    std::size_t i = 2;
    while (i < size && In(b[i], 0x30, 0x3f))
      ++i;
    while (i < size && In(b[i], 0x20, 0x2f))
      ++i;
    if (i == size) return complete ? size : 0;
    return In(b[i], 0x40, 0x7e) ? i + 1 : i;
  }
  if (b[1] == 'O') {
    if (size == 2) return complete ? 2 : 0;
    return In(b[2], 0x20, 0x7e) ? 3 : 2;
  }
  // Alt and a character; Esc before a control is a key of its own.
  if (IsControl(b[1])) return 1;
  const std::size_t character = CharacterLength(charset, b + 1, size - 1, complete);
  return character == 0 ? 0 : 1 + character;
}

// ---- Keys ---------------------------------------------------------------------------------

void Editor::Queue(const char* bytes, std::size_t size) {
  if (!ended_) queue_.append(bytes, size);
}

void Editor::EndOfInput() {
  ended_ = true;
}

// In a paste every byte is text but for its end; after literal next a control byte is. In a
// paste no byte is a key, so no wait tells a begun end from text: its rest is waited for however
// late it comes (a slow link may part it), until the input ends.
std::size_t Editor::KeyAt(std::size_t at, bool paste, bool literal, bool complete) const {
  const unsigned char first = queue_[at];
  const std::size_t left = queue_.size() - at;
  if (paste && first == kEsc) {
    const std::size_t size = std::min(left, kMarkerSize);
    if (queue_.compare(at, size, kPasteEnd, size) == 0) {
      if (size == kMarkerSize) return size;
      if (!ended_) return 0;
    }
    return 1;
  }
  if ((paste || literal) && IsControl(first)) return 1;
  return KeyLength(charset_, queue_.data() + at, left, complete);
}

// The key at `at` for a look over the queue that edits nothing; `paste` follows the markers.
std::size_t Editor::ScanKey(std::size_t at, bool& paste, bool literal, bool complete) const {
  const std::size_t size = KeyAt(at, paste, literal, complete);
  const char* key = queue_.data() + at;
  if (!literal && IsMarker(key, size, paste ? kPasteEnd : kPasteStart)) paste = !paste;
  return size;
}

bool Editor::Edit(std::string& echo, bool complete) {
  complete = complete || ended_;
  while (waiting_.empty() && head_ < queue_.size()) {
    const std::size_t size = KeyAt(head_, paste_, literal_, complete);
    if (size == 0) break;
    if (!IsText(queue_.data() + head_, size)) {
      head_ += size;
      Act(queue_.data() + head_ - size, size, echo);
      continue;
    }
    // A run of text (most of a paste, keys typed ahead) goes into the line in one insert.
    std::size_t end = head_ + size;
    for (std::size_t next; end < queue_.size(); end += next) {
      next = KeyAt(end, paste_, literal_, complete);
      if (next == 0 || !IsText(queue_.data() + end, next)) break;
    }
    Insert(queue_.data() + head_, end - head_);
    head_ = end;
  }
  if (waiting_.empty() && head_ == queue_.size() && ended_) {
    // The line as it stood, then the end; a literal next or a paste goes unfinished.
    ended_ = literal_ = paste_ = false;
    if (!line_.empty()) EndOfFile(echo);
    waiting_.emplace_back();
  }
  Refresh(echo);
  scan_ = head_;
  scan_paste_ = paste_;
  Compact();
  return !waiting_.empty();
}

// Whether Act would insert the key as it is, changing nothing else.
bool Editor::IsText(const char* key, std::size_t size) const {
  const unsigned char first = key[0];
  if (literal_) return false;
  if (paste_) return first != '\n' && first != '\r' && !IsMarker(key, size, kPasteEnd);
  if (size > 1) return first != kEsc;
  for (int editing : {keys_.erase, keys_.erase2, keys_.kill, keys_.word_erase, keys_.end_of_file,
                      keys_.literal_next, keys_.reprint, keys_.end_of_line, keys_.end_of_line2}) {
    if (first == editing) return false;
  }
  return !IsControl(first) || first == '\t';
}

void Editor::Act(const char* key, std::size_t size, std::string& echo) {
  const unsigned char first = key[0];
  if (literal_) {
    literal_ = false;
    Insert(key, size);
  } else if (paste_) {
    if (IsMarker(key, size, kPasteEnd)) {
      paste_ = false;
    } else if (first == '\n' || first == '\r') {
      EndLine('\n', echo);
    } else {
      Insert(key, size);
    }
  } else if (size > 1 || !SingleByteKey(first, echo)) {
    // A tab is text, a blank between words; any other control key means nothing here and is
    // dropped.
    if (first == kEsc) {
      Sequence(key, size);
    } else if (!IsControl(first) || first == '\t') {
      Insert(key, size);
    }
  }
}

// The terminal's own keys first (they may be any byte), then those of the shells.
bool Editor::SingleByteKey(unsigned char key, std::string& echo) {
  if (key == '\n' || key == '\r') {
    EndLine('\n', echo);
  } else if (key == keys_.end_of_line || key == keys_.end_of_line2) {
    EndLine(key, echo);
  } else if (key == keys_.erase || key == keys_.erase2) {
    if (cursor_ > 0) Erase(cursor_ - 1, cursor_);
  } else if (key == keys_.kill) {
    Erase(0, cursor_);
  } else if (key == keys_.word_erase) {
    Erase(WordStart(), cursor_);
  } else if (key == keys_.end_of_file) {
    EndOfFile(echo);
  } else if (key == keys_.literal_next) {
    literal_ = true;
  } else if (key == keys_.reprint) {
    Reprint(key, echo);
  } else if (key == 0x01) {  // Ctrl-A
    cursor_ = 0;
  } else if (key == 0x02) {  // Ctrl-B
    CursorKey('D', false);
  } else if (key == 0x05) {  // Ctrl-E
    cursor_ = clusters_.size();
  } else if (key == 0x06) {  // Ctrl-F
    CursorKey('C', false);
  } else if (key == 0x0b) {  // Ctrl-K
    Erase(cursor_, clusters_.size());
  } else {
    return false;
  }
  return true;
}

// The escape sequences of the cursor keys, Home, End, Delete, Alt-b and Alt-f and the start of a
// paste; any other is dropped (the Linux console's ESC [ [ A, whose [ is no parameter, too).
void Editor::Sequence(const char* key, std::size_t size) {
  if (IsMarker(key, size, kPasteStart)) {
    paste_ = true;
  } else if (size == 2 && (key[1] == 'b' || key[1] == 'f')) {
    CursorKey(key[1] == 'b' ? 'D' : 'C', true);
  } else if (size == 3 && key[1] == 'O') {
    // rxvt sends Ctrl-Right and Ctrl-Left as SS3 c and d.
    if (key[2] == 'c' || key[2] == 'd') {
      CursorKey(key[2] == 'c' ? 'C' : 'D', true);
    } else {
      CursorKey(key[2], false);
    }
  } else if (size >= 3 && key[1] == '[') {
    // CSI [number] [; modifier] final, the modifier 1 + Shift 1 + Alt 2 + Ctrl 4.
    int numbers[2] = {-1, -1};
    std::size_t count = 0;
    for (std::size_t i = 2; i + 1 < size; ++i) {
      if (key[i] == ';' && count == 0) {
        count = 1;
      } else if (key[i] >= '0' && key[i] <= '9') {
        numbers[count] = std::min(std::max(numbers[count], 0) * 10 + (key[i] - '0'), 1000);
      } else {
        return;
      }
    }
    const int modifier = numbers[1] < 0 ? 1 : numbers[1];
    if (modifier < 1 || modifier > 8) return;
    const char final_byte = key[size - 1];
    if (final_byte == '~') {
      const int number = numbers[0];
      if (number == 1 || number == 7) cursor_ = 0;
      if (number == 4 || number == 8) cursor_ = clusters_.size();
      if (number == 3 && cursor_ < clusters_.size()) Erase(cursor_, cursor_ + 1);
    } else if (numbers[0] <= 1) {
      CursorKey(final_byte, modifier >= 5);
    }
  }
}

// A cursor key by its final byte; with `word` (Ctrl or Alt) Left and Right go by words.
void Editor::CursorKey(char key, bool word) {
  if (key == 'A' || key == 'B') {
    Walk(key == 'A');
  } else if (key == 'C') {
    if (word) {
      cursor_ = WordEnd();
    } else if (cursor_ < clusters_.size()) {
      ++cursor_;
    }
  } else if (key == 'D') {
    if (word) {
      cursor_ = WordStart();
    } else if (cursor_ > 0) {
      --cursor_;
    }
  } else if (key == 'H') {
    cursor_ = 0;
  } else if (key == 'F') {
    cursor_ = clusters_.size();
  }
}

// Up to an older line entered or down to a newer one; what was done to a line walked over is
// dropped.
void Editor::Walk(bool up) {
  if (up ? walk_ == history_.size() : walk_ == 0) return;
  if (walk_ == 0) typed_ = line_;
  walk_ = up ? walk_ + 1 : walk_ - 1;
  SetLine(walk_ == 0 ? typed_ : history_[walk_ - 1]);
}

void Editor::SetLine(const std::string& text) {
  Replace(0, line_.size(), text.data(), text.size());
  cursor_ = clusters_.size();
}

// ---- The line ------------------------------------------------------------------------------

void Editor::Insert(const char* bytes, std::size_t size) {
  Replace(Offset(cursor_), 0, bytes, size);
}

// Removes the clusters [first, last).
void Editor::Erase(std::size_t first, std::size_t last) {
  if (first < last) Replace(Offset(first), Offset(last) - Offset(first), nullptr, 0);
}

std::size_t Editor::Offset(std::size_t cluster) const {
  return cluster < clusters_.size() ? clusters_[cluster].offset : line_.size();
}

// The first cluster that starts at `offset` or after it.
std::size_t Editor::ClusterAt(std::size_t offset) const {
  // Typing goes on at the line's end, where nothing need be searched.
  if (clusters_.empty() || clusters_.back().offset < offset) return clusters_.size();
  if (clusters_.back().offset == offset) return clusters_.size() - 1;
  return std::lower_bound(clusters_.begin(), clusters_.end(), offset,
                          [](const Cluster& c, std::size_t o) { return c.offset < o; }) -
         clusters_.begin();
}

// Replaces `removed` bytes of the line at `at` with `size` bytes; the cursor stays after what
// it was after.
void Editor::Replace(std::size_t at, std::size_t removed, const char* bytes, std::size_t size) {
  std::size_t cursor = Offset(cursor_);
  if (cursor >= at + removed) {
    cursor = cursor - removed + size;
  } else if (cursor > at) {
    cursor = at;
  }
  line_.replace(at, removed, bytes, size);
  Resplit(at, removed, size);
  cursor_ = ClusterAt(cursor);
}

// The clusters are what the bytes are: after a change at `at` (a cluster's start) they are found
// again from the cluster before it (a character cut short there may be whole now, a mark goes
// with it) until they meet the old ones after the change, which stay, moved.
void Editor::Resplit(std::size_t at, std::size_t removed, std::size_t added) {
  const std::size_t before = ClusterAt(at);
  std::size_t first = before > 0 ? before - 1 : 0;
  // A character cut short there may now begin with a mark, which goes with the one before.
  if (first > 0) {
    const std::size_t offset = clusters_[first].offset;
    const std::size_t size = CharacterAt(charset_, line_, offset);
    if (LookOf(Bytes(line_.data() + offset), size) == Look::kMark) --first;
  }
  std::size_t old = ClusterAt(at + removed);
  const auto moved = [&](std::size_t i) { return clusters_[i].offset - removed + added; };
  std::vector<Cluster>& found = found_;
  found.clear();
  std::size_t q = first < clusters_.size() ? clusters_[first].offset : 0;
  for (std::size_t size; q < line_.size(); q += size) {
    while (old < clusters_.size() && moved(old) < q)
      ++old;
    size = CharacterAt(charset_, line_, q);
    const Look look = LookOf(Bytes(line_.data() + q), size);
    if (look == Look::kMark && !found.empty()) continue;  // it goes with the character before it
    if (old < clusters_.size() && moved(old) == q) break;
    found.push_back(Cluster{q, {}, look, static_cast<std::uint8_t>(size)});
  }
  if (q == line_.size()) old = clusters_.size();
  // The cluster before the change is drawn as it was if it is the same.
  const bool same = first < before && !found.empty() && found[0].look == clusters_[first].look &&
                    (found.size() > 1 ? found[1].offset : q) == at;
  for (std::size_t i = old; i < clusters_.size(); ++i)
    clusters_[i].offset = moved(i);
  clusters_.erase(clusters_.begin() + first + same, clusters_.begin() + old);
  clusters_.insert(clusters_.begin() + first + same, found.begin() + same, found.end());
  dirty_ = std::min(dirty_, first + same);
}

bool Editor::IsBlank(std::size_t cluster) const {
  const char c = line_[clusters_[cluster].offset];
  return c == ' ' || c == '\t';
}

// The start of the word before the cursor, over the blanks before it.
std::size_t Editor::WordStart() const {
  std::size_t i = cursor_;
  while (i > 0 && IsBlank(i - 1))
    --i;
  while (i > 0 && !IsBlank(i - 1))
    --i;
  return i;
}

// The end of the word after the cursor, over the blanks before it.
std::size_t Editor::WordEnd() const {
  std::size_t i = cursor_;
  while (i < clusters_.size() && IsBlank(i))
    ++i;
  while (i < clusters_.size() && !IsBlank(i))
    ++i;
  return i;
}

// LF (and CR, and any byte of a paste that ends a line) is stored as LF and shown as a line end;
// end-of-line keys are stored as they are and shown as typed.
void Editor::EndLine(unsigned char end, std::string& echo) {
  const std::size_t text_size = line_.size();
  cursor_ = clusters_.size();
  if (end == '\n') {
    Refresh(echo);
    const bool shown = keys_.echo || keys_.echo_newline;
    // A line that filled its last row exactly has the cursor at the start of the next row
    // already: that row is the new one.
    const bool on_new_row = keys_.echo && !clusters_.empty() && LineEnd().column == 0;
    if (shown && !on_new_row) echo += '\n';
    line_ += '\n';
    HandOver(text_size, shown);
  } else {
    Insert(reinterpret_cast<const char*>(&end), 1);
    Refresh(echo);
    HandOver(text_size, false);
  }
}

// On an empty line the end of the input; after some text, that text without a line end.
void Editor::EndOfFile(std::string& echo) {
  if (line_.empty()) {
    waiting_.emplace_back();
    return;
  }
  cursor_ = clusters_.size();
  Refresh(echo);
  HandOver(line_.size(), false);
}

// The line waits for a read. The next one starts on an empty row after a line end shown, else
// after the line on its row.
void Editor::HandOver(std::size_t text_size, bool line_end_shown) {
  std::string text = line_.substr(0, text_size);
  if (!text.empty() && (history_.empty() || history_.front() != text)) {
    history_.push_front(std::move(text));
    if (history_.size() > kHistorySize) history_.pop_back();
  }
  walk_ = 0;
  typed_.clear();
  row_moved_ = true;
  line_end_shown_ = line_end_shown;
  if (line_end_shown) {
    row_.clear();
  } else if (keys_.echo) {
    // The row goes on after the line as drawn, the cursor already at its end.
    for (std::size_t i = 0; i < clusters_.size(); ++i)
      AppendLook(i, clusters_[i].at.column, row_);
    start_ = shown_ = drawn_end_ = LineEnd();
    start_pending_ = row_moved_ = false;
  }
  waiting_.push_back(std::move(line_));
  line_.clear();
  clusters_.clear();
  cursor_ = 0;
  dirty_ = kClean;
  literal_ = false;
}

// The key shown at the line's end, a line end, then the line again on a row of its own.
void Editor::Reprint(unsigned char key, std::string& echo) {
  if (!keys_.echo) return;
  const std::size_t cursor = cursor_;
  cursor_ = clusters_.size();
  Refresh(echo);
  if (IsControl(key)) {
    echo += '^';
    echo += static_cast<char>(key ^ 0x40);
  } else {
    echo += static_cast<char>(key);
  }
  echo += '\n';
  row_.clear();
  row_moved_ = true;
  cursor_ = cursor;
  Refresh(echo);
}

void Editor::Compact() {
  if (head_ == queue_.size()) {
    queue_.clear();
  } else if (head_ < kCompactAt || head_ * 2 < queue_.size()) {
    return;
  } else {
    queue_.erase(0, head_);
  }
  scan_ -= head_;
  head_ = 0;
}

bool Editor::TakeKeyPress(bool complete) {
  for (const std::string& line : waiting_) {
    if (line.empty()) return true;
  }
  complete = complete || ended_;
  while (scan_ < queue_.size()) {
    const bool pasted = scan_paste_;
    const std::size_t size = ScanKey(scan_, scan_paste_, false, complete);
    if (size == 0) return false;
    const char* key = queue_.data() + scan_;
    if (!pasted && !IsMarker(key, size, kPasteStart) && !IsMarker(key, size, kPasteEnd)) {
      if (scan_ == head_) {
        // A literal next waiting for this key goes with it.
        head_ += size;
        literal_ = false;
        scan_ = head_;
        Compact();
      } else {
        queue_.erase(scan_, size);
      }
      return true;
    }
    scan_ += size;
  }
  return ended_;
}

// From the first key neither edited nor looked over, which is the last one when Edit or
// TakeKeyPress has just asked for more.
bool Editor::KeyCutShort() const {
  bool paste = scan_paste_;
  bool literal = scan_ == head_ && literal_;
  for (std::size_t at = scan_, size; at < queue_.size(); at += size) {
    size = ScanKey(at, paste, literal, false);
    // A paste's end is waited for without a time limit.
    if (size == 0) return !paste || queue_[at] != static_cast<char>(kEsc);
    literal = false;
  }
  return false;
}

void Editor::Stopped() {
  bool paste = scan_paste_;
  bool literal = scan_ == head_ && literal_;
  std::size_t at = scan_;
  for (std::size_t size; at < queue_.size(); at += size) {
    size = ScanKey(at, paste, literal, false);
    if (size == 0) break;
    literal = false;
  }
  if (!paste) return;
  if (at < queue_.size() && queue_[at] == static_cast<char>(kEsc)) queue_.erase(at);
  Queue(kPasteEnd, kMarkerSize);
}

std::size_t Editor::TakeLine(char* buffer, std::size_t size) {
  const std::string& first = waiting_.front();
  if (first.empty()) {
    waiting_.pop_front();
    return 0;
  }
  const std::size_t count = std::min(size, first.size() - waiting_taken_);
  std::memcpy(buffer, first.data() + waiting_taken_, count);
  waiting_taken_ += count;
  if (waiting_taken_ == first.size()) {
    waiting_.pop_front();
    waiting_taken_ = 0;
  }
  return count;
}

// ---- The echo --------------------------------------------------------------------------------
//
// The line is laid out from where the row text ends, cluster by cluster: a wide character that
// does not fit in what is left of a row starts the next one (a space written in the cell left
// over), and a cluster that fills a row to its end leaves the place at the next row's start.
// The echo moves the cursor there by writing " \r" after it: the space wraps on every terminal,
// whether it waits at the last column or not, and the CR comes back over it, so the cursor never
// rests waiting to wrap. Refresh redraws from the first cluster that changed to the line's end,
// erases below when the line got shorter, and puts the cursor in place; typed at the end, that is
// the typed bytes alone.

Editor::Look Editor::LookOf(const unsigned char* bytes, std::size_t size) const {
  if (size == 1 && bytes[0] == '\t') return Look::kTab;
  if (size == 1 && IsControl(bytes[0])) return Look::kControl;
  if (!IsShowable(charset_, bytes, size)) return Look::kUnknown;
  const int width = Width(charset_, reinterpret_cast<const char*>(bytes), size);
  return width == 0 ? Look::kMark : width == 2 ? Look::kWide : Look::kNarrow;
}

std::size_t Editor::ClusterSize(std::size_t cluster) const {
  const std::size_t end =
      cluster + 1 < clusters_.size() ? clusters_[cluster + 1].offset : line_.size();
  return end - clusters_[cluster].offset;
}

int Editor::Cells(const Cluster& cluster, int column) const {
  switch (cluster.look) {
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

Editor::Place Editor::Fit(Place pen, const Cluster& cluster) const {
  if (cluster.look == Look::kWide && width_ > 0 && pen.column + 2 > width_) {
    return Place{pen.row + 1, 0};
  }
  return pen;
}

Editor::Place Editor::End(Place at, const Cluster& cluster) const {
  const int column = at.column + Cells(cluster, at.column);
  if (width_ == 0) return Place{at.row, column};
  return Place{at.row + column / width_, column % width_};
}

Editor::Place Editor::LineEnd() const {
  return clusters_.empty() ? start_ : End(clusters_.back().at, clusters_.back());
}

Editor::Place Editor::CursorPlace() const {
  return cursor_ < clusters_.size() ? clusters_[cursor_].at : LineEnd();
}

void Editor::AppendLook(std::size_t cluster, int column, std::string& out) const {
  const Cluster& c = clusters_[cluster];
  const char* bytes = line_.data() + c.offset;
  switch (c.look) {
    case Look::kTab:
      out.append(Cells(c, column), ' ');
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
  out.append(bytes + c.base, ClusterSize(cluster) - c.base);  // the marks that go with it
}

// The row text as the terminal lays it out from a row's start; with `echo`, also written there
// again as the echo may write it: a tab as the spaces it moves over, no other control, a wide
// character that does not fit after a space.
Editor::RowEnd Editor::LayRow(std::string* echo) const {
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
      if (echo) *echo += static_cast<char>(first);
    } else if (first == '\t') {
      const int stop = column + 8 - column % 8;
      const int to = width_ == 0 ? stop : std::min(stop, width_ - 1);
      if (!pending && to > column) {
        if (echo) echo->append(to - column, ' ');
        column = to;
      }
    } else if (!IsControl(first) && first != kEsc) {
      const int width = Width(charset_, key, size);
      if (width > 0 && pending) {
        ++row;
        column = 0;
        pending = false;
      } else if (width_ > 0 && column + width > width_) {
        if (echo) *echo += ' ';
        ++row;
        column = 0;
      }
      if (echo) echo->append(key, size);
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
void Editor::Locate() {
  const RowEnd end = LayRow(nullptr);
  start_ = shown_ = drawn_end_ = end.place;
  start_pending_ = end.pending;
  dirty_ = clusters_.empty() ? kClean : 0;
  row_moved_ = false;
}

void Editor::Lay(std::size_t first) {
  Place pen = first == 0 ? start_ : End(clusters_[first - 1].at, clusters_[first - 1]);
  for (std::size_t i = first; i < clusters_.size(); ++i) {
    clusters_[i].at = Fit(pen, clusters_[i]);
    pen = End(clusters_[i].at, clusters_[i]);
  }
}

// Draws the clusters from `first` on with the terminal's cursor at `pen`; returns where the
// cursor is after them, and sets `cursor` to where the line's cursor is, if drawn.
Editor::Place Editor::Draw(std::size_t first, Place pen, std::string& echo, Place* cursor) const {
  Place at = pen;
  for (std::size_t i = first; i < clusters_.size(); ++i) {
    at = Fit(pen, clusters_[i]);
    if (at != pen) echo += ' ';
    if (cursor && i == cursor_) *cursor = at;
    AppendLook(i, at.column, echo);
    pen = End(at, clusters_[i]);
  }
  if (cursor && cursor_ == clusters_.size()) *cursor = pen;
  if (first < clusters_.size() && pen.row != at.row && pen.column == 0) echo += " \r";
  return pen;
}

void Editor::Refresh(std::string& echo) {
  if (!keys_.echo) return;
  if (row_moved_) Locate();
  if (start_pending_) {
    // The row text filled its row: the cursor goes where typing goes, at the next one's start.
    // (A tab, BS or CR the program writes after it is then laid out as if it had not.)
    echo += " \r";
    start_pending_ = false;
  }
  if (dirty_ == kClean && CursorPlace() == shown_) return;
  if (dirty_ != kClean) {
    Lay(dirty_);
    const Place from = dirty_ == 0 ? start_ : End(clusters_[dirty_ - 1].at, clusters_[dirty_ - 1]);
    Move(shown_, from, echo);
    shown_ = Draw(dirty_, from, echo, nullptr);
    if (Before(shown_.row, shown_.column, drawn_end_.row, drawn_end_.column)) echo += "\x1b[J";
    drawn_end_ = shown_;
    dirty_ = kClean;
  }
  Move(shown_, CursorPlace(), echo);
  shown_ = CursorPlace();
}

void Editor::Move(Place from, Place to, std::string& echo) {
  if (to.row < from.row) Csi(from.row - to.row, 'A', echo);
  if (to.row > from.row) Csi(to.row - from.row, 'B', echo);
  if (to.column == 0 && from.column > 0) {
    echo += '\r';
  } else if (to.column < from.column) {
    Csi(from.column - to.column, 'D', echo);
  } else if (to.column > from.column) {
    Csi(to.column - from.column, 'C', echo);
  }
}

void Editor::SetWidth(int columns, std::string& echo) {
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
  if (row_.empty() && line_.empty()) return;
  if (row > 0) Csi(row, 'A', echo);
  echo += "\r\x1b[J";
  LayRow(&echo);
  Locate();
  Refresh(echo);
}

void Editor::Shown(const char* bytes, std::size_t size) {
  if (size == 0) return;
  const char* end = bytes + size;
  const char* row_start = std::find(std::reverse_iterator<const char*>(end),
                                    std::reverse_iterator<const char*>(bytes), '\n')
                              .base();
  if (row_start != bytes) row_.clear();
  row_.append(row_start, end);
  row_moved_ = true;
}

void Editor::ShownCleared() {
  row_.clear();
  row_moved_ = true;
}

// The rows are erased first: erased after them, a row text that fills its row would lose its
// last character, where the cursor waits. From a full row the cursor goes on to the next as
// Refresh takes it (which, if it has not done so yet, writes its " \r" once more later: a space
// on an empty row).
void Editor::Redraw(std::string& echo) const {
  echo += "\r\x1b[J";
  const RowEnd row = LayRow(&echo);
  if (row.pending) echo += " \r";
  const Place start = row.place;
  Place end = start;
  Place cursor = start;
  if (keys_.echo) end = Draw(0, start, echo, &cursor);
  Move(end, cursor, echo);
}

}  // namespace line_editor
