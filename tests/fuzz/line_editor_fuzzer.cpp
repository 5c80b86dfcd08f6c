// The line editor at a terminal on random input, for libFuzzer. The first input byte picks the
// terminal's character set (bit 0: UTF-8 or GB), whether the shell's mode echoes (bit 1) and the
// terminal's width (the rest). The bytes after it are steps: keys typed (editing keys, escape
// sequences known and unknown, characters narrow, wide and combining, raw bytes), pastes, a
// pause's wait for a key, a resize down to 3 columns, rows the program writes, a clear, a stop
// and continue, keys arriving in pieces, a hang-up. After each step the screen model must show
// the row text and the line with the cursor at the line's cursor, and the echo must have used
// only what it may; no control byte may be stored that no literal next or paste brought; keys
// that only move and erase leave a part of the line; Enter and end-of-file hand over exactly the
// line edited; a key not cut short is not changed by the wait that follows.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "editor_terminal.h"

namespace {

using editor_terminal::EditorTerminal;
using line_editor::Charset;

// `bytes` readable: each byte outside printable ASCII as \xNN.
std::string Escaped(const std::string& bytes) {
  std::string escaped;
  for (unsigned char c : bytes) {
    char text[8];
    std::snprintf(text, sizeof text, c < 0x20 || c >= 0x7f ? "\\x%02x" : "%c", c);
    escaped += text;
  }
  return escaped;
}

// Reports `what` with the line, the whole echo and the screen, and stops.
[[noreturn]] void Fail(const std::string& what, EditorTerminal& terminal) {
  std::fprintf(
      stderr,
      "%s\nline: %s (the cursor at byte %zu)\necho: %s\nscreen, the cursor at row %d column %d:\n",
      what.c_str(), Escaped(terminal.editor().line()).c_str(), terminal.editor().cursor(),
      Escaped(terminal.echo()).c_str(), terminal.screen().row(), terminal.screen().column());
  for (const std::string& row : terminal.screen().Rows())
    std::fprintf(stderr, "  \"%s\"\n", Escaped(row).c_str());
  std::abort();
}

class Input {
 public:
  Input(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool done() const { return at_ >= size_; }
  uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }
  template <std::size_t N>
  const char* Pick(const char* const (&choices)[N]) {
    return choices[Next() % N];
  }

 private:
  const uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

constexpr int kWidths[] = {3, 4, 5, 6, 7, 8, 10, 13, 80, 0};

const char* const kWideUtf8[] = {"\xe5\xbc\xa0", "\xf0\x9f\x98\x80", "\xe2\x9c\x85",
                                 "\xef\xbc\xa1", "\xe3\x80\x82",     "\xed\x9e\xa3"};
const char* const kWideGb[] = {"\xd5\xc5", "\x81\x80", "\x95\x32\x82\x36", "\x82\x35\x8f\x33",
                               "\xa1\xa1"};
const char* const kMarksUtf8[] = {"\xcc\x81", "\xe2\x80\x8b", "\xe1\x85\xa0", "\xc2\xb0",
                                  "\xc2\x85"};
const char* const kMarksGb[] = {"\x81\x30\xbc\x37", "\x81\x30\x84\x36", "\x81\x39\xfe\x39"};
const char* const kCursorKeys[] = {"\x1b[A",
                                   "\x1b[B",
                                   "\x1b[C",
                                   "\x1b[D",
                                   "\x1b[H",
                                   "\x1b[F",
                                   "\x1bOA",
                                   "\x1bOB",
                                   "\x1bOC",
                                   "\x1bOD",
                                   "\x1bOH",
                                   "\x1bOF",
                                   "\x1b[1~",
                                   "\x1b[4~",
                                   "\x1b[7~",
                                   "\x1b[8~",
                                   "\x1b[3~",
                                   "\x1b[1;5D",
                                   "\x1b[1;5C",
                                   "\x1b[1;2D",
                                   "\x1b[1;3C",
                                   "\x1b[1;6D",
                                   "\x1b[3;5~",
                                   "\x1b"
                                   "b",
                                   "\x1b"
                                   "f",
                                   "\x1b[1;5A",
                                   "\x1b[1;2B",
                                   "\x1bOc",
                                   "\x1bOd"};
const char* const kUnknownKeys[] = {"\x1b[15~",  "\x1b[5~",  "\x1b[2~", "\x1bOP", "\x1b[?1h",
                                    "\x1b[201~", "\x1b[1 q", "\x1bx",   "\x1b",   "\x1b[1;9D",
                                    "\x1b[",     "\x1bO",    "\x1b[1",  "\x07",   "\x1c",
                                    "\x00",      "\x1b[[A",  "\x1b[[E", "\x1b[["};

// One character of `charset` built from the input: any lead and trail the character set has.
std::string Character(Charset charset, Input& in) {
  std::string c;
  if (charset == Charset::kGb) {
    c += static_cast<char>(0x81 + in.Next() % 0x7e);
    if (in.Next() & 1) {
      c += static_cast<char>(0x30 + in.Next() % 10);
      c += static_cast<char>(0x81 + in.Next() % 0x7e);
      c += static_cast<char>(0x30 + in.Next() % 10);
    } else {
      const int second = in.Next() % 190;  // 0x40-0x7e, then 0x80-0xfe
      c += static_cast<char>(second < 63 ? 0x40 + second : 0x80 + second - 63);
    }
    return c;
  }
  const int size = 2 + in.Next() % 3;
  c += static_cast<char>(size == 2   ? 0xc2 + in.Next() % 30
                         : size == 3 ? 0xe0 + in.Next() % 16
                                     : 0xf0 + in.Next() % 5);
  for (int i = 1; i < size; ++i)
    c += static_cast<char>(0x80 + in.Next() % 0x40);
  return c;
}

// What the bytes typed so far may have made text: the control byte after each literal next, and
// any byte once a paste may have started.
class Fed {
 public:
  explicit Fed(int literal_next) : literal_next_(literal_next) {}

