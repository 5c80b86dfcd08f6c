// Runs the built programs as a script would: the input from a file, the output to a file, and
// the complete output and exit status handed back for comparison.
//
// The programs and how to start them come from the test program's command line, set by CTest:
//   --full=PATH --lite=PATH  the two programs
//   --points=PATH            the full edition's test build that starts with points and a level
//   --host=PATH              the console host, a Windows test helper (see
//   programs/console_host.cpp)
//   --runner=PATH            optional loader to start them with (wine for the Windows build)
//   --slow-shell-mode=PATH   a library that slows the programs' change to a line mode
//                            (programs/slow_shell_mode.cpp), preloaded by one terminal test
//   --stack-overflow=PATH    a program that takes the terminal and overflows its stack
//                            (programs/stack_overflow.cpp); not built with the sanitizers
//   --crlf                   the programs write Windows text-mode line ends
#pragma once

#include <gtest/gtest.h>

#include <string>

#include <vector>

// The status of a run that was still waiting after ten seconds, and was stopped.
constexpr int kStillRunning = -1;

// Points is `linden` starting with the balance and level given as its two arguments.
enum class Program { Full, Lite, Points };

struct Outcome {
  std::string output;
  int status;  // the exit status, 128 plus the signal that ended the program, or kStillRunning
  std::string errors;  // what it wrote to its standard error

  bool operator==(const Outcome& other) const {
    return output == other.output && status == other.status && errors == other.errors;
  }
};

// The path of the built `program` under test; each throws when its flag was not given.
const std::string& ProgramPath(Program program);
const std::string& ConsoleHostPath();
// The loader that starts the programs, or "" when they start on their own.
const std::string& RunnerPath();
const std::string& SlowShellModePath();
// "" where the build has no such program.
const std::string& StackOverflowPath();

// How a standard stream reaches the program.
enum class Stream {
  File,  // a file holding the input, or taking the output
  // A pipe whose program end is non-blocking (as some launchers leave it), fed or read slowly: a
  // few bytes at a time with pauses, so the program meets an empty or a full pipe again and again.
  SlowNonBlockingPipe,
  // A pipe that stays open once the input is written, as a terminal would, with nothing more
  // typed: a program that reads on waits for good, and is stopped after ten seconds.
  PipeLeftOpen,
};

// How a program is run, beyond its input.
struct RunOptions {
  std::vector<std::string> args;
  std::string input_path;   // when set, the standard input is this file instead
  std::string output_path;  // when set, the standard output goes here and is not read back
  unsigned long address_space_kb = 0;  // when set, the limit of its address space, as `ulimit -v`
  Stream input = Stream::File;
  Stream output = Stream::File;  // File or SlowNonBlockingPipe
};

// Runs `program` with `input` as its whole standard input.
Outcome RunProgram(Program program, const std::string& input, const RunOptions& options = {});

// What a run that writes `text` (with "\n" line ends) to its output and `errors` to its
// standard error, and ends with `status`, looks like on the platform under test.
Outcome Expect(const std::string& text, int status = 0, const std::string& errors = "");

// `text` with each line end turned into CR LF.
std::string WithCrLf(const std::string& text);

// The whole content of the file at `path`; empty when there is none.
std::string ReadFile(const std::string& path);

void PrintTo(const Outcome& outcome, std::ostream* os);

// One row of a transcript table: an input and the whole output it must produce.
struct SessionCase {
  std::string label;
  std::string input;
  std::string expected;
};
void PrintTo(const SessionCase& c, std::ostream* os);
std::string SessionName(const ::testing::TestParamInfo<SessionCase>& info);
