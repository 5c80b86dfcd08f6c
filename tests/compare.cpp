/*
 * Two texts are compared exactly, and only a mismatch is taken apart for display. Both sides are
 * then split into lines, the first unequal pair is located, and that line is printed from each
 * side after a little shared context. Every printed line passes through a converter that chooses
 * an encoding character by character, so mixed UTF-8 and GBK stay legible. The outcome comparison
 * adds status and standard error, and reuses the text comparison for the output.
 */
#include "compare.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <iconv.h>
#endif

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <vector>

namespace {

constexpr std::size_t kContext = 3;

// The length of the UTF-8 character at `i`, or 0 when none starts there.
std::size_t Utf8Length(const std::string& text, std::size_t i) {
  // Plain char may be signed, which would make every byte from 0x80 up negative and send it to the
  // one-byte branch.
  const unsigned char lead = text[i];
  // Bytes 0x80 to 0xbf only continue a character, 0xc0 and 0xc1 could only start overlong forms,
  // and 0xf5 upward would exceed Unicode's range, so these give 0.
  const std::size_t length = lead < 0x80                   ? 1
                             : lead >= 0xc2 && lead < 0xe0 ? 2
                             : lead >= 0xe0 && lead < 0xf0 ? 3
                             : lead >= 0xf0 && lead < 0xf5 ? 4
                                                           : 0;
  if (length == 0 || i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((static_cast<unsigned char>(text[i + k]) & 0xc0) != 0x80) return 0;
  }
  return length;
}

bool IsUtf8(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = Utf8Length(text, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

// One GBK character (two bytes) in UTF-8, or "" when it is none.
std::string GbkCharacter(const char* bytes) {
#if defined(_WIN32)
  wchar_t wide[2];
  // Code page 936 is GBK. The flag makes an invalid pair return 0 instead of a substitute
  // character, so the result is empty.
  const int n = MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, bytes, 2, wide, 2);
  char utf8[8];
  const int m =
      n > 0 ? WideCharToMultiByte(CP_UTF8, 0, wide, n, utf8, sizeof utf8, nullptr, nullptr) : 0;
  return std::string(utf8, m > 0 ? m : 0);
#else
  // Opened on the first call and reused by later ones.
  static iconv_t to_utf8 = iconv_open("UTF-8", "GBK");
  char in_bytes[2] = {bytes[0], bytes[1]};
  char utf8[8];
  char* in = in_bytes;
  char* out = utf8;
  std::size_t in_left = 2, out_left = sizeof utf8;
  if (iconv(to_utf8, &in, &in_left, &out, &out_left) == static_cast<std::size_t>(-1)) {
    // A failed conversion can leave state in the shared descriptor; this resets it before the next
    // pair.
    iconv(to_utf8, nullptr, nullptr, nullptr, nullptr);
    return "";
  }
  return std::string(utf8, out - utf8);
#endif
}

std::string Escaped(unsigned char c) {
  switch (c) {
    case '\t':
      return "\\t";
    case '\r':
      return "\\r";
    case '\f':
      return "\\f";
    default: {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      return hex;
    }
  }
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Each line keeps its newline, so "a" and "a\n" differ as lines too, and a final newline adds no
  // empty line.
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start + 1));
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

void ShowLines(std::ostream& os, const char* side, const std::vector<std::string>& lines,
               std::size_t from, std::size_t differing) {
  os << side << ":\n";
  for (std::size_t i = from; i <= differing && i < lines.size(); ++i)
    os << (i == differing ? "  > " : "    ") << "line " << i + 1 << ": " << Readable(lines[i])
       << "\n";
  if (differing >= lines.size()) os << "  > line " << differing + 1 << ": (the text has ended)\n";
}

}  // namespace

std::string Readable(const std::string& text) {
  // A terminal line may mix the program's converted texts (UTF-8) with bytes typed in GBK, so
  // a text that is not UTF-8 throughout is read a character at a time: a three- or four-byte
  // UTF-8 character first, then a GBK one, then a two-byte UTF-8 one.
  const bool utf8 = IsUtf8(text);
  std::string shown;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = text[i];
    if (c == '\n') {
      shown += "\\n";
      ++i;
      continue;
    }
    if (c < 0x20 || c == 0x7f) {
      shown += Escaped(c);
      ++i;
      continue;
    }
    const std::size_t length = Utf8Length(text, i);
    const std::string gbk = utf8 || i + 1 >= text.size() ? "" : GbkCharacter(&text[i]);
    // In mixed text the bytes c4 a3 are valid both as two-byte UTF-8 and as GBK, and GBK wins; in
    // text that is UTF-8 throughout they stay as they are. ASCII has length 1, so it is taken
    // alone even if it would pair with the next byte.
    if (length != 0 && (utf8 || length != 2 || gbk.empty())) {
      shown += text.substr(i, length);
      i += length;
    } else if (!gbk.empty()) {
      shown += gbk;
      i += 2;
    } else {
      shown += Escaped(c);
      ++i;
    }
  }
  return shown;
}

::testing::AssertionResult SameText(const char* actual_expression, const char* expected_expression,
                                    const std::string& actual, const std::string& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  const std::vector<std::string> got = Lines(actual), want = Lines(expected);
  std::size_t differing = 0;
  // The texts are known to differ, so this stops at an unequal pair or where one side runs out.
  while (differing < got.size() && differing < want.size() && got[differing] == want[differing])
    ++differing;
  // Testing first keeps the unsigned subtraction from wrapping: index 5 starts at 2, index 1
  // starts at 0.
  const std::size_t from = differing > kContext ? differing - kContext : 0;
  std::ostringstream os;
  os << Readable(actual_expression) << " differs from " << Readable(expected_expression)
     << " at line " << differing + 1 << " (" << actual.size() << " bytes, expected "
     << expected.size() << ")\n";
  ShowLines(os, "actual", got, from, differing);
  ShowLines(os, "expected", want, from, differing);
  return ::testing::AssertionFailure() << os.str();
}

::testing::AssertionResult SameOutcome(const char* actual_expression,
                                       const char* expected_expression, const Outcome& actual,
                                       const Outcome& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  if (actual.status != expected.status)
    failure << "status " << actual.status << ", expected " << expected.status << "\n";
  if (actual.errors != expected.errors)
    failure << "standard error " << ::testing::PrintToString(actual.errors) << ", expected "
            << ::testing::PrintToString(expected.errors) << "\n";
  // Checked first because SameText has no difference to describe when the outputs match.
  if (actual.output != expected.output)
    failure << SameText(actual_expression, expected_expression, actual.output, expected.output)
                   .message();
  return failure;
}
