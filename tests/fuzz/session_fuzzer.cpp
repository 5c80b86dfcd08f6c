// Whole sessions of either edition on in-memory streams, for libFuzzer. The first input byte
// picks the run: bit 0 the edition (0 full, 1 lite), bits 1-2 the starting membership level (3
// counts as 2) and bits 3-4 the starting points of the full edition, so the market's purchases are
// reachable; the rest is the session's input. Every run must end, and it must not write more than
// its input can account for.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "full_edition.h"
#include "lite_edition.h"
#include "memory_platform.h"
#include "program_state.h"

namespace {

constexpr size_t kMaxInput = 4096;
// The most one input byte can make the programs write: a listing of the whole book (each record
// line's own text is far below 100 bytes) plus the typed fields, which the input bounds.
constexpr size_t kOutputPerInputByte = MAX * 100 + kMaxInput;
constexpr size_t kOutputConstant = 1 << 16;
constexpr int kStartingPoints[] = {0, 5000, 12000, 2147483647};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > kMaxInput) return 0;
  const uint8_t run = data[0];
  ResetProgramState();
  Membership_Level = std::min((run >> 1) & 3, 2);
  Bonds = kStartingPoints[(run >> 3) & 3];
  // The output is only counted; a screen that repeats without end is caught while it repeats.
  memory_platform::Start(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  memory_platform::buffers.keep_output = false;
  memory_platform::buffers.output_limit = kOutputPerInputByte * size + kOutputConstant;
  OpenStandardConsole();
  if (RunToFarewell("session_fuzzer", run & 1 ? lite::Run : full::Run) != 0) std::abort();
  return 0;
}
