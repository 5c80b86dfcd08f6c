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
//   the line       what is being typed, and where the cursor is in it (line.h)
//   the echo       what the terminal shows of the line and before it on its row (echo.h)
//   history        the lines typed earlier in the run, for Up and Down
//
// Where keys and characters end and how wide they are is characters.h's.
#pragma once

#include <cstddef>
#include <deque>
#include <string>

#include "characters.h"
#include "echo.h"
#include "line.h"

namespace line_editor {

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

class Editor {
 public:
  explicit Editor(Charset charset) : charset_(charset), line_(charset), echo_(charset) {}

  void SetKeys(const Keys& keys) {
    keys_ = keys;
    echo_.set_on(keys.echo);
  }

  // The terminal's width in columns; 0 when it is not known (rows then never end). A line being
  // edited is drawn again for the new width, appended to `echo`.
  void SetWidth(int columns, std::string& echo) { echo_.Resize(columns, line_, echo); }

  // What the program wrote to the terminal, as the terminal received it: the editor keeps the
  // text after the last line end, the row a line typed next starts on.
  void Shown(const char* bytes, std::size_t size) { echo_.Shown(bytes, size); }
  // The cursor went to the start of an empty screen (it was cleared).
  void ShownCleared() { echo_.ShownCleared(); }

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

  // The input not yet read was dropped (by the kernel, at the suspend key), the end of a paste
  // arriving with it: a paste open after the queued keys ends there (a begun end dropped).
  void Stopped();

  // Whether the queue ends in part of a key: a short wait decides whether more of it comes. Not
  // for part of a paste's end, whose rest is waited for without a time limit.
  bool KeyCutShort() const;

  // After a stop, when the terminal showed something else meanwhile: appends to `echo` the
  // cursor's row drawn again from its start, the row's text, the line, the cursor in place.
  void DrawRowAfterStop(std::string& echo) { echo_.DrawAfterStop(line_, echo); }

  bool HasLine() const { return !waiting_.empty(); }
  // Whether the last line that began waiting ended in a line end shown, so that the next starts
  // on a row of its own; else the row goes on after the line (end-of-file, an end-of-line key, a
  // stored LF shown as ^J). For the tests and the fuzzer.
  bool LineEndShown() const { return line_end_shown_; }

  // Moves up to `size` bytes of the first waiting line into `buffer` and returns how many: 0 for
  // the end of the input. A line longer than `size` is handed over in pieces. Only with HasLine().
  std::size_t TakeLine(char* buffer, std::size_t size);

  // The line being edited and the cursor's byte offset in it, for the tests and the fuzzer.
  const std::string& line() const { return line_.text(); }
  std::size_t cursor() const { return line_.Offset(line_.cursor()); }

 private:
  std::size_t KeyAt(std::size_t at, bool paste, bool literal, bool complete) const;
  std::size_t ScanKey(std::size_t at, bool& paste, bool literal, bool complete) const;
  bool IsText(const char* key, std::size_t size) const;
  void Act(const char* key, std::size_t size, std::string& echo);
  bool SingleByteKey(unsigned char key, std::string& echo);
  void Sequence(const char* key, std::size_t size);
  void CursorKey(char key, bool word);
  void Walk(bool up);
  void DrawChanges(std::string& echo) { echo_.DrawChanges(line_, line_.TakeChanged(), echo); }
  void EndLine(unsigned char end, std::string& echo);
  void EndOfFile(std::string& echo);
  void HandOver(std::size_t text_size, bool stored_line_end, bool line_end_shown);
  void Reprint(unsigned char key, std::string& echo);
  void Compact();

  Charset charset_;
  Keys keys_;
  std::deque<std::string> waiting_;
  std::size_t waiting_taken_ = 0;  // of the first waiting line, the bytes already handed over

  // Queued keys: queue_ from head_ on; the bytes before head_ are edited, dropped now and then.
  std::string queue_;
  std::size_t head_ = 0;
  bool paste_ = false;    // the key at head_ is inside a paste
  bool literal_ = false;  // the key at head_ is text whatever it is (after literal next)
  bool ended_ = false;    // the input ends after the queued keys
  bool line_end_shown_ = false;
  // Where TakeKeyPress's look past pasted keys stopped, at a key's start, and whether a paste
  // goes on there; so that a paste arriving in pieces is looked over once.
  std::size_t scan_ = 0;
  bool scan_paste_ = false;

  Line line_;
  Echo echo_;

  // The lines entered, newest first; walk_ of them are walked back over (0: the line being
  // typed, kept in typed_ meanwhile).
  std::deque<std::string> history_;
  std::size_t walk_ = 0;
  std::string typed_;
};

}  // namespace line_editor
