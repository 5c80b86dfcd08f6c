#include "line_editor.h"

#include <algorithm>
#include <cstring>

namespace line_editor {
namespace {

struct Range {
  char32_t first, last;
};

// East Asian wide and fullwidth characters: Hangul Jamo, the CJK symbols, kana and ideographs,
// Yi, Hangul syllables, the compatibility and vertical forms, the fullwidth forms, the emoji
// blocks and the supplementary ideographic planes.
constexpr Range kWide[] = {
    {0x1100, 0x115F},   {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},
    {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},   {0xA960, 0xA97F},   {0xAC00, 0xD7A3},
    {0xF900, 0xFAFF},   {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},
    {0xFFE0, 0xFFE6},   {0x1F300, 0x1F64F}, {0x1F680, 0x1F6FF}, {0x1F900, 0x1F9FF},
    {0x1FA70, 0x1FAFF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

// Marks drawn over the character before them, and the zero-width characters.
constexpr Range kZeroWidth[] = {
    {0x0300, 0x036F}, {0x200B, 0x200F}, {0x20D0, 0x20FF}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F},
};

template <std::size_t N>
bool In(const Range (&ranges)[N], char32_t code) {
  return std::any_of(std::begin(ranges), std::end(ranges),
                     [code](const Range& r) { return code >= r.first && code <= r.last; });
}

int CodeWidth(char32_t code) {
  if (In(kWide, code)) return 2;
  if (In(kZeroWidth, code)) return 0;
  return 1;
}

bool IsControl(unsigned char byte) {
  return byte < 0x20 || byte == 0x7f;
}

bool IsBlank(unsigned char byte) {
  return byte == ' ' || byte == '\t';
}

bool IsDigit(unsigned char byte) {
  return byte >= '0' && byte <= '9';
}

// A control character is shown as ^X, the way terminals echo them.
void ShowControl(unsigned char byte, std::string& echo) {
  echo += '^';
  echo += static_cast<char>(byte ^ 0x40);
}

int Utf8Width(const unsigned char* bytes, std::size_t size) {
  static constexpr unsigned char kLeadBits[] = {0, 0, 0x1f, 0x0f, 0x07};
  char32_t code = bytes[0] & kLeadBits[size];
  for (std::size_t i = 1; i < size; ++i)
    code = (code << 6) | (bytes[i] & 0x3f);
  return CodeWidth(code);
}

// GB18030's four-byte characters are counted in one sequence from 0x81308130. Those of the Basic
// Multilingual Plane that are wide are the CJK Extension A and the last unified ideographs,
// U+9FA6 to U+9FFF; from 0x90308130 on they are the supplementary planes, in order.
int Gb18030FourByteWidth(const unsigned char* b) {
  const long index = ((b[0] >= 0x90 ? b[0] - 0x90 : b[0] - 0x81) * 10L + (b[1] - 0x30)) * 1260L +
                     (b[2] - 0x81) * 10L + (b[3] - 0x30);
  if (b[0] >= 0x90) return CodeWidth(static_cast<char32_t>(0x10000 + index));
  const bool extension_a = index >= 12439 && index <= 18978;
  const bool last_ideographs = index >= 19043 && index <= 19132;
  return extension_a || last_ideographs ? 2 : 1;
}

}  // namespace

int Width(Charset charset, const char* text, std::size_t size) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  if (size == 1) return IsControl(bytes[0]) ? 2 : 1;
  if (charset == Charset::kGb) return size == 4 ? Gb18030FourByteWidth(bytes) : 2;
  return Utf8Width(bytes, size);
}

std::size_t Editor::CharacterBytesExpected(unsigned char lead) const {
  if (charset_ == Charset::kGb) return lead >= 0x81 && lead <= 0xfe ? 2 : 1;
  if (lead >= 0xc2 && lead <= 0xdf) return 2;
  if (lead >= 0xe0 && lead <= 0xef) return 3;
  if (lead >= 0xf0 && lead <= 0xf4) return 4;
  return 1;
}

void Editor::Type(unsigned char byte, std::string* echo) {
  std::string* shown = keys_.echo ? echo : nullptr;
  if (literal_) {
    literal_ = false;
    Insert(byte, shown);
  } else if (byte == '\n' || byte == keys_.end_of_line || byte == keys_.end_of_line2) {
    line_ += static_cast<char>(byte);
    if (echo && (keys_.echo || (keys_.echo_newline && byte == '\n'))) {
      if (byte == '\n') {
        *echo += '\n';
      } else {
        Show(Character{1, 0}, line_.size() - 1, *echo);
      }
    }
    EndLine();
  } else if (byte == keys_.erase || byte == keys_.erase2) {
    EraseLast(shown);
  } else if (byte == keys_.kill) {
    while (!characters_.empty())
      EraseLast(shown);
  } else if (byte == keys_.word_erase) {
    const auto last_is_blank = [this] {
      return characters_.back().size == 1 && IsBlank(line_.back());
    };
    while (!characters_.empty() && last_is_blank())
      EraseLast(shown);
    while (!characters_.empty() && !last_is_blank())
      EraseLast(shown);
  } else if (byte == keys_.end_of_file) {
    // Typed after some text it hands that text over as it is; on an empty line it is the end.
    if (line_.empty()) {
      waiting_.emplace_back();
    } else {
      EndLine();
    }
  } else if (byte == keys_.literal_next) {
    literal_ = true;
  } else if (byte == keys_.reprint) {
    if (shown) {
      ShowControl(byte, *shown);
      *shown += '\n';
      Redraw(*shown);
    }
  } else {
    Insert(byte, shown);
  }
}

void Editor::Insert(unsigned char byte, std::string* echo) {
  if (expected_ > 0) {
    Character& last = characters_.back();
    bool continues;
    if (charset_ == Charset::kUtf8) {
      continues = byte >= 0x80 && byte <= 0xbf;
    } else if (last.size == 1) {
      continues = IsDigit(byte) || (byte >= 0x40 && byte <= 0x7e) || (byte >= 0x80 && byte <= 0xfe);
    } else {
      continues = last.size == 2 ? byte >= 0x81 && byte <= 0xfe : IsDigit(byte);
    }
    if (continues) {
      line_ += static_cast<char>(byte);
      ++last.size;
      // A digit after a GB lead byte makes a four-byte GB18030 character.
      if (charset_ == Charset::kGb && last.size == 2 && IsDigit(byte)) expected_ = 3;
      if (--expected_ == 0) {
        last.width = static_cast<std::uint8_t>(
            Width(charset_, line_.data() + line_.size() - last.size, last.size));
      }
      if (echo) *echo += static_cast<char>(byte);
      return;
    }
    EndCharacter();
  }
  line_ += static_cast<char>(byte);
  characters_.push_back(
      Character{1, static_cast<std::uint8_t>(Width(charset_, line_.data() + line_.size() - 1, 1))});
  expected_ = CharacterBytesExpected(byte) - 1;
  if (echo) Show(characters_.back(), line_.size() - 1, *echo);
}

// A character cut short by a byte that cannot continue it stays as the bytes it has; the
// terminal shows it as one column.
void Editor::EndCharacter() {
  if (expected_ == 0) return;
  characters_.back().width = 1;
  expected_ = 0;
}

void Editor::EraseLast(std::string* echo) {
  if (characters_.empty()) return;
  EndCharacter();
  const Character last = characters_.back();
  characters_.pop_back();
  line_.resize(line_.size() - last.size);
  if (!echo) return;
  echo->append(last.width, '\b');
  echo->append(last.width, ' ');
  echo->append(last.width, '\b');
}

void Editor::EndLine() {
  waiting_.push_back(std::move(line_));
  line_.clear();
  characters_.clear();
  expected_ = 0;
}

void Editor::Show(const Character& character, std::size_t at, std::string& echo) const {
  const auto first = static_cast<unsigned char>(line_[at]);
  if (character.size == 1 && IsControl(first)) {
    ShowControl(first, echo);
  } else {
    echo.append(line_, at, character.size);
  }
}

void Editor::EndOfInput() {
  if (!line_.empty()) EndLine();
  waiting_.emplace_back();
}

void Editor::Redraw(std::string& echo) const {
  if (!keys_.echo) return;
  std::size_t at = 0;
  for (const Character& character : characters_) {
    Show(character, at, echo);
    at += character.size;
  }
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

bool Editor::TakeTypedAhead(unsigned char& byte) {
  if (!waiting_.empty()) {
    const std::string& first = waiting_.front();
    if (first.empty()) return false;
    byte = static_cast<unsigned char>(first[waiting_taken_++]);
    if (waiting_taken_ == first.size()) {
      waiting_.pop_front();
      waiting_taken_ = 0;
    }
    return true;
  }
  if (line_.empty()) return false;
  byte = static_cast<unsigned char>(line_.front());
  line_.erase(0, 1);
  if (--characters_.front().size == 0) characters_.erase(characters_.begin());
  if (characters_.empty()) expected_ = 0;
  return true;
}

}  // namespace line_editor
