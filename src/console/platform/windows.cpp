// Windows consoles: text goes to and comes from the console itself as UTF-16, converted from and
// to GBK (code page 936) here, so that no C runtime's text-mode translation of a console stream
// is involved and the texts read right whatever code page the console ends up with. The
// command interpreter's "cls" and "pause" clear and wait, and code page 936 is set for the run;
// when the interpreter cannot be started (a loaded machine), the console itself clears and waits.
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

// How the standard streams are attached, and what the run changed about the console.
struct Console {
  HANDLE input = INVALID_HANDLE_VALUE;
  HANDLE output = INVALID_HANDLE_VALUE;
  bool input_is_console = false;
  bool output_is_console = false;
  // The pages found at the start, where they were switched; 0 where they were left alone.
  UINT saved_input_cp = 0;
  UINT saved_output_cp = 0;
  // Whether the next unit read from the console starts a line, where Ctrl-Z ends the input.
  bool at_line_start = true;
};
Console console;

// Console reads and writes stay well under the 64 KiB that older consoles serve all console
// I/O from: these many UTF-16 units in a read, these many GBK bytes (at most twice as many
// units, with the CRs) in a write.
constexpr std::size_t kConsoleRead = 4096;
constexpr std::size_t kConsoleWrite = 4096;

void RestoreCodePages() {
  if (console.saved_input_cp != 0) SetConsoleCP(console.saved_input_cp);
  if (console.saved_output_cp != 0) SetConsoleOutputCP(console.saved_output_cp);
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
    if (count <= 0) return Result{"文字无法转换为控制台的字符"};
    std::size_t length = 0;
    for (int i = 0; i < count; ++i) {
      if (wide[i] == L'\n') shown[length++] = L'\r';
      shown[length++] = wide[i];
    }
    for (std::size_t done = 0; done < length;) {
      DWORD written = 0;
      if (!WriteConsoleW(console.output, shown + done, static_cast<DWORD>(length - done), &written,
                         nullptr) ||
          written == 0) {
        return Result{"控制台拒绝了写入"};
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
// input, as it does for the C runtime; further into a line, where a piece may start, it is text.
Result ReadConsoleText(char* buffer, std::size_t size, std::size_t& bytes) {
  wchar_t wide[kConsoleRead];
  // Each UTF-16 unit becomes at most two GBK bytes.
  const DWORD room = static_cast<DWORD>(std::min(std::size(wide), size / 2));
  for (;;) {
    DWORD count = 0;
    if (!ReadConsoleW(console.input, wide, room, &count, nullptr)) {
      return Result{"控制台拒绝了读取"};
    }
    // Ctrl-C breaks off the read: the console event that follows it ends the program, unless
    // the program was started with Ctrl-C ignored, and then the read goes on.
    if (count == 0 && GetLastError() == ERROR_OPERATION_ABORTED) continue;
    if (count == 0 || (console.at_line_start && wide[0] == 0x1a)) {
      bytes = 0;
      return kOk;
    }
    console.at_line_start = wide[count - 1] == L'\n';
    const int n = WideCharToMultiByte(kGbk, 0, wide, static_cast<int>(count), buffer,
                                      static_cast<int>(size), nullptr, nullptr);
    if (n <= 0) return Result{"输入的文字无法转换"};
    bytes = static_cast<std::size_t>(n);
    return kOk;
  }
}

}  // namespace

Streams OpenStandardStreams() {
  console = Console{};
  console.input = GetStdHandle(STD_INPUT_HANDLE);
  console.output = GetStdHandle(STD_OUTPUT_HANDLE);
  console.input_is_console = IsConsole(console.input);
  console.output_is_console = IsConsole(console.output);
  // The input page decides how typed keys arrive, the output page what "cls" and "pause" write.
  if (console.input_is_console && GetConsoleCP() != kGbk) {
    console.saved_input_cp = GetConsoleCP();
    SetConsoleCP(kGbk);
  }
  if (console.output_is_console && GetConsoleOutputCP() != kGbk) {
    console.saved_output_cp = GetConsoleOutputCP();
    SetConsoleOutputCP(kGbk);
  }
  if (console.saved_input_cp != 0 || console.saved_output_cp != 0) {
    SetConsoleCtrlHandler(RestoreOnConsoleEvent, TRUE);
  }
  // The console shows GBK itself, once its page is 936.
  return Streams{console.input_is_console, console.output_is_console, nullptr};
}

void CloseStandardStreams() {
  RestoreCodePages();
}

Result ReadInput(const char* shown, std::size_t shown_size, char* buffer, std::size_t size,
                 std::size_t& count) {
  const Result written = WriteOutput(shown, shown_size);
  if (!written.ok()) return Writing(written);
  if (console.input_is_console) return ReadConsoleText(buffer, size, count);
  const int n = _read(0, buffer, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
  if (n < 0) return Result{std::strerror(errno)};
  count = static_cast<std::size_t>(n);
  return kOk;
}

Result WriteOutput(const char* data, std::size_t size) {
  if (console.output_is_console) return WriteConsoleText(data, size);
  while (size > 0) {
    const unsigned block = static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30));
    const int n = _write(1, data, block);
    if (n <= 0) return Result{std::strerror(n < 0 ? errno : EIO)};
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return kOk;
}

void ReportError(const char* line, std::size_t size) {
  // On a console the line is shown through the console, whatever its code page is by now.
  const HANDLE error_handle = GetStdHandle(STD_ERROR_HANDLE);
  wchar_t wide[1024 + 2];
  const int count = IsConsole(error_handle) && size <= 1024
                        ? MultiByteToWideChar(kGbk, 0, line, static_cast<int>(size) - 1, wide, 1024)
                        : 0;
  if (count > 0) {
    wide[count] = L'\r';
    wide[count + 1] = L'\n';
    DWORD written = 0;
    WriteConsoleW(error_handle, wide, static_cast<DWORD>(count + 2), &written, nullptr);
    return;
  }
  _write(2, line, static_cast<unsigned>(size));
}

namespace {

// The window emptied through the console itself: every cell blank in the current colours, and
// the cursor at the top left, as "cls" leaves it.
Result ClearThroughTheConsole() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(console.output, &info)) return Result{"控制台无法清屏"};
  const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
  const COORD home = {0, 0};
  DWORD done = 0;
  if (!FillConsoleOutputCharacterW(console.output, L' ', cells, home, &done) ||
      !FillConsoleOutputAttribute(console.output, info.wAttributes, cells, home, &done) ||
      !SetConsoleCursorPosition(console.output, home)) {
    return Result{"控制台无法清屏"};
  }
  return kOk;
}

// Whether a key event is one key pressed, not a modifier alone.
bool IsKeyPress(const INPUT_RECORD& record) {
  if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) return false;
  switch (record.Event.KeyEvent.wVirtualKeyCode) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
    case VK_LWIN:
    case VK_RWIN:
      return false;
    default:
      return true;
  }
}

// The program's own waiting line, one key read as the console's input events, and the line end.
Result PauseThroughTheConsole(const char* waiting_line, std::size_t size) {
  const Result written = WriteOutput(waiting_line, size);
  if (!written.ok()) return Writing(written);
  for (;;) {
    INPUT_RECORD record;
    DWORD count = 0;
    if (!ReadConsoleInputW(console.input, &record, 1, &count)) {
      return Result{"控制台拒绝了读取"};
    }
    if (count == 1 && IsKeyPress(record)) break;
  }
  return Writing(WriteOutput("\n", 1));
}

}  // namespace

// The command interpreter's own commands, each reporting success with status 0. A machine too
// loaded to start the interpreter now and then must not cost the user the run: the console does
// the same work itself then, and only its own refusal is an error.
Result ClearTerminal() {
  if (std::system("cls") == 0) return kOk;
  return ClearThroughTheConsole();
}

Result PauseTerminal(const char* waiting_line, std::size_t size) {
  if (std::system("pause") == 0) return kOk;
  return PauseThroughTheConsole(waiting_line, size);
}

}  // namespace platform
