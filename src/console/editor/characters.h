// Where the keys and characters typed at a terminal end and how many columns they take, for the
// two character sets a terminal may speak: UTF-8, and GB18030 (of which GBK is the one- and
// two-byte part). One set of rules for the editor, the pause and the tests' screen model, so that
// all of them cut the same bytes into the same keys and lay them out alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace line_editor {

enum class Charset { kUtf8, kGb };

inline constexpr unsigned char kEsc = 0x1b;

// A C0 control or DEL.
inline bool IsControl(unsigned char byte) {
  return byte < 0x20 || byte == 0x7f;
}

// The columns a character takes as terminals draw it: 2 for the East Asian wide and fullwidth
// characters and the emoji drawn wide (every GB double-byte character), 0 for a combining mark or
// a zero-width character, 1 otherwise; a control byte is shown as ^X, in 2. `bytes` is one
// character of `charset`.
int Width(Charset charset, const char* bytes, std::size_t size);

// Where the key at the start of `bytes` ends, by one rule for the editor and the pause: a
// character of the character set (a byte that can neither start nor continue one is a character
// of its own), an escape sequence (CSI, SS3, Esc and one character for Alt), a control byte.
// Returns its length, or 0 when the `size` bytes may be the start of a longer key still
// arriving; with `complete` (nothing more came within a short wait) a key cut short is taken as
// it is, a lone Esc among them. `size` is at least 1.
std::size_t KeyLength(Charset charset, const char* bytes, std::size_t size, bool complete);

// Where the character at `b` ends: its lead byte tells its length (a GB18030 four-byte one is
// told by its second byte, a digit); a byte that cannot continue it ends it short, and so does
// the end of the `size` bytes with `complete`. 0 when more of it may still come.
std::size_t CharacterLength(Charset charset, const unsigned char* b, std::size_t size,
                            bool complete);

// The length of the character at `at` of stored text: a control byte alone, as literal next
// stored it.
std::size_t CharacterAt(Charset charset, const std::string& text, std::size_t at);

// Whether the `size` bytes at `b` are a character the terminal can show as itself: whole, and
// no C1 control (which a terminal may act on).
bool IsShowable(Charset charset, const unsigned char* b, std::size_t size);

// How a character of a line is shown.
enum class Look : std::uint8_t {
  kNarrow,   // as it is, in 1 column
  kWide,     // as it is, in 2 columns of one row
  kControl,  // as ^X
  kTab,      // as spaces to the next tab stop
  kUnknown,  // bytes that are no whole character, or a C1 control: as ?
  kMark,     // a combining mark with no character before it: on a space
};

// The look of the character of `charset` in the `size` bytes at `bytes`.
Look LookOf(Charset charset, const unsigned char* bytes, std::size_t size);

}  // namespace line_editor
