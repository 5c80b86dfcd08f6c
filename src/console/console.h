// The console vocabulary every screen of both editions is written in: output and input
// primitives, clear and pause, breadcrumbs, the invalid-input messages, the shared choice
// variable `a` and the follow-up prompt.
//
// Every byte a screen writes or reads goes through these functions; nothing else touches the
// standard streams or the terminal.
#pragma once

#include <cstddef>
#include <cstring>
#include <functional>
#include <string>

// The one choice variable of the whole program. Follow-up prompts, the account screens and the
// market read into it, and nested screens share it, so a screen that looks at `a` after a nested
// screen has returned sees the last number read. Never reset during a run; OpenStandardConsole
// starts it at 0.
extern int a;

// ---- Output -------------------------------------------------------------------------------
//
// The output primitives take pieces, written one after another:
//   a literal     one of the program's own texts (GBK in the built program), its length known
//                 when compiled; shown converted where the terminal cannot show GBK
//   Text          the same, passed on by a function that chooses among literals
//   std::string   bytes the user typed; always written exactly as they were received
//   int           plain decimal
//   Padded        a number right-aligned in a field of `width` characters
//   blank         one more line end, for "print X, blank"
// The type decides how a piece is shown, never its content. The pieces are collected in one
// buffer and written in large blocks; see Input for when they reach the screen.

// One of the program's own texts: a string literal and its length.
struct Text {
  template <std::size_t N>
  constexpr Text(const char (&literal)[N]) : data(literal), size(N - 1) {}
  const char* data;
  std::size_t size;
};

struct Padded {
  int value;
  int width;
};
struct BlankLine {};
inline constexpr BlankLine blank{};

namespace console_detail {
// Appends one piece to the output buffer. Only the piece types above are output: any other
// argument (a size_t, a pointer, a mutable buffer) does not compile, since it means the call was
// not meant for the console.
//
// A piece whose bytes go out as they are, and whose size is known where it is written, is copied
// straight into the free part of the buffer, [next, end), while it fits; anything else takes
// the out-of-line path, which also flushes a full buffer. Own texts go out as they are unless
// the terminal cannot show GBK: then `own_texts_converted` sends each of them through the
// out-of-line path, which converts it.
struct OutputBuffer {
  char* next;
  char* end;
  bool own_texts_converted;
};
extern OutputBuffer output;

inline bool copyIn(const char* data, std::size_t size) {
  if (output.end - output.next < static_cast<std::ptrdiff_t>(size)) return false;
  std::memcpy(output.next, data, size);
  output.next += size;
  return true;
}
void putOwnText(Text own_text);
void putBytes(const char* data, std::size_t size);

inline void put(Text own_text) {
  if (output.own_texts_converted || !copyIn(own_text.data, own_text.size)) putOwnText(own_text);
}
template <std::size_t N>
void put(const char (&own_text)[N]) {
  put(Text(own_text));
}
inline void put(const std::string& typed) {
  if (!copyIn(typed.data(), typed.size())) putBytes(typed.data(), typed.size());
}
void put(int number);
void put(Padded number);
inline void put(BlankLine) {
  if (!copyIn("\n", 1)) putBytes("\n", 1);
}
template <std::size_t N>
void put(char (&)[N]) = delete;
template <typename T>
void put(const T&) = delete;
}  // namespace console_detail

// Writes the pieces without ending the line (the cursor stays after them); the first piece is
// one of the program's own texts, a literal.
template <std::size_t N, typename... Rest>
void write(const char (&own_text)[N], const Rest&... rest) {
  console_detail::put(own_text);
  (console_detail::put(rest), ...);
}

// Writes the pieces and ends the line.
template <typename... Pieces>
void print(const Pieces&... pieces) {
  (console_detail::put(pieces), ...);
  console_detail::put(blank);
}

// Ends the line once: an empty line when nothing was written on it.
inline void newLine() {
  console_detail::put(blank);
}

// Hands everything written so far to the output now.
void FlushConsole();

