// Runs one program in this console the way a shell would, prints the console's output code page
// before and after it, and ends with the program's exit status. Ctrl-C and Ctrl-Break end only
// the program, so the page it leaves behind can still be read.
//   console-host [--ignore-ctrl-c] [--input-records FILE] [--no-interpreter] [--input-directory]
//                PROGRAM
//     --ignore-ctrl-c  the program starts with Ctrl-C ignored, as a shell's `start /b` leaves it
//     --input-records FILE
//                      whenever FILE appears while the program runs, the key events it lists are
//                      written into the console's input, and FILE is removed: so a test puts
//                      keys there before any read, which a terminal's side of wine's console
//                      cannot type (it drops Ctrl-Z, and sends no modifier or release alone).
//                      One event a line: "press" or "release", then the virtual key code, the
//                      character (UTF-16) and the control key state, as numbers.
//     --no-interpreter COMSPEC names no command interpreter, so "cls" and "pause" cannot run
//     --input-directory the program's standard input is a directory, whose reading fails; its
//                      output and standard error stay this console
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

BOOL WINAPI KeepRunning(DWORD) {
  return TRUE;
}

// Writes the key events listed in the file at `path` into the console's input, when the file is
// there, and removes it. False when the file holds anything else or the console refused.
bool WriteInputRecords(const char* path) {
  std::FILE* file = std::fopen(path, "r");
  if (!file) return true;
  std::vector<INPUT_RECORD> records;
  char action[16];
  int virtual_key = 0, character = 0, control = 0;
  bool read_whole = true;
  for (;;) {
    const int fields =
        std::fscanf(file, "%15s %i %i %i", action, &virtual_key, &character, &control);
    if (fields == EOF) break;
    const bool press = std::strcmp(action, "press") == 0;
    if (fields != 4 || (!press && std::strcmp(action, "release") != 0)) {
      read_whole = false;
      break;
    }
    INPUT_RECORD record = {};
    record.EventType = KEY_EVENT;
    record.Event.KeyEvent.bKeyDown = press;
    record.Event.KeyEvent.wRepeatCount = 1;
    record.Event.KeyEvent.wVirtualKeyCode = static_cast<WORD>(virtual_key);
    record.Event.KeyEvent.uChar.UnicodeChar = static_cast<wchar_t>(character);
    record.Event.KeyEvent.dwControlKeyState = static_cast<DWORD>(control);
    records.push_back(record);
  }
  std::fclose(file);
  DeleteFileA(path);
  DWORD written = 0;
  return read_whole &&
         WriteConsoleInputW(GetStdHandle(STD_INPUT_HANDLE), records.data(),
                            static_cast<DWORD>(records.size()), &written) &&
         written == records.size();
}

}  // namespace

int main(int argc, char** argv) {
  bool ignore_ctrl_c = false, no_interpreter = false, input_directory = false;
  const char* input_records = nullptr;
  int next = 1;
  for (; next < argc && std::strncmp(argv[next], "--", 2) == 0; ++next) {
    if (std::strcmp(argv[next], "--ignore-ctrl-c") == 0) {
      ignore_ctrl_c = true;
    } else if (std::strcmp(argv[next], "--input-records") == 0 && next + 1 < argc) {
      input_records = argv[++next];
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
  while (WaitForSingleObject(process.hProcess, input_records ? 20 : INFINITE) == WAIT_TIMEOUT) {
    if (!WriteInputRecords(input_records)) {
      TerminateProcess(process.hProcess, 4);
      return 4;
    }
  }
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  std::printf("page %u\n", GetConsoleOutputCP());
  return static_cast<int>(status);
}
