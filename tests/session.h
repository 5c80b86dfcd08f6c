// Runs the built programs as a script would: the input from a file, the output to a file, and
// the complete output and exit status handed back for comparison.
//
// The programs and how to start them come from the test program's command line, set by CTest:
//   --full=PATH --lite=PATH  the two programs
//   --runner=PATH            optional loader to start them with (wine for the Windows build)
//   --crlf                   the programs write Windows text-mode line ends
#pragma once

#include <gtest/gtest.h>

#include <string>

enum class Program { Full, Lite };

struct Outcome {
  std::string output;
  int status;  // the exit status, or 128 plus the signal that ended the program

  bool operator==(const Outcome& other) const {
    return output == other.output && status == other.status;
  }
};

// The path of the built `program` under test.
const std::string& ProgramPath(Program program);

// Runs `program` with `input` as its whole standard input.
Outcome RunProgram(Program program, const std::string& input);

// What a run that writes `text` (with "\n" line ends) and ends with `status` looks like on the
// platform under test.
Outcome Expect(const std::string& text, int status = 0);

void PrintTo(const Outcome& outcome, std::ostream* os);

// One row of a transcript table: an input and the whole output it must produce.
struct SessionCase {
  std::string label;
  std::string input;
  std::string expected;
};
void PrintTo(const SessionCase& c, std::ostream* os);
std::string SessionName(const ::testing::TestParamInfo<SessionCase>& info);