// ---- Input --------------------------------------------------------------------------------
//
// Everything written so far is flushed before a read waits for input, so a prompt written
// without a line end is visible while the user types. Input is read in large blocks too; what a
// block holds beyond the current read stays for the next reads. When a read finds the input at
// its end (end of file, a closed pipe), it does not return: the program stops with the farewell,
// see RunToFarewell. Neither does a read that fails (a read error), nor any output that cannot
// be written: the run ends at once with status 1.

// Skips white space and reads a signed decimal integer; what follows it on the line stays for
// the next read ("12abc" gives 12 and leaves "abc"). Digits beyond the 32-bit range give the
// nearer limit and are all consumed. When no number can be read, `value` becomes 0, the
// unreadable word (up to the next white space) is discarded, and the result is false.
bool readNumber(int& value);

// Skips white space and reads every byte up to the next white space (space, tab, CR, LF,
// vertical tab, form feed). No length limit; bytes are kept exactly as received.
void readWord(std::string& word);

// ---- Console operations -------------------------------------------------------------------

// Empties the console window when the output is one; a redirected output gets one form feed byte.
void clearScreen();

// Shows the waiting line and waits for one key when the input is a terminal (whatever the output
// is); with redirected input it shows the waiting line and consumes nothing.
void pauseScreen();

// Clears and prints `crumb`, blank: how every sub-screen starts.
void ScreenHead(Text crumb);

// ---- Texts shared by several screens ------------------------------------------------------

namespace crumb {
inline constexpr char Login[] = "当前:登录界面";
inline constexpr char FullMenu[] = "[当前:通讯录]";
inline constexpr char LiteMenu[] = "当前:通讯录";
inline constexpr char Add[] = "[当前:通讯录>添加联系人]";
inline constexpr char List[] = "[当前:通讯录>查看联系人]";
inline constexpr char Find[] = "[当前:通讯录>查找联系人]";
inline constexpr char Delete[] = "[当前:通讯录>删除联系人]";
inline constexpr char Modify[] = "[当前:通讯录>修改联系人]";
inline constexpr char Clean[] = "[当前:通讯录>清空联系人]";
inline constexpr char Center[] = "[当前:通讯录>账户中心〤]";
inline constexpr char Details[] = "[当前:通讯录>账户中心〤>账户明细]";
inline constexpr char Rename[] = "[当前:通讯录>账户中心〤>账户明细>重命名]";
inline constexpr char Market[] = "[当前:通讯录>￥$商城$￥]";
}  // namespace crumb

// A field value outside its allowed set (only the sex question uses it).
inline constexpr char kInvalidField[] = "※※无效输入！请重新输入!※※";
// A menu or prompt choice that is not offered.
inline constexpr char kInvalidChoice[] = "※※无效输入 请重新输入!※※";

// ScreenHead(crumb), then the invalid-choice message, blank.
void ShowInvalidChoice(Text crumb);

// The two-way question that ends most screens: prints `prompt` and reads `a` until it is 1 or
// 2. After any other answer `invalid` redraws the screen (its head, the invalid-choice message
// and the screen's own extra lines) and the prompt is asked again. Returns true on 1; on 2 it
// clears the console and returns false.
bool FollowUp(Text prompt, const std::function<void()>& invalid);

// ---- Running a program --------------------------------------------------------------------

// Binds the console to the process's standard input and output, as a terminal or as
// redirected streams, whichever each of them is, and starts the console's state as a run starts
// it: nothing buffered, `a` at 0. Call once, first thing in main (the in-process tests call it
// again for each run, on their own platform).
void OpenStandardConsole();

// How a run ends: clear, new line, "欢迎下次使用!", blank, pause.
void Farewell();

// Runs `program`, a main menu loop that returns after Farewell(), and returns the exit status.
// When a read finds the end of the input, the loop is abandoned and the farewell shown instead.
// Everything written is flushed and the console is put back as it was found (terminal mode,
// code pages) on every way out. The status is 0, unless the output could not be written, the
// input could not be read, or an exception ended the run: then one line on the standard error,
// headed by `program_name`, says so, and the status is 1.
int RunToFarewell(const char* program_name, void (*program)());
