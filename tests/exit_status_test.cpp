// Whole runs at the edges of a run's streams: the null device as input or output, a full device,
// and memory running out. Each ends with its exact output, status and line on stderr.
#include <unistd.h>

#include "compare.h"
#include "expected.h"
#include "session.h"
#include "typed.h"

namespace {

using namespace expect;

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

// Each program names itself in its line on the standard error.
TEST(StreamEdgesTest, FullDeviceEndsWithStatusOneAndTheReason) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full here";
  RunOptions options;
  options.output_path = "/dev/full";
  EXPECT_OUTCOME(RunProgram(Program::Full, "bob 2 x 0", options),
                 Expect("", 1, "linden: 输出无法写入：No space left on device\n"));
  EXPECT_OUTCOME(RunProgram(Program::Lite, "2 x 0", options),
                 Expect("", 1, "linden-lite: 输出无法写入：No space left on device\n"));
}

// Output that cannot be written ends the run at once: the program does not go on reading an
// input that a person could type on with nothing shown.
TEST(StreamEdgesTest, LostOutputEndsTheRunWithoutReadingOn) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full here";
  RunOptions options;
  options.output_path = "/dev/full";
  options.input = Stream::PipeLeftOpen;
  EXPECT_OUTCOME(RunProgram(Program::Full, "", options),
                 Expect("", 1, "linden: 输出无法写入：No space left on device\n"));
}

// A read error is no end of the input: no farewell, and status 1 with the reason.
TEST(StreamEdgesTest, ReadErrorEndsWithStatusOneAndTheReason) {
  RunOptions options;
  options.input_path = ::testing::TempDir();  // a directory: reading it fails
  // The Windows C runtime reports the read of a directory as an invalid argument.
  const std::string why = RunnerPath().empty() ? "Is a directory\n" : "Invalid argument\n";
  EXPECT_OUTCOME(RunProgram(Program::Full, "", options),
                 Expect(kLoginPrompt, 1, "linden: 输入无法读取：" + why));
  EXPECT_OUTCOME(RunProgram(Program::Lite, "", options),
                 Expect(kLiteMenu, 1, "linden-lite: 输入无法读取：" + why));
}

// Some launchers hand over streams left non-blocking. Input that comes slowly through such a
// pipe is waited for, and output that a slow reader takes through one is all delivered.
struct ManyContacts {
  std::string input;
  std::string shown;
};
ManyContacts AddAndList(int count) {
  ManyContacts session{typed::LogIn("bob"), Login("bob") + FullMenu("bob")};
  std::string records;
  for (int i = 0; i < count; ++i) {
    const std::string name = "p" + std::to_string(i), phone = std::to_string(13800000000 + i);
    session.input += typed::AddContact(name, 1 + i % 2, i, phone, "street");
    session.shown += Added(name) + "\f" + FullMenu("bob");
    records += Record(name, 1 + i % 2, i, phone, "street");
  }
  session.input += typed::ListContacts() + typed::Leave();
  session.shown += Head(kList) + records + kPause + "\f" + FullMenu("bob") + Farewell();
  return session;
}

TEST(StreamEdgesTest, NonBlockingInputFedSlowlyIsWaitedFor) {
  const ManyContacts session = AddAndList(20);
  RunOptions options;
  options.input = Stream::SlowNonBlockingPipe;
  EXPECT_OUTCOME(RunProgram(Program::Full, session.input, options), Expect(session.shown));
}

TEST(StreamEdgesTest, NonBlockingOutputReadSlowlyLosesNothing) {
  const ManyContacts session = AddAndList(400);
  ASSERT_GT(session.shown.size(), 3u << 16) << "the output must overfill a pipe's 64 KiB";
  RunOptions options;
  options.output = Stream::SlowNonBlockingPipe;
  EXPECT_OUTCOME(RunProgram(Program::Full, session.input, options), Expect(session.shown));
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
                        "linden: 运行因错误中止：std::bad_alloc\n"));
}

}  // namespace
