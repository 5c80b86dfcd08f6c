// The benchmark's two helpers, in one small program so that the script needs only a compiler.
//
//   benchmark_floor copy OUTPUT_FILE < input > output
//     The floor: the least any program can do for a session. Reads the whole standard input and
//     writes the bytes of OUTPUT_FILE to the standard output, both in 64 KiB blocks.
//
//   benchmark_floor run REPORT_FILE PROGRAM [ARGS...]
//     Runs PROGRAM on the same streams and writes its peak resident memory in kB to REPORT_FILE,
//     as the kernel counts it for PROGRAM alone: the small process it is started from adds
//     nothing, as a script's interpreter would. Exits with PROGRAM's status.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

char block[1 << 16];

bool WriteAll(int fd, const char* data, ssize_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0) return false;
    data += n;
    size -= n;
  }
  return true;
}

int Copy(const char* output_file) {
  while (read(STDIN_FILENO, block, sizeof block) > 0) {
  }
  const int output = open(output_file, O_RDONLY);
  if (output < 0) return 1;
  for (ssize_t n; (n = read(output, block, sizeof block)) > 0;)
    if (!WriteAll(STDOUT_FILENO, block, n)) return 1;
  return 0;
}

int Run(const char* report_file, char** command) {
  const pid_t pid = fork();
  if (pid == 0) {
    execv(command[0], command);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &status, 0, &usage) < 0) return 1;
#if defined(__APPLE__)
  const long peak_kb = usage.ru_maxrss / 1024;  // bytes there
#else
  const long peak_kb = usage.ru_maxrss;
#endif
  FILE* report = std::fopen(report_file, "w");
  if (report == nullptr || std::fprintf(report, "%ld\n", peak_kb) < 0 || std::fclose(report) != 0)
    return 1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "copy") == 0) return Copy(argv[2]);
  if (argc >= 4 && std::strcmp(argv[1], "run") == 0) return Run(argv[2], argv + 3);
  std::fputs("usage: benchmark_floor copy OUTPUT_FILE | run REPORT_FILE PROGRAM [ARGS...]\n",
             stderr);
  return 2;
}
