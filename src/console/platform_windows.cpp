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
#include <vector>

#include "platform.h"

namespace platform {
namespace {

constexpr UINT kGbk = 936;

HANDLE input_handle = INVALID_HANDLE_VALUE;
HANDLE output_handle = INVALID_HANDLE_VALUE;
bool input_is_console = false;
bool output_is_console = false;
const char* output_error = "";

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
bool WriteConsoleText(const char* gbk, std::size_t size) {
  constexpr std::size_t kSlice = 1 << 14;
  std::vector<wchar_t> wide(kSlice);
  std::vector<wchar_t> shown(2 * kSlice);
  while (size > 0) {
    const std::size_t slice = WholeCharacters(gbk, size, kSlice);
    const int count = MultiByteToWideChar(kGbk, 0, gbk, static_cast<int>(slice), wide.data(),
                                          static_cast<int>(wide.size()));
    std::size_t length = 0;
    for (int i = 0; i < count; ++i) {
      if (wide[i] == L'\n') shown[length++] = L'\r';
      shown[length++] = wide[i];
    }
    for (std::size_t done = 0; done < length;) {
      DWORD written = 0;
      if (!WriteConsoleW(output_handle, shown.data() + done, static_cast<DWORD>(length - done),
                         &written, nullptr) ||
          written == 0) {
        output_error = "the console refused the text";
        return false;
      }
      done += written;
    }
    gbk += slice;
    size -= slice;
  }
  return true;
}

// A line typed at the console, as GBK bytes. Ctrl-Z typed at the start of a line ends the input,
// as it does for the C runtime.
std::size_t ReadConsoleText(char* buffer, std::size_t size) {
  std::vector<wchar_t> wide(size / 2);
  for (;;) {
    DWORD count = 0;
    if (!ReadConsoleW(input_handle, wide.data(), static_cast<DWORD>(wide.size()), &count,
                      nullptr)) {
      return 0;
    }
    // Ctrl-C breaks off the read: the console event that follows it ends the program, unless
    // the program was started with Ctrl-C ignored, and then the read goes on.
    if (count == 0 && GetLastError() == ERROR_OPERATION_ABORTED) continue;
    if (count == 0 || wide[0] == 0x1a) return 0;
    const int bytes = WideCharToMultiByte(kGbk, 0, wide.data(), static_cast<int>(count), buffer,
                                          static_cast<int>(size), nullptr, nullptr);
    return bytes > 0 ? static_cast<std::size_t>(bytes) : 0;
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
  return Streams{input_is_console, output_is_console, false};
}

void CloseStandardStreams() {
  RestoreCodePages();
}

std::size_t ReadInput(char* buffer, std::size_t size) {
  if (input_is_console) return ReadConsoleText(buffer, size);
  const int n = _read(0, buffer, static_cast<unsigned>(size));
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

bool WriteOutput(const char* data, std::size_t size) {
  if (output_is_console) return WriteConsoleText(data, size);
  while (size > 0) {
    const unsigned block = static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30));
    const int n = _write(1, data, block);
    if (n <= 0) {
      output_error = std::strerror(errno);
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

const char* OutputError() {
  return output_error;
}

void ReportError(const char* what, const char* why) {
  for (const char* part : {"linden: ", what, why, "\n"}) {
    _write(2, part, static_cast<unsigned>(std::strlen(part)));
  }
}

std::size_t ToDisplay(const char* gbk, std::size_t size, char* out) {
  std::memcpy(out, gbk, size);
  return size;
}

bool ClearTerminal() {
  std::system("cls");
  return true;
}

bool PauseTerminal(void (*)()) {
  std::system("pause");
  return false;
}

}  // namespace platform
