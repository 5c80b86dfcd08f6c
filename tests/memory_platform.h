// The platform of the in-process tests and the fuzzer, linked in place of the system's: both
// standard streams are redirected ones held in memory. The console above it is the program's
// own, unchanged; only where its bytes come from and go to differs.
#pragma once

#include <cstddef>
#include <string>

namespace memory_platform {

// The standard streams of one run, in memory.
struct Buffers {
  std::string input;
  std::size_t input_taken = 0;
  // Everything written to the output, unless `keep_output` is false; `output_size` counts it
  // either way, and a run that writes more than `output_limit` bytes aborts as a finding.
  std::string output;
  bool keep_output = true;
  std::size_t output_size = 0;
  std::size_t output_limit = static_cast<std::size_t>(-1);
  // What was written to the standard error, and how much output had been written by then.
  std::string errors;
  std::size_t output_before_errors = 0;
  // When set, every read fails with this reason, as one of writing where `read_writes` (a read
  // that must first show what was held back).
  const char* read_failure = nullptr;
  bool read_writes = false;
  // When set, CloseStandardStreams fails writing what it held back, with this reason. A failure's
  // text is kept where the next failure puts its own, as the platform may keep it.
  const char* close_failure = nullptr;
};

// What the platform reads and writes; set before each run.
extern Buffers buffers;

// Starts a run that reads `input`: everything else empty.
void Start(const std::string& input);

}  // namespace memory_platform
