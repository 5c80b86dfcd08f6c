// The editing of a line typed at a POSIX terminal, done by the program instead of the kernel,
// whose line discipline erases bytes rather than characters on most terminals and moves back one
// column for a character of two. The editor makes no system call: the platform hands it the
// bytes read from the terminal and writes the echo it returns, so it can be driven by tests and a
// fuzzer alone.
//
// What it keeps:
//   waiting lines  lines ended by Enter (or end-of-file after some text), in order, not yet
//                  taken by a read; an empty one stands for the end of the input
//   the line       what is being typed, as whole characters of the terminal's character set
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace line_editor {

enum class Charset { kUtf8, kGb };

// A key that is switched off.
inline constexpr int kNoKey = -1;

// The terminal's editing keys (the bytes its mode sets) and its echo, as the shell left them.
struct Keys {
  int erase = kNoKey;
  int erase2 = kNoKey;  // the other of DEL and Ctrl-H: terminals differ in what Backspace sends
  int kill = kNoKey;
  int word_erase = kNoKey;
  int end_of_file = kNoKey;
  int literal_next = kNoKey;
  int reprint = kNoKey;
  int end_of_line = kNoKey;  // a second and third byte that end a line besides LF
  int end_of_line2 = kNoKey;
  bool echo = true;           // show what is typed
  bool echo_newline = false;  // show the line end even when nothing else is shown
};

// The columns a character takes on the terminal: 2 for East Asian wide and fullwidth characters
// (every GB double-byte one), 0 for a combining mark, 1 otherwise. `bytes` is one character.
int Width(Charset charset, const char* bytes, std::size_t size);

class Editor {
 public:
  explicit Editor(Charset charset) : charset_(charset) {}

  void SetKeys(const Keys& keys) { keys_ = keys; }

  // Takes one typed byte, and appends to `echo` what the terminal must show for it. With `echo`
  // null the byte is taken as already shown (the terminal's own echo showed it).
  void Type(unsigned char byte, std::string* echo);

  // The input has ended (the terminal hung up): the line, if any, waits as it is, then the end.
  void EndOfInput();

  // Appends to `echo` the line as it stands, for a terminal that shows something else now.
  void Redraw(std::string& echo) const;

  bool HasLine() const { return !waiting_.empty(); }
  bool LineInProgress() const { return !line_.empty(); }

  // Moves up to `size` bytes of the first waiting line into `buffer` and returns how many: 0 for
  // the end of the input. A line longer than `size` is handed over in pieces. Only with HasLine().
  std::size_t TakeLine(char* buffer, std::size_t size);

  // Takes the next byte typed ahead, for a key: of the waiting lines, else of the line in
  // progress (the kernel's line mode hands a key that too); false when there is none before an
  // end of the input.
  bool TakeTypedAhead(unsigned char& byte);

 private:
  struct Character {
    std::uint8_t size;
    std::uint8_t width;
  };

  void Insert(unsigned char byte, std::string* echo);
  void EndCharacter();
  void EraseLast(std::string* echo);
  void EndLine();
  void Show(const Character& character, std::size_t at, std::string& echo) const;
  std::size_t CharacterBytesExpected(unsigned char lead) const;

  Charset charset_;
  Keys keys_;
  std::string line_;
  std::vector<Character> characters_;  // the line's characters, the last possibly still growing
  std::size_t expected_ = 0;           // bytes the last character still needs to be whole
  bool literal_ = false;               // the next byte is text, whatever key it is
  std::deque<std::string> waiting_;
  std::size_t waiting_taken_ = 0;  // bytes of the first waiting line already taken
};

}  // namespace line_editor
