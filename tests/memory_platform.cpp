#include "memory_platform.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform.h"

namespace memory_platform {

Buffers buffers;

void Start(const std::string& input) {
  buffers = Buffers{};
  buffers.input = input;
}

}  // namespace memory_platform

namespace platform {

using memory_platform::buffers;

// Neither stream is a terminal, so the console never converts, clears or pauses through here.
Streams OpenStandardStreams() {
  return Streams{false, false, nullptr};
}

namespace {

// The one place every failure's text is kept, valid only until the next failure.
char reason[64];

Result Failing(const char* why, bool writing) {
  std::snprintf(reason, sizeof reason, "%s", why);
  return Result{reason, writing};
}

}  // namespace

void CloseStandardStreams() {
  if (buffers.close_failure) Failing(buffers.close_failure, true);
}

Result ReadInput(const char* shown, std::size_t shown_size, char* buffer, std::size_t size,
                 std::size_t& count) {
  WriteOutput(shown, shown_size);
  if (buffers.read_failure) return Failing(buffers.read_failure, buffers.read_writes);
  count = std::min(size, buffers.input.size() - buffers.input_taken);
  std::memcpy(buffer, buffers.input.data() + buffers.input_taken, count);
  buffers.input_taken += count;
  return kOk;
}

Result WriteOutput(const char* data, std::size_t size) {
  buffers.output_size += size;
  if (buffers.output_size > buffers.output_limit) {
    std::fprintf(stderr, "output passed %zu bytes\n", buffers.output_limit);
    std::abort();
  }
  if (buffers.keep_output) buffers.output.append(data, size);
  return kOk;
}

void ReportError(const char* line, std::size_t size) {
  // Noted at the first error only; later ones leave the mark alone.
  if (buffers.errors.empty()) buffers.output_before_errors = buffers.output_size;
  buffers.errors.append(line, size);
}

Result ClearTerminal() {
  return Result{"no terminal"};
}

Result PauseTerminal(const char*, std::size_t) {
  return Result{"no terminal"};
}

}  // namespace platform
