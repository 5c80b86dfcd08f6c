#include "line_editor.h"

#include <algorithm>
#include <cstring>

namespace line_editor {
namespace {

constexpr std::size_t kHistorySize = 1000;
constexpr char kPasteStart[] = "\x1b[200~";
constexpr char kPasteEnd[] = "\x1b[201~";
constexpr std::size_t kMarkerSize = sizeof kPasteStart - 1;
// Edited keys are dropped from the queue's front once they are this many and half of it.
constexpr std::size_t kCompactAt = 4096;

bool IsMarker(const char* key, std::size_t size, const char* marker) {
  return size == kMarkerSize && std::memcmp(key, marker, size) == 0;
}

}  // namespace

// ---- Keys ---------------------------------------------------------------------------------

void Editor::Queue(const char* bytes, std::size_t size) {
  if (!ended_) queue_.append(bytes, size);
}

void Editor::EndOfInput() {
  ended_ = true;
}

// In a paste every byte is text but for its end; after literal next a control byte is. In a
// paste no byte is a key, so no wait tells a begun end from text: its rest is waited for however
// late it comes (a slow link may part it), until the input ends. A paste whose end never comes
// is ended by the suspend key (Stopped).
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
    line_.Insert(queue_.data() + head_, end - head_);
    head_ = end;
  }
  if (waiting_.empty() && head_ == queue_.size() && ended_) {
    // The line as it stood, then the end; a literal next or a paste goes unfinished.
    ended_ = literal_ = paste_ = false;
    if (!line_.text().empty()) EndOfFile(echo);
    waiting_.emplace_back();
  }
  DrawChanges(echo);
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
    line_.Insert(key, size);
  } else if (paste_) {
    if (IsMarker(key, size, kPasteEnd)) {
      paste_ = false;
    } else if (first == '\n' || first == '\r') {
      EndLine('\n', echo);
    } else {
      line_.Insert(key, size);
    }
  } else if (size > 1 || !SingleByteKey(first, echo)) {
    // A tab is text, a blank between words; any other control key means nothing here and is
    // dropped.
    if (first == kEsc) {
      Sequence(key, size);
    } else if (!IsControl(first) || first == '\t') {
      line_.Insert(key, size);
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
    if (line_.cursor() > 0) line_.Erase(line_.cursor() - 1, line_.cursor());
  } else if (key == keys_.kill) {
    line_.Erase(0, line_.cursor());
  } else if (key == keys_.word_erase) {
    line_.Erase(line_.WordStart(), line_.cursor());
  } else if (key == keys_.end_of_file) {
    EndOfFile(echo);
  } else if (key == keys_.literal_next) {
    literal_ = true;
  } else if (key == keys_.reprint) {
    Reprint(key, echo);
  } else if (key == 0x01) {  // Ctrl-A
    line_.set_cursor(0);
  } else if (key == 0x02) {  // Ctrl-B
    CursorKey('D', false);
  } else if (key == 0x05) {  // Ctrl-E
    line_.set_cursor(line_.size());
  } else if (key == 0x06) {  // Ctrl-F
    CursorKey('C', false);
  } else if (key == 0x0b) {  // Ctrl-K
    line_.Erase(line_.cursor(), line_.size());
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
      const std::size_t cursor = line_.cursor();
      if (number == 1 || number == 7) line_.set_cursor(0);
      if (number == 4 || number == 8) line_.set_cursor(line_.size());
      if (number == 3 && cursor < line_.size()) line_.Erase(cursor, cursor + 1);
    } else if (numbers[0] <= 1) {
      CursorKey(final_byte, modifier >= 5);
    }
  }
}

// A cursor key by its final byte; with `word` (Ctrl or Alt) Left and Right go by words.
void Editor::CursorKey(char key, bool word) {
  const std::size_t cursor = line_.cursor();
  if (key == 'A' || key == 'B') {
    Walk(key == 'A');
  } else if (key == 'C') {
    if (word) {
      line_.set_cursor(line_.WordEnd());
    } else if (cursor < line_.size()) {
      line_.set_cursor(cursor + 1);
    }
  } else if (key == 'D') {
    if (word) {
      line_.set_cursor(line_.WordStart());
    } else if (cursor > 0) {
      line_.set_cursor(cursor - 1);
    }
  } else if (key == 'H') {
    line_.set_cursor(0);
  } else if (key == 'F') {
    line_.set_cursor(line_.size());
  }
}

// Up to an older line entered or down to a newer one; what was done to a line walked over is
// dropped.
void Editor::Walk(bool up) {
  if (up ? walk_ == history_.size() : walk_ == 0) return;
  if (walk_ == 0) typed_ = line_.text();
  walk_ = up ? walk_ + 1 : walk_ - 1;
  line_.SetText(walk_ == 0 ? typed_ : history_[walk_ - 1]);
}

// LF (and CR, and any byte of a paste that ends a line) is stored as LF and shown as a line end;
// end-of-line keys are stored as they are and shown as typed.
void Editor::EndLine(unsigned char end, std::string& echo) {
  const std::size_t text_size = line_.text().size();
  line_.set_cursor(line_.size());
  if (end == '\n') {
    DrawChanges(echo);
    const bool shown = keys_.echo || keys_.echo_newline;
    // A line that filled its last row exactly has the cursor at the start of the next row
    // already: that row is the new one.
    if (shown && !echo_.EndsAtRowStart(line_)) echo += '\n';
    HandOver(text_size, true, shown);
  } else {
    line_.Insert(reinterpret_cast<const char*>(&end), 1);
    DrawChanges(echo);
    HandOver(text_size, false, false);
  }
}

// On an empty line the end of the input; after some text, that text without a line end.
void Editor::EndOfFile(std::string& echo) {
  if (line_.text().empty()) {
    waiting_.emplace_back();
    return;
  }
  line_.set_cursor(line_.size());
  DrawChanges(echo);
  HandOver(line_.text().size(), false, false);
}

// The line waits for a read, a LF after it with `stored_line_end`; the history keeps its first
// `text_size` bytes. The next line starts on an empty row after a line end shown, else after
// this one on its row.
void Editor::HandOver(std::size_t text_size, bool stored_line_end, bool line_end_shown) {
  std::string text = line_.text().substr(0, text_size);
  if (!text.empty() && (history_.empty() || history_.front() != text)) {
    history_.push_front(std::move(text));
    if (history_.size() > kHistorySize) history_.pop_back();
  }
  walk_ = 0;
  typed_.clear();
  line_end_shown_ = line_end_shown;
  echo_.HandedOver(line_, line_end_shown);
  waiting_.push_back(line_.Take());
  if (stored_line_end) waiting_.back() += '\n';
  literal_ = false;
}

// The key shown at the line's end, a line end, then the line again on a row of its own.
void Editor::Reprint(unsigned char key, std::string& echo) {
  if (!keys_.echo) return;
  const std::size_t cursor = line_.cursor();
  line_.set_cursor(line_.size());
  DrawChanges(echo);
  line_.set_cursor(cursor);
  echo_.ReprintOnNewRow(line_, key, echo);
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

}  // namespace line_editor
