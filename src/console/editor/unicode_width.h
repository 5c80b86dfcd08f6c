// The tables behind line_editor::Width, generated into unicode_width.cpp by
// scripts/generate_unicode_width.py.
#pragma once

#include <cstdint>

namespace line_editor {

// The columns a Unicode character takes: 2 for the East Asian wide and fullwidth ones, 0 for the
// non-spacing and format ones, 1 otherwise.
int CodeWidth(char32_t code);

// The code point of GB18030's four-byte sequence number `index` (0 is 0x81308130), or 0 where
// none is assigned.
char32_t Gb18030FourByteCode(std::uint32_t index);

}  // namespace line_editor