  void Scan(const std::string& bytes) {
    seen_.assign(tail_).append(bytes);
    if (seen_.find("\x1b[200~") != std::string::npos) {
      for (bool& c : controls_)
        c = true;
      pasted_ = true;
    }
    tail_.assign(seen_, seen_.size() < 5 ? 0 : seen_.size() - 5);
    for (unsigned char c : bytes) {
      if (literal_) {
        controls_[c] = true;
        literal_ = false;
      } else {
        literal_ = c == literal_next_;
      }
    }
  }

  // A hang-up hands the line over, literal next or not.
  void HangUp() { literal_ = false; }

  bool may_be_stored(unsigned char control) const { return controls_[control]; }
  // The start of a paste's end the bytes typed end with, if a paste may be open: the editor
  // waits for its rest, however late, and takes it as text if other bytes come.
  std::string PasteEndBegun() const {
    if (!pasted_) return "";
    const std::string end = "\x1b[201~";
    for (std::size_t size = std::min(tail_.size(), end.size() - 1); size > 0; --size) {
      if (tail_.compare(tail_.size() - size, size, end, 0, size) == 0) return end.substr(0, size);
    }
    return "";
  }
  // Whether the next byte may be text whatever it is.
  bool text_next() const { return pasted_ || literal_; }

 private:
  int literal_next_;
  bool controls_[256] = {};
  bool pasted_ = false;
  bool literal_ = false;
  std::string tail_;
  std::string seen_;  // Scan's, kept so that each scan need not allocate
};

struct Step {
  std::string keys;
  bool moves_and_erases_only = true;  // nothing that adds to the line or hands it over
};

void AddKey(Charset charset, const line_editor::Keys& keys, Input& in, Step& step) {
  const bool gb = charset == Charset::kGb;
  const uint8_t kind = in.Next() % 16;
  std::string key;
  bool moves_or_erases = false;
  if (kind < 4) {
    // A printable byte, or now and then a tab, which is text too.
    const uint8_t byte = in.Next() % 0x60;
    key = std::string(1, byte == 0x5f ? '\t' : static_cast<char>(0x20 + byte));
  } else if (kind < 6) {
    key = Character(charset, in);
  } else if (kind == 6) {
    key = gb ? in.Pick(kWideGb) : in.Pick(kWideUtf8);
  } else if (kind == 7) {
    key = gb ? in.Pick(kMarksGb) : in.Pick(kMarksUtf8);
  } else if (kind == 8) {
    const int choices[] = {keys.erase, keys.erase2, keys.kill, keys.word_erase, 0x0b};
    key = std::string(1, static_cast<char>(choices[in.Next() % 5]));
    moves_or_erases = true;
  } else if (kind == 9) {
    const int choices[] = {keys.end_of_file, keys.literal_next, keys.reprint, '\n', '\r'};
    key = std::string(1, static_cast<char>(choices[in.Next() % 5]));
  } else if (kind == 10) {
    const char choices[] = {0x01, 0x02, 0x05, 0x06};
    key = std::string(1, choices[in.Next() % 4]);
    moves_or_erases = true;
  } else if (kind == 11) {
    key = in.Pick(kCursorKeys);
    // Up and Down bring back other lines.
    moves_or_erases = key.back() != 'A' && key.back() != 'B';
  } else if (kind == 12) {
    key = in.Pick(kUnknownKeys);
    if (key.empty()) key = std::string(1, '\0');
    moves_or_erases = true;
  } else if (kind == 13) {
    key = in.Next() & 1 ? "\x1b[200~" : "\x1b[201~";
  } else {
    key = std::string(1, static_cast<char>(in.Next()));
  }
  step.keys += key;
  step.moves_and_erases_only = step.moves_and_erases_only && moves_or_erases;
}

bool IsControl(unsigned char c) {
  return c < 0x20 || c == 0x7f;
}

// Each control byte in `text` from `from` on (but a tab, which is text, and the line end of a
// line handed over, before its ]) came through literal next or a paste.
void CheckControls(const std::string& text, std::size_t from, const Fed& fed, const char* where,
                   EditorTerminal& terminal) {
  for (std::size_t i = from; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const bool line_end = c == '\n' && i + 1 < text.size() && text[i + 1] == ']';
    if (IsControl(c) && c != '\t' && !fed.may_be_stored(c) && !line_end) {
      Fail(std::string("a control byte no literal next or paste brought is stored in ") + where,
           terminal);
    }
  }
}

bool IsSubsequence(const std::string& part, const std::string& whole) {
  std::size_t at = 0;
  for (char c : whole) {
    if (at < part.size() && part[at] == c) ++at;
  }
  return at == part.size();
}

std::string Row(Charset charset, Input& in) {
  std::string row;
  for (int n = in.Next() % 12; n > 0; --n) {
    const uint8_t kind = in.Next() % 8;
    if (kind < 4) {
      row += static_cast<char>(0x20 + in.Next() % 0x5f);
    } else if (kind < 6) {
      row += charset == Charset::kGb ? in.Pick(kWideGb) : in.Pick(kWideUtf8);
    } else {
      // A tab only at a row's start: after a row filled to its end, the editor's echo moves the
      // cursor on, which a tab would tell.
      row += kind == 6 ? "\n\t" : "\n";
    }
  }
  return row;
}

}  // namespace

// Longer inputs reach nothing in the editor shorter ones do not: the terminals are a few columns
// wide, so a line of a few keys already wraps, fills rows and meets their ends, and every step
// takes a few bytes; but they cost more per step, as the line they build grows. (Runs of 150
// seconds from no input reach the same edges of the editor's code at 128, 256, 512 and 1024
// bytes; the longer ones add edges only in the standard library's: a deque's map grown past 16
// lines of history, a count of three digits written out.)
constexpr std::size_t kMaxInput = 128;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  size = std::min(size, kMaxInput);
  Input in(data, size);
  const uint8_t setup = in.Next();
  const Charset charset = setup & 1 ? Charset::kGb : Charset::kUtf8;
  line_editor::Keys keys = editor_terminal::SaneKeys();
  keys.echo = (setup & 2) == 0;
  keys.echo_newline = (setup & 4) != 0;
  // One terminal for every run, its screens' rows kept: allocated anew, they took most of a run.
  static EditorTerminal terminal(charset, 0);
  terminal.Reset(charset, kWidths[(setup >> 3) % std::size(kWidths)], keys);
  line_editor::Editor& editor = terminal.editor();
  Fed fed(keys.literal_next);
  const auto type = [&](const std::string& keys_typed, bool complete) {
    fed.Scan(keys_typed);
    terminal.Type(keys_typed, complete);
  };
  while (!in.done()) {
    const uint8_t op = in.Next() % 12;
    const std::size_t lines_before = terminal.lines().size();
    if (op < 4) {
      // Keys typed in one go, edited with the wait over or not.
      const std::string line_before = editor.line();
      Step step;
      for (int n = 1 + in.Next() % 8; n > 0; --n)
        AddKey(charset, keys, in, step);
      const bool complete = in.Next() & 1;
      const bool may_be_text = fed.text_next() || editor.KeyCutShort();
      type(step.keys, complete);
      if (step.moves_and_erases_only && !may_be_text && terminal.lines().size() == lines_before &&
          !IsSubsequence(editor.line(), line_before)) {
        Fail("keys that only move and erase added to the line", terminal);
      }
      if (!complete && !editor.KeyCutShort()) {
        // The echo is only ever added to: its size tells whether the wait wrote anything.
        const std::string line = editor.line();
        const std::size_t echoed = terminal.echo().size();
        type("", true);
        if (editor.line() != line || terminal.echo().size() != echoed) {
          Fail("the wait after keys not cut short changed the line", terminal);
        }
      }
    } else if (op == 4) {
      // A paste, its end perhaps left for later.
      Step step;
      for (int n = 1 + in.Next() % 8; n > 0; --n)
        AddKey(charset, keys, in, step);
      type("\x1b[200~" + step.keys + (in.Next() & 1 ? "\x1b[201~" : ""), true);
    } else if (op == 5) {
      // Enter or end-of-file, alone, on what was edited so far; after literal next, or in a
      // paste, it is stored where the cursor is.
      // A begun paste end still waiting is text before it.
      type("", true);
      const std::string begun = fed.PasteEndBegun();
      const std::size_t before = terminal.lines().size();
      const bool enter = in.Next() & 1;
      const char key = enter ? '\n' : '\x04';
      const auto handed_over = [&](const std::string& line, std::size_t cursor) {
        const std::string handed = terminal.lines().substr(before);
        const bool ended = enter ? handed == "[" + line + "\n]"
                                 : handed == (line.empty() ? "[]" : "[" + line + "]");
        return (ended && editor.line().empty()) ||
               (handed.empty() && editor.line() == std::string(line).insert(cursor, 1, key));
      };
      const std::string line = editor.line();
      const std::size_t cursor = editor.cursor();
      type(std::string(1, key), true);
      if (!handed_over(line, cursor) &&
          !(!begun.empty() &&
            handed_over(std::string(line).insert(cursor, begun), cursor + begun.size()))) {
        Fail("the line handed over is not the line edited", terminal);
      }
    } else if (op == 6) {
      // A pause; the keys it leaves are edited at the next read.
      terminal.Pause(in.Next() & 1);
      type("", true);
    } else if (op == 7) {
      terminal.Resize(kWidths[in.Next() % std::size(kWidths)]);
    } else if (op == 8) {
      // The program writes between reads, when no line is being edited.
      const bool clear = in.Next() % 4 == 0;
      const std::string row = Row(charset, in);
      if (editor.line().empty()) {
        if (clear) terminal.Clear();
        terminal.Output(row);
        type("", true);
      }
    } else if (op == 9) {
      terminal.StopAndContinue();
    } else if (op == 10) {
      // Raw bytes in pieces, as reads may cut them.
      std::string bytes;
      for (int n = in.Next() % 16; n > 0; --n)
        bytes += static_cast<char>(in.Next());
      for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t piece = 1 + in.Next() % 4;
        type(bytes.substr(at, piece), false);
        at += piece;
      }
      type("", true);
    } else {
      terminal.HangUp();
      fed.HangUp();
    }
    const std::string problems = terminal.Check();
    if (!problems.empty()) Fail(problems, terminal);
    CheckControls(editor.line(), 0, fed, "the line", terminal);
    CheckControls(terminal.lines(), lines_before, fed, "a line handed over", terminal);
  }
  // What the run allocated freed in the run, as libFuzzer's leak check wants (it runs an input
  // again whenever more was allocated than freed).
  terminal.Release();
  return 0;
}
