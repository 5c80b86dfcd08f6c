// What the console needs from the operating system: the standard streams as raw bytes, and the
// terminal operations. One implementation per platform is chosen by the build:
// posix.cpp or windows.cpp. Only console.cpp calls it.
//
// Every call that can fail returns a Result: ok, or the reason it failed.
#pragma once

#include <cstddef>

namespace platform {

// The outcome of a call that can fail. `failure` is null on success; otherwise it says why, in a
// few words, and stays valid until the next platform call (any call, CloseStandardStreams too):
// a caller that needs it longer copies it first.
struct Result {
  const char* failure;
  // The call failed writing, not reading: a read or a wait writes what it is handed to show
  // (the output before a read, the waiting line and its line end).
  bool writing = false;
  bool ok() const { return failure == nullptr; }
};
inline constexpr Result kOk{nullptr};

// `result`, a failure of it marked as one of writing.
inline Result Writing(Result result) {
  result.writing = true;
  return result;
}

// How the standard streams are attached, as OpenStandardStreams found them.
struct Streams {
  bool input_is_terminal;
  bool output_is_terminal;
  // Where the output cannot show the program's own texts (GBK) as they are: writes the display
  // form of the `size` bytes at `gbk` to `out`, which has room for DisplayRoom(size) bytes, and
  // returns how many it wrote. Null where own texts are written as they are.
  std::size_t (*to_display)(const char* gbk, std::size_t size, char* out);
};

constexpr std::size_t DisplayRoom(std::size_t gbk_size) {
  return gbk_size + gbk_size / 2 + 1;  // a two-byte character takes three bytes in UTF-8
}

// Prepares the process's standard streams for the console and tells how they are attached.
// On Windows, a console whose input or output code page is not 936 is switched to 936 for the
// run, each page on its own; CloseStandardStreams, and a console event that ends the program
// (Ctrl-C, Ctrl-Break, closing the window), put back exactly the pages that were switched.
Streams OpenStandardStreams();

// Puts the console back as OpenStandardStreams found it. Safe to call more than once.
void CloseStandardStreams();

// Reads at most `size` bytes of standard input into `buffer`, waiting until at least one is
// there, and sets `count` to how many were read. A count of 0 with an ok result means the input
// is at its end (end of file, a closed pipe, Ctrl-Z at a Windows console). Text typed at a
// Windows console arrives as GBK bytes; a line typed at a POSIX terminal is edited first, and
// handed over when it is whole, one line a read.
//
// The `shown_size` bytes at `shown` are output the program has written and not yet handed to
// WriteOutput, the prompt among them: they go out before any wait, ahead of the echo of keys
// typed ahead, which thus shows after the prompt the keys answer. The platform is done with them
// when the call returns.
Result ReadInput(const char* shown, std::size_t shown_size, char* buffer, std::size_t size,
                 std::size_t& count);

// Writes the `size` bytes at `data` to standard output, all of them or fail. On a Windows
// console they are GBK text shown through the console itself; anywhere else they are written as
// they are (with the CR LF line ends of the Windows text mode on Windows).
Result WriteOutput(const char* data, std::size_t size);

// Writes the `size` bytes at `line`, one line ending in "\n", to the standard error, without
// allocating. The line is "<program>: " and one of the program's own texts (GBK), then the
// system's reason or the platform's own (GBK). It is shown as UTF-8 where the standard error is
// a terminal that does not show GBK, through the console itself on a Windows console, and as
// GBK bytes anywhere else.
void ReportError(const char* line, std::size_t size);

// Empties the terminal window the output is attached to. Everything written before has been
// handed to WriteOutput. A failure means the terminal itself refused.
Result ClearTerminal();

// Shows a waiting line, waits for one key typed at the terminal the input is attached to, and
// ends the line. The line is the system's own where it has one; otherwise the program's, the
// `size` bytes at `waiting_line` in the form the output shows. Everything written before has
// been handed to WriteOutput. Input already buffered by the console's reads stays where it is,
// and keys typed ahead stay for the next read; at a POSIX terminal no more than the key is read,
// so what is typed on after it stays for whoever reads the terminal next (the shell, once the
// program has ended). The terminal is left in the mode it had, also when a signal ends the
// program during the wait, and a signal the program was started with ignored stays ignored.
// A POSIX terminal that refused the program's mode at the start gets the line and its end
// without a wait: it could only hand over whole lines.
Result PauseTerminal(const char* waiting_line, std::size_t size);

}  // namespace platform
