#include "memory_platform.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform.h"

namespace memory_platform {

Streams streams;

void Start(const std::string& input) {
  streams = Streams{};
  streams.input = input;
}

}  // namespace memory_platform

namespace platform {

using memory_platform::streams;

// Neither stream is a terminal, so the console never converts, clears or pauses through here.
Streams OpenStandardStreams() {
  return Streams{false, false, false, false};
}

void CloseStandardStreams() {}

Result ReadInput(char* buffer, std::size_t size, std::size_t& count, void (*show_output)()) {
  show_output();
  count = std::min(size, streams.input.size() - streams.input_taken);
  std::memcpy(buffer, streams.input.data() + streams.input_taken, count);
  streams.input_taken += count;
  return kOk;
}

Result WriteOutput(const char* data, std::size_t size) {
  streams.output_size += size;
  if (streams.output_size > streams.output_limit) {
    std::fprintf(stderr, "output passed %zu bytes\n", streams.output_limit);
    std::abort();
  }
  if (streams.keep_output) streams.output.append(data, size);
  return kOk;
}

void ReportError(const char* line, std::size_t size) {
  if (streams.errors.empty()) streams.output_before_errors = streams.output_size;
  streams.errors.append(line, size);
}

std::size_t ToDisplay(const char* gbk, std::size_t size, char* out) {
  std::memcpy(out, gbk, size);
  return size;
}

Result ClearTerminal() {
  return Result{"no terminal"};
}

Result PauseTerminal(void (*)()) {
  return Result{"no terminal"};
}

}  // namespace platform
