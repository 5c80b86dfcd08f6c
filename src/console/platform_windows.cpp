// Windows consoles: text goes to and comes from the console itself as UTF-16, converted from and
// to GBK (code page 936) here, so that no C runtime's text-mode translation of a console stream
// is involved and the texts read right whatever code page the console ends up with. The
// command interpreter's "cls" and "pause" clear and wait, and code page 936 is set for the run.
// Redirected streams are written and read through the C runtime's text mode (CR LF line ends).
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "platform.h"

namespace platform {
namespace {

constexpr UINT kGbk = 936;

HANDLE input_handle = INVALID_HANDLE_VALUE;
HANDLE output_handle = INVALID_HANDLE_VALUE;
bool input_is_console = false;
bool output_is_console = false;

// Console reads and writes stay well under the 64 KiB that older consoles serve all console
// I/O from: these many UTF-16 units in a read, these many GBK bytes (at most twice as many
// units, with the CRs) in a write.
constexpr std::size_t kConsoleRead = 4096;
constexpr std::size_t kConsoleWrite = 4096;

// The pages found at the start, where they were switched; 0 where they were left alone.
UINT saved_input_cp = 0;
UINT saved_output_cp = 0;

void RestoreCodePages() {
  if (saved_input_cp != 0) SetConsoleCP(saved_input_cp);
  if (saved_output_cp != 0) SetConsoleOutputCP(saved_output_cp);
}

// Ctrl-C, Ctrl-Break and closing the window end the program without running atexit handlers or
// returning from main; FALSE lets the system's default handling end it.
BOOL WINAPI RestoreOnConsoleEvent(DWORD) {
  RestoreCodePages();
  return FALSE;
}

// Only a real console has a console mode: the NUL device, which also passes _isatty, has none.
bool IsConsole(HANDLE handle) {
  DWORD mode;
  return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

// The length of the longest start of `gbk`, at most `limit` bytes, that ends between characters.
std::size_t WholeCharacters(const char* gbk, std::size_t size, std::size_t limit) {
  std::size_t end = 0;
  while (end < size) {
    const std::size_t length = IsDBCSLeadByteEx(kGbk, static_cast<BYTE>(gbk[end])) ? 2 : 1;
    if (end + length > limit) break;
    end += length;
  }
  return end == 0 ? std::min(size, limit) : std::min(end, size);
}

// Shows GBK bytes on the console, a slice at a time; each line end becomes CR LF, as the C
// runtime's text mode would have written it. The text goes as UTF-16 through WriteConsoleW, so
// it shows the same whatever page the console is in and whatever translation the C runtime's
// text mode applies; WriteFile would rely on page 936 being in force.
Result WriteConsoleText(const char* gbk, std::size_t size) {
  wchar_t wide[kConsoleWrite];
  wchar_t shown[2 * kConsoleWrite];
  while (size > 0) {
    const std::size_t slice = WholeCharacters(gbk, size, kConsoleWrite);
    const int count = MultiByteToWideChar(kGbk, 0, gbk, static_cast<int>(slice), wide,
                                          static_cast<int>(std::size(wide)));
    if (count <= 0) return Result{"the text could not be converted for the console"};
    std::size_t length = 0;
    for (int i = 0; i < count; ++i) {
      if (wide[i] == L'\n') shown[length++] = L'\r';
      shown[length++] = wide[i];
    }
    for (std::size_t done = 0; done < length;) {
      DWORD written = 0;
      if (!WriteConsoleW(output_handle, shown + done, static_cast<DWORD>(length - done), &written,
                         nullptr) ||
          written == 0) {
        return Result{"the console refused the text"};
      }
      done += written;
    }
    gbk += slice;
    size -= slice;
  }
  return kOk;
}

// A line typed at the console, as GBK bytes, a piece at a time: what a piece leaves of a long
// line stays in the console for the next read. Ctrl-Z typed at the start of a line ends the
// input, as it does for the C runtime.
Result ReadConsoleText(char* buffer, std::size_t size, std::size_t& bytes) {
  wchar_t wide[kConsoleRead];
  // Each UTF-16 unit becomes at most two GBK bytes.
  const DWORD room = static_cast<DWORD>(std::min(std::size(wide), size / 2));
  for (;;) {
    DWORD count = 0;
    if (!ReadConsoleW(input_handle, wide, room, &count, nullptr)) {
      return Result{"the console refused the read"};
    }
    // Ctrl-C breaks off the read: the console event that follows it ends the program, unless
    // the program was started with Ctrl-C ignored, and then the read goes on.
    if (count == 0 && GetLastError() == ERROR_OPERATION_ABORTED) continue;
    if (count == 0 || wide[0] == 0x1a) {
      bytes = 0;
      return kOk;
    }
    const int n = WideCharToMultiByte(kGbk, 0, wide, static_cast<int>(count), buffer,
                                      static_cast<int>(size), nullptr, nullptr);
    if (n <= 0) return Result{"the typed text could not be converted"};
    bytes = static_cast<std::size_t>(n);
    return kOk;
  }
}

}  // namespace

Streams OpenStandardStreams() {
  input_handle = GetStdHandle(STD_INPUT_HANDLE);
  output_handle = GetStdHandle(STD_OUTPUT_HANDLE);
  input_is_console = IsConsole(input_handle);
  output_is_console = IsConsole(output_handle);
  // The input page decides how typed keys arrive, the output page what "cls" and "pause" write.
  if (input_is_console && GetConsoleCP() != kGbk) {
    saved_input_cp = GetConsoleCP();
    SetConsoleCP(kGbk);
  }
  if (output_is_console && GetConsoleOutputCP() != kGbk) {
    saved_output_cp = GetConsoleOutputCP();
    SetConsoleOutputCP(kGbk);
  }
  if (saved_input_cp != 0 || saved_output_cp != 0) {
    SetConsoleCtrlHandler(RestoreOnConsoleEvent, TRUE);
  }
  return Streams{input_is_console, output_is_console, false, true};
}

void CloseStandardStreams() {
  RestoreCodePages();
}

Result ReadInput(char* buffer, std::size_t size, std::size_t& count) {
  if (input_is_console) return ReadConsoleText(buffer, size, count);
  const int n = _read(0, buffer, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
  if (n < 0) return Result{std::strerror(errno)};
  count = static_cast<std::size_t>(n);
  return kOk;
}

Result WriteOutput(const char* data, std::size_t size) {
  if (output_is_console) return WriteConsoleText(data, size);
  while (size > 0) {
    const unsigned block = static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30));
    const int n = _write(1, data, block);
    if (n <= 0) return Result{std::strerror(n < 0 ? errno : EIO)};
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return kOk;
}

void ReportError(const char* program, const char* what, const char* why) {
  for (const char* part : {program, ": ", what, why, "\n"}) {
    _write(2, part, static_cast<unsigned>(std::strlen(part)));
  }
}

std::size_t ToDisplay(const char* gbk, std::size_t size, char* out) {
  std::memcpy(out, gbk, size);
  return size;
}

// The command interpreter's own commands; each reports success with status 0.
Result ClearTerminal() {
  return std::system("cls") == 0 ? kOk : Result{"cls could not clear the console"};
}

Result PauseTerminal(void (*)()) {
  return std::system("pause") == 0 ? kOk : Result{"pause could not wait for a key"};
}

}  // namespace platform
