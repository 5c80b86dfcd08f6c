// Runs one program in this console the way a shell would, prints the console's output code page
// before and after it, and ends with the program's exit status. Ctrl-C and Ctrl-Break end only
// the program, so the page it leaves behind can still be read.
//   console-host [--ignore-ctrl-c] [--type-ctrl-z] [--no-interpreter] [--input-directory] PROGRAM
//     --ignore-ctrl-c  the program starts with Ctrl-C ignored, as a shell's `start /b` leaves it
//     --type-ctrl-z    Ctrl-Z and Enter wait in the console's input for the program's first read
//                      (a terminal's side of wine's console drops a typed Ctrl-Z)
//     --no-interpreter COMSPEC names no command interpreter, so "cls" and "pause" cannot run
//     --input-directory the program's standard input is a directory, whose reading fails; its
//                      output and standard error stay this console
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

BOOL WINAPI KeepRunning(DWORD) {
  return TRUE;
}

INPUT_RECORD Key(WORD virtual_key, wchar_t character, DWORD control, BOOL down) {
  INPUT_RECORD record = {};
  record.EventType = KEY_EVENT;
  record.Event.KeyEvent.bKeyDown = down;
  record.Event.KeyEvent.wRepeatCount = 1;
  record.Event.KeyEvent.wVirtualKeyCode = virtual_key;
  record.Event.KeyEvent.uChar.UnicodeChar = character;
  record.Event.KeyEvent.dwControlKeyState = control;
  return record;
}

bool TypeCtrlZ() {
  const INPUT_RECORD keys[] = {Key('Z', 0x1a, LEFT_CTRL_PRESSED, TRUE),
                               Key('Z', 0x1a, LEFT_CTRL_PRESSED, FALSE),
                               Key(VK_RETURN, L'\r', 0, TRUE), Key(VK_RETURN, L'\r', 0, FALSE)};
  DWORD written = 0;
  return WriteConsoleInputW(GetStdHandle(STD_INPUT_HANDLE), keys, 4, &written) && written == 4;
}

}  // namespace

int main(int argc, char** argv) {
  bool ignore_ctrl_c = false, type_ctrl_z = false, no_interpreter = false, input_directory = false;
  int next = 1;
  for (; next < argc && std::strncmp(argv[next], "--", 2) == 0; ++next) {
    if (std::strcmp(argv[next], "--ignore-ctrl-c") == 0) {
      ignore_ctrl_c = true;
    } else if (std::strcmp(argv[next], "--type-ctrl-z") == 0) {
      type_ctrl_z = true;
    } else if (std::strcmp(argv[next], "--no-interpreter") == 0) {
      no_interpreter = true;
    } else if (std::strcmp(argv[next], "--input-directory") == 0) {
      input_directory = true;
    } else {
      return 2;
    }
  }
  if (next != argc - 1) return 2;
  // Ignoring Ctrl-C is inherited by the processes this one starts.
  SetConsoleCtrlHandler(ignore_ctrl_c ? nullptr : KeepRunning, TRUE);
  std::printf("page %u\n", GetConsoleOutputCP());
  std::fflush(stdout);
  if (type_ctrl_z && !TypeCtrlZ()) return 4;
  if (no_interpreter) SetEnvironmentVariableA("COMSPEC", "C:\\nowhere\\cmd.exe");
  std::string command = argv[next];
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  if (input_directory) {
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = CreateFileA(".", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    &inherited, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    if (startup.hStdInput == INVALID_HANDLE_VALUE) return 5;
  }
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return 3;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  std::printf("page %u\n", GetConsoleOutputCP());
  return static_cast<int>(status);
}
