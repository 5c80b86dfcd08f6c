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

  // The program was stopped: the kernel dropped the input not yet read, the end of a paste
  // arriving with it, so a paste open after the queued keys ends there (a begun end dropped).
  void Stopped();

  // Whether the queue ends in part of a key: a short wait decides whether more of it comes. Not
  // for part of a paste's end, whose rest is waited for without a time limit.
  bool KeyCutShort() const;

  // Appends to `echo` the cursor's row drawn again from its start, for a terminal that showed
  // something else meanwhile (after a stop): the row's text, the line, the cursor in place.
  void Redraw(std::string& echo) const;

  bool HasLine() const { return !waiting_.empty(); }
  // Whether the last line that began waiting ended in a line end shown, so that the next starts
  // on a row of its own; else the row goes on after the line (end-of-file, an end-of-line key, a
  // stored LF shown as ^J). For the tests and the fuzzer.
  bool LineEndShown() const { return line_end_shown_; }

  // Moves up to `size` bytes of the first waiting line into `buffer` and returns how many: 0 for
  // the end of the input. A line longer than `size` is handed over in pieces. Only with HasLine().
  std::size_t TakeLine(char* buffer, std::size_t size);

  // The line being edited and the cursor's byte offset in it, for the tests and the fuzzer.
  const std::string& line() const { return line_; }
  std::size_t cursor() const { return Offset(cursor_); }

 private:
  Charset charset_;
  Keys keys_;
  std::deque<std::string> waiting_;
  // The rest is the implementation's.

  // A place on the terminal: rows counted from the row text's first row, columns from 0. The
  // cursor never rests past a row's last column: a place at the end of a full row is the start
  // of the next one.
  struct Place {
    int row = 0;
    int column = 0;
    bool operator==(const Place& other) const { return row == other.row && column == other.column; }
    bool operator!=(const Place& other) const { return !(*this == other); }
  };
  // How a character of the line is shown.
  enum class Look : std::uint8_t {
    kNarrow,   // as it is, in 1 column
    kWide,     // as it is, in 2 columns of one row
    kControl,  // as ^X
    kTab,      // as spaces to the next tab stop
    kUnknown,  // bytes that are no whole character, or a C1 control: as ?
    kMark,     // a combining mark with no character before it: on a space
  };
  // What the cursor moves over and an erase removes: one character and the combining marks and
  // zero-width characters after it.
  struct Cluster {
    std::size_t offset;  // in line_
    Place at;            // where it is drawn; only for the clusters before dirty_
    Look look;
    std::uint8_t base;  // the bytes of its first character
  };
  struct RowEnd {
    Place place;   // where a line typed next starts
    bool pending;  // the row text ends at a row's last column, the cursor waiting there
  };
  static constexpr std::size_t kClean = static_cast<std::size_t>(-1);

  std::size_t KeyAt(std::size_t at, bool paste, bool literal, bool complete) const;
  std::size_t ScanKey(std::size_t at, bool& paste, bool literal, bool complete) const;
  bool IsText(const char* key, std::size_t size) const;
  void Act(const char* key, std::size_t size, std::string& echo);
  bool SingleByteKey(unsigned char key, std::string& echo);
  void Sequence(const char* key, std::size_t size);
  void CursorKey(char key, bool word);
  void Walk(bool up);
  void SetLine(const std::string& text);
  void Insert(const char* bytes, std::size_t size);
  void Erase(std::size_t first, std::size_t last);
  std::size_t Offset(std::size_t cluster) const;
  std::size_t ClusterAt(std::size_t offset) const;
  void Replace(std::size_t at, std::size_t removed, const char* bytes, std::size_t size);
  void Resplit(std::size_t at, std::size_t removed, std::size_t added);
  bool IsBlank(std::size_t cluster) const;
  std::size_t WordStart() const;
  std::size_t WordEnd() const;
  void EndLine(unsigned char end, std::string& echo);
  void EndOfFile(std::string& echo);
  void HandOver(std::size_t text_size, bool line_end_shown);
  void Reprint(unsigned char key, std::string& echo);
  void Compact();

  Look LookOf(const unsigned char* bytes, std::size_t size) const;
  std::size_t ClusterSize(std::size_t cluster) const;
  int Cells(const Cluster& cluster, int column) const;
  Place Fit(Place pen, const Cluster& cluster) const;
  Place End(Place at, const Cluster& cluster) const;
  Place LineEnd() const;
  Place CursorPlace() const;
  void AppendLook(std::size_t cluster, int column, std::string& out) const;
  RowEnd LayRow(std::string* echo) const;
  void Locate();
  void Lay(std::size_t first);
  Place Draw(std::size_t first, Place pen, std::string& echo, Place* cursor) const;
  void Refresh(std::string& echo);
  static void Move(Place from, Place to, std::string& echo);

  int width_ = 0;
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

  // The row text, and whether it changed since the line's start was found from it.
  std::string row_;
  bool row_moved_ = true;
  Place start_;                 // where the line starts
  bool start_pending_ = false;  // the terminal's cursor still waits at the row's last column

  std::string line_;
  std::vector<Cluster> clusters_;
  std::vector<Cluster> found_;  // Resplit's, kept so that a key typed allocates nothing
  std::size_t cursor_ = 0;      // the cluster the cursor is on (clusters_.size(): the line's end)
  // What the terminal shows: its cursor, the end of the line as drawn, and the first cluster
  // that is not drawn as it now is (kClean: none).
  Place shown_;
  Place drawn_end_;
  std::size_t dirty_ = kClean;

  // The lines entered, newest first; walk_ of them are walked back over (0: the line being
  // typed, kept in typed_ meanwhile).
  std::deque<std::string> history_;
  std::size_t walk_ = 0;
  std::string typed_;
};

}  // namespace line_editor
