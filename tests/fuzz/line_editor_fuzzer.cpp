// The line editor on random typing, for libFuzzer. The first input byte picks the terminal's
// character set (bit 0: UTF-8 or GB) and whether the shell's mode echoes (bit 1). The rest is
// read as keys: a byte below 0x20 or 0x7f is a control key (the editing keys among them), any
// other byte the start of one whole character of the character set, built from the bytes after
// it. Every line handed over must then be whole characters, and the echo must never move left of
// where the line began and must end each line where the line's characters end.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "line_editor.h"

namespace {

using line_editor::Charset;

void Fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

// The length of the whole character at `at`, or 0 when none starts there.
std::size_t CharacterAt(Charset charset, const std::string& text, std::size_t at) {
  const auto byte = [&](std::size_t i) {
    return i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
  };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  if (charset == Charset::kGb) {
    if (lead < 0x81 || lead > 0xfe) return 0;
    const unsigned char second = byte(at + 1);
    if (second >= 0x30 && second <= 0x39) {
      const bool rest = byte(at + 2) >= 0x81 && byte(at + 2) <= 0xfe && byte(at + 3) >= 0x30 &&
                        byte(at + 3) <= 0x39;
      return rest ? 4 : 0;
    }
    return (second >= 0x40 && second <= 0x7e) || (second >= 0x80 && second <= 0xfe) ? 2 : 0;
  }
  const std::size_t size = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc2 ? 2 : 0;
  if (size == 0 || lead > 0xf4) return 0;
  for (std::size_t i = 1; i < size; ++i) {
    if (byte(at + i) < 0x80 || byte(at + i) > 0xbf) return 0;
  }
  return size;
}

// One whole character of `charset` made from the fuzzer's bytes at `data`.
std::string MakeCharacter(Charset charset, const uint8_t* data, std::size_t left) {
  const auto at = [&](std::size_t i) { return i < left ? data[i] : 0; };
  std::string c;
  if (charset == Charset::kGb) {
    c += static_cast<char>(0x81 + at(0) % 0x7e);
    if (at(1) & 1) {
      c += static_cast<char>(0x30 + at(2) % 10);
      c += static_cast<char>(0x81 + at(3) % 0x7e);
      c += static_cast<char>(0x30 + at(4) % 10);
    } else {
      const int second = at(2) % 190;  // 0x40-0x7e, then 0x80-0xfe
      c += static_cast<char>(second < 63 ? 0x40 + second : 0x80 + second - 63);
    }
    return c;
  }
  const uint8_t size = 1 + at(0) % 4;
  if (size == 1) return std::string(1, static_cast<char>(0x20 + at(1) % 0x5f));
  if (size == 2) {
    c += static_cast<char>(0xc2 + at(1) % 30);
  } else if (size == 3) {
    c += static_cast<char>(0xe1 + at(1) % 12);  // leads whose every continuation is valid
  } else {
    c += static_cast<char>(0xf1 + at(1) % 3);
  }
  for (uint8_t i = 1; i < size; ++i)
    c += static_cast<char>(0x80 + at(1 + i) % 0x40);
  return c;
}

// Follows the echo's cursor over the line being edited; fails where it would go left of the
// line's start.
class EchoCursor {
 public:
  explicit EchoCursor(Charset charset) : charset_(charset) {}

  void Follow(const std::string& echo) {
    for (std::size_t at = 0; at < echo.size();) {
      const unsigned char byte = echo[at];
      if (byte == '\b') {
        if (column_ == start_) Fail("the echo moved left of the line's start");
        --column_;
        ++at;
      } else if (byte == '\n') {
        column_ = start_ = 0;
        ++at;
      } else {
        const std::size_t size = CharacterAt(charset_, echo, at);
        const std::size_t length = size == 0 ? 1 : size;
        column_ += line_editor::Width(charset_, echo.data() + at, length);
        at += length;
      }
    }
  }

  // The line's columns so far.
  int columns() const { return column_ - start_; }

  // A line handed over without a line end leaves the cursor after it: the next one starts there.
  void StartLineHere() { start_ = column_; }

 private:
  Charset charset_;
  int column_ = 0;
  int start_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const Charset charset = data[0] & 1 ? Charset::kGb : Charset::kUtf8;
  line_editor::Keys keys;
  keys.erase = 0x7f;
  keys.erase2 = 0x08;
  keys.kill = 0x15;
  keys.word_erase = 0x17;
  keys.end_of_file = 0x04;
  keys.literal_next = 0x16;
  keys.reprint = 0x12;
  keys.echo = (data[0] & 2) == 0;
  line_editor::Editor editor(charset);
  editor.SetKeys(keys);
  EchoCursor cursor(charset);
  std::string echo;
  for (std::size_t i = 1; i < size;) {
    const uint8_t key = data[i];
    std::string typed;
    if (key < 0x20 || key == 0x7f) {
      typed = std::string(1, static_cast<char>(key));
      ++i;
    } else {
      typed = MakeCharacter(charset, data + i + 1, size - i - 1);
      i += 6;
    }
    const int columns_before = cursor.columns();
    echo.clear();
    for (char c : typed)
      editor.Type(static_cast<unsigned char>(c), &echo);
    cursor.Follow(echo);
    if (!editor.HasLine()) continue;
    // One key ends at most one line: Enter with its line end, end-of-file without one.
    char buffer[64];
    std::string line;
    for (std::size_t n = sizeof buffer; n == sizeof buffer && editor.HasLine();) {
      n = editor.TakeLine(buffer, sizeof buffer);
      line.append(buffer, n);
    }
    if (editor.HasLine()) Fail("one key ended more than one line");
    if (line.empty()) continue;  // the end of the input
    if (key == '\n') line.pop_back();
    int columns = 0;
    for (std::size_t at = 0; at < line.size();) {
      const std::size_t length = CharacterAt(charset, line, at);
      if (length == 0) Fail("a line was handed over with half a character");
      columns += line_editor::Width(charset, line.data() + at, length);
      at += length;
    }
    if (keys.echo && columns != columns_before) Fail("the echo did not show the line as stored");
    cursor.StartLineHere();
  }
  return 0;
}
