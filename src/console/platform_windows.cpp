// Windows consoles: the command interpreter's "cls" and "pause", and code page 936 for the run.
#include <io.h>
#include <windows.h>

#include <cstdlib>

#include "platform.h"

namespace platform {
namespace {

UINT saved_input_cp = 0;
UINT saved_output_cp = 0;

void RestoreCodePages() {
  SetConsoleCP(saved_input_cp);
  SetConsoleOutputCP(saved_output_cp);
}

// Closing the window or Ctrl-C ends the program without running atexit handlers.
BOOL WINAPI RestoreOnConsoleEvent(DWORD) {
  RestoreCodePages();
  return FALSE;
}

// _isatty alone also holds for the NUL device; only a real console has a console mode.
bool IsConsole(int fd, DWORD std_handle) {
  DWORD mode;
  return _isatty(fd) && GetConsoleMode(GetStdHandle(std_handle), &mode);
}

}  // namespace

Streams OpenStandardStreams() {
  Streams streams{IsConsole(0, STD_INPUT_HANDLE), IsConsole(1, STD_OUTPUT_HANDLE), false};
  if (streams.output_is_terminal && GetConsoleOutputCP() != 936) {
    saved_input_cp = GetConsoleCP();
    saved_output_cp = GetConsoleOutputCP();
    SetConsoleCP(936);
    SetConsoleOutputCP(936);
    std::atexit(RestoreCodePages);
    SetConsoleCtrlHandler(RestoreOnConsoleEvent, TRUE);
  }
  return streams;
}

std::string ToDisplay(const std::string& gbk) {
  return gbk;
}

void ClearTerminal(std::ostream& out) {
  out.flush();
  std::system("cls");
}

void PauseTerminal(std::ostream& out, const std::string&) {
  out.flush();
  std::system("pause");
}

}  // namespace platform
