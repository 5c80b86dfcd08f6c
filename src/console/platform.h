// What the console needs from the operating system: the standard streams as raw bytes, and the
// terminal operations. One implementation per platform is chosen by the build:
// platform_posix.cpp or platform_windows.cpp. Only console.cpp calls it.
#pragma once

#include <cstddef>

namespace platform {

// Prepares the process's standard streams for the console and tells how they are attached.
// On Windows, a console whose input or output code page is not 936 is switched to 936 for the
// run, each page on its own; CloseStandardStreams, and a console event that ends the program
// (Ctrl-C, Ctrl-Break, closing the window), put back exactly the pages that were switched.
struct Streams {
  bool input_is_terminal;
  bool output_is_terminal;
  // The program's own texts (GBK) must pass through ToDisplay before they are written.
  bool convert_own_texts;
};
Streams OpenStandardStreams();

// Puts the console back as OpenStandardStreams found it. Safe to call more than once.
void CloseStandardStreams();

// Reads at most `size` bytes of standard input into `buffer`, waiting until at least one is
// there. Returns how many were read; 0 means the input is at its end (end of file, a closed
// pipe, a read error). Text typed at a Windows console arrives as GBK bytes.
std::size_t ReadInput(char* buffer, std::size_t size);

// Writes the `size` bytes at `data` to standard output. On a Windows console they are GBK text
// shown through the console itself; anywhere else they are written as they are (with the CR LF
// line ends of the Windows text mode on Windows). Returns false when they could not all be
// written; OutputError then says why.
bool WriteOutput(const char* data, std::size_t size);
const char* OutputError();

// Writes one line, `what` and `why`, to the standard error, without allocating.
void ReportError(const char* what, const char* why);

// Writes the display form of the program's own GBK text to `out`, which has room for
// DisplayRoom(size) bytes, and returns how many it wrote. Only called when OpenStandardStreams
// asked for conversion.
constexpr std::size_t DisplayRoom(std::size_t gbk_size) {
  return gbk_size + gbk_size / 2 + 1;  // a two-byte character takes three bytes in UTF-8
}
std::size_t ToDisplay(const char* gbk, std::size_t size, char* out);

// Empties the terminal window the output is attached to. Everything written before has been
// handed to WriteOutput. Returns false when the clear could not be written.
bool ClearTerminal();

// Waits for one key typed at the terminal the input is attached to. `show_waiting_line` writes
// the program's waiting line; it is called once the terminal no longer echoes keys, unless the
// system shows a waiting line of its own. Returns whether it was called, so that the caller can
// end that line. Input already buffered by the console's reads stays where it is, and keys typed
// ahead stay for the next read. The terminal is left in the mode it had, also when a signal ends
// the program during the wait, and a signal the program was started with ignored stays ignored.
bool PauseTerminal(void (*show_waiting_line)());

}  // namespace platform
