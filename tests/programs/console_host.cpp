// Runs one program in this console the way a shell would and prints the console's output code
// page before and after it. Ctrl-C and Ctrl-Break end only the program, so the page it leaves
// behind can still be read.
//   console-host PROGRAM
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

BOOL WINAPI KeepRunning(DWORD) {
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  SetConsoleCtrlHandler(KeepRunning, TRUE);
  std::printf("page %u\n", GetConsoleOutputCP());
  std::fflush(stdout);
  std::string command = argv[1];
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return 3;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  std::printf("page %u\n", GetConsoleOutputCP());
  return 0;
}
