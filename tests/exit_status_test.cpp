// Whole runs at the edges of a run's streams: the null device as input or output, a full device,
// and memory running out. Each ends with its exact output, status and line on stderr.
#include <unistd.h>

#include "compare.h"
#include "expected.h"
#include "session.h"

namespace {

using namespace expect;

const std::string kLoginPrompt = kLoginCrumb + "\n\n※※输入你的用户名※※\n    ";

// The null device is not a console: the program treats it as the empty file it reads like.
TEST(StreamEdgesTest, NullDeviceAsInputIsAnEmptyFile) {
  RunOptions options;
  options.input_path = "/dev/null";
  EXPECT_OUTCOME(RunProgram(Program::Full, "", options), Expect(kLoginPrompt + Farewell()));
}

TEST(StreamEdgesTest, NullDeviceAsOutputTakesEverything) {
  RunOptions options;
  options.output_path = "/dev/null";
  EXPECT_OUTCOME(RunProgram(Program::Full, "bob 2 x 0", options), Expect("", 0));
}

TEST(StreamEdgesTest, FullDeviceEndsWithStatusOneAndTheReason) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full here";
  RunOptions options;
  options.output_path = "/dev/full";
  EXPECT_OUTCOME(
      RunProgram(Program::Full, "bob 2 x 0", options),
      Expect("", 1, "linden: the output could not be written: No space left on device\n"));
}

TEST(StreamEdgesTest, MemoryRunningOutEndsWithStatusOneAndTheReason) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer needs far more address space than the limit";
#elif defined(__APPLE__)
  GTEST_SKIP() << "macOS does not limit the address space";
#endif
  if (!RunnerPath().empty()) GTEST_SKIP() << "the loader needs more address space than the limit";
  RunOptions options;
  options.address_space_kb = 60000;
  const std::string word(50 << 20, 'w');
  EXPECT_OUTCOME(RunProgram(Program::Full, "bob 1 " + word + " 1 1 1 1 2 2 0", options),
                 Expect(Login("bob") + FullMenu("bob") + Head(kAdd) + "请输入姓名:\n", 1,
                        "linden: the run was stopped by an error: std::bad_alloc\n"));
}

}  // namespace
