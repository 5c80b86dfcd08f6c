// The editing of a line typed at a POSIX terminal, done by the program instead of the kernel:
// whole characters of the terminal's character set, the terminal's own editing keys and those of
// the Windows console and the shells (cursor keys, Home, End, Delete, word moves, history), rows
// wrapped at the terminal's width, and pastes the terminal brackets. The editor makes no system
// call: the platform hands it the bytes read from the terminal and what the program wrote to it,
// and writes the echo it returns, so tests and a fuzzer drive it alone.
//
// What it keeps:
//   queued keys    bytes read from the terminal and not yet edited, in order; they are edited
//                  only when a read asks for a line, after its prompt has been written, so keys
//                  typed ahead are echoed after the prompt they answer
//   waiting lines  lines ended by Enter (or end-of-file after some text), not yet taken by a
//                  read; an empty one stands for the end of the input
//   the line       what is being typed, and where the cursor is in it
//   the row        what the terminal shows before the cursor on the cursor's row: where a line
//                  starts, and what is drawn again after a stop or a resize
//   history        the lines typed earlier in the run, for Up and Down
//
// The echo uses only printable text, spaces, BS, CR, LF and the cursor and erase controls
// CSI n A/B/C/D, CSI K and CSI J; it never leaves the cursor past a row's last column (waiting
// to wrap), so that every terminal shows it alike.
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

class Editor {
 public:
  explicit Editor(Charset charset) : charset_(charset) {}

  void SetKeys(const Keys& keys) { keys_ = keys; }

  // The terminal's width in columns; 0 when it is not known (rows then never end). A line being
  // edited is drawn again for the new width, appended to `echo`.
  void SetWidth(int columns, std::string& echo);

  // What the program wrote to the terminal, as the terminal received it: the editor keeps the
  // text after the last line end, the row a line typed next starts on.
  void Shown(const char* bytes, std::size_t size);
  // The cursor went to the start of an empty screen (it was cleared).
  void ShownCleared();

  // Bytes read from the terminal, queued for Edit and TakeKeyPress.
  void Queue(const char* bytes, std::size_t size);

  // The input has ended (the terminal hung up): after the queued keys, the line as it stands
  // waits, then the end of the input.
  void EndOfInput();

  // Edits the queued keys into the line, appending to `echo` what the terminal must show, until
  // a line is waiting (true) or no whole key is queued (false: more must be read). With
  // `complete`, a key cut short at the queue's end is taken as it is (see KeyLength).
  bool Edit(std::string& echo, bool complete);

  // For a pause: takes the first queued key that was pressed, not pasted; the keys before it stay
  // queued, in order. True when a key was taken or the queue holds the end of the input (which
  // stays for the next read). `complete` as for Edit.
  bool TakeKeyPress(bool complete);

  // Whether the queue ends in part of a key: a short wait decides whether more of it comes.
  bool KeyCutShort() const;

  // Appends to `echo` the cursor's row drawn again from its start, for a terminal that showed
  // something else meanwhile (after a stop): the row's text, the line, the cursor in place.
  void Redraw(std::string& echo) const;

  bool HasLine() const { return !waiting_.empty(); }

  // Moves up to `size` bytes of the first waiting line into `buffer` and returns how many: 0 for
  // the end of the input. A line longer than `size` is handed over in pieces. Only with HasLine().
  std::size_t TakeLine(char* buffer, std::size_t size);

 private:
  Charset charset_;
  Keys keys_;
  std::deque<std::string> waiting_;
  // The rest is the implementation's.
};

}  // namespace line_editor
