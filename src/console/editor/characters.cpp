#include "characters.h"

#include "unicode_width.h"

namespace line_editor {
namespace {

bool In(unsigned char byte, unsigned char first, unsigned char last) {
  return byte >= first && byte <= last;
}

// Whether byte `i` of a character that starts at `b` can follow the bytes before it.
bool Continues(Charset charset, const unsigned char* b, std::size_t i) {
  if (charset == Charset::kUtf8) return In(b[i], 0x80, 0xbf);
  if (i == 1) return In(b[1], 0x30, 0x39) || In(b[1], 0x40, 0x7e) || In(b[1], 0x80, 0xfe);
  return i == 2 ? In(b[2], 0x81, 0xfe) : In(b[3], 0x30, 0x39);
}

}  // namespace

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

bool IsShowable(Charset charset, const unsigned char* b, std::size_t size) {
  if (size == 1) return b[0] < 0x80 && !IsControl(b[0]);
  if (CharacterLength(charset, b, size, false) != size) return false;
  return charset == Charset::kGb || b[0] != 0xc2 || b[1] >= 0xa0;
}

std::size_t CharacterAt(Charset charset, const std::string& text, std::size_t at) {
  const auto* b = reinterpret_cast<const unsigned char*>(text.data() + at);
  return IsControl(b[0]) ? 1 : CharacterLength(charset, b, text.size() - at, true);
}

int Width(Charset charset, const char* text, std::size_t size) {
  const auto* b = reinterpret_cast<const unsigned char*>(text);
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
  const auto* b = reinterpret_cast<const unsigned char*>(bytes);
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

Look LookOf(Charset charset, const unsigned char* bytes, std::size_t size) {
  if (size == 1 && bytes[0] == '\t') return Look::kTab;
  if (size == 1 && IsControl(bytes[0])) return Look::kControl;
  if (!IsShowable(charset, bytes, size)) return Look::kUnknown;
  const int width = Width(charset, reinterpret_cast<const char*>(bytes), size);
  return width == 0 ? Look::kMark : width == 2 ? Look::kWide : Look::kNarrow;
}

}  // namespace line_editor
