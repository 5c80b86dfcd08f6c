// The console vocabulary over the platform layer: output gathered and written, numbers and words
// read, clear and pause, the shared screen pieces, and the run's end (the farewell after an end
// of input, a stream that fails).
#include "console.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iterator>

#include "platform.h"

int a = 0;

namespace {

using platform::Result;

// Thrown by a read that finds the end of the input; caught only by RunToFarewell, so that the
// run can end from any depth of any screen with the program's state intact.
struct EndOfInput {};

// Thrown when the output cannot be written or the input cannot be read; RunToFarewell ends the
// run with `what` and `why` on the standard error and status 1.
struct StreamFailure {
  const char* what;
  const char* why;
};

// The heads of the line on the standard error; the system's reason follows each.
const char kOutputLost[] = "输出无法写入：";
const char kInputLost[] = "输入无法读取：";
const char kStoppedByError[] = "运行因错误中止：";

void Check(Result result, const char* what) {
  if (!result.ok()) throw StreamFailure{result.writing ? kOutputLost : what, result.failure};
}

// Output is collected in a buffer and handed on in blocks of about its size; a piece larger than
// a block is handed on by itself, so the buffer never grows past it. Input is read a block at a
// time too.
constexpr std::size_t kBlock = 1 << 16;

// Everything the console keeps between calls. The free part of the output buffer is
// console_detail::output, which the inline output path in console.h reads and moves on.
struct Console {
  platform::Streams streams{};
  char output[kBlock];
  // [input_next, input_end) of `input` is what has been read but not yet taken.
  char input[kBlock];
  std::size_t input_next = 0;
  std::size_t input_end = 0;
};
Console console;

}  // namespace

console_detail::OutputBuffer console_detail::output = {console.output, console.output + kBlock,
                                                       false};

namespace {

using console_detail::output;

std::size_t Room() {
  return static_cast<std::size_t>(output.end - output.next);
}

}  // namespace

// A failure to hand the output on ends the run at once.
void FlushConsole() {
  if (output.next == console.output) return;
  const std::size_t size = static_cast<std::size_t>(output.next - console.output);
  output.next = console.output;
  Check(platform::WriteOutput(console.output, size), kOutputLost);
}

void console_detail::putBytes(const char* data, std::size_t size) {
  if (size > Room()) {
    FlushConsole();
    if (size >= kBlock) {
      Check(platform::WriteOutput(data, size), kOutputLost);
      return;
    }
  }
  std::memcpy(output.next, data, size);
  output.next += size;
}

namespace {

using console_detail::putBytes;

const char kWaitingLine[] = "请按任意键继续. . .";
const char kFarewell[] = "欢迎下次使用!";

bool IsSpace(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
bool IsDigit(int c) {
  return c >= '0' && c <= '9';
}

constexpr int kEnd = -1;

// The bytes written and not yet handed on, taken out of the output buffer; they stay where they
// are until the next write.
struct Pending {
  const char* data;
  std::size_t size;
};
Pending TakeOutput() {
  const Pending pending{console.output, static_cast<std::size_t>(output.next - console.output)};
  output.next = console.output;
  return pending;
}

// The next input byte, not yet taken, or kEnd. When it has still to arrive, everything written so
// far goes with the read, so that it is on the screen while the program waits; bytes that are
// already there are read without it, which changes nothing on the screen.
int Peek() {
  if (console.input_next == console.input_end) {
    console.input_next = 0;
    console.input_end = 0;
    const Pending shown = TakeOutput();
    Check(platform::ReadInput(shown.data, shown.size, console.input, kBlock, console.input_end),
          kInputLost);
    if (console.input_end == 0) return kEnd;
  }
  return static_cast<unsigned char>(console.input[console.input_next]);
}
int TakeAndPeek() {
  ++console.input_next;
  return Peek();
}

// Skips white space up to the next byte of a word; there must be one.
int StartOfWord() {
  for (int c = Peek();; c = TakeAndPeek()) {
    if (c == kEnd) throw EndOfInput{};
    if (!IsSpace(c)) return c;
  }
}

void SkipRestOfWord(int c) {
  while (c != kEnd && !IsSpace(c))
    c = TakeAndPeek();
}

}  // namespace

namespace console_detail {

void putOwnText(Text own_text) {
  const auto to_display = console.streams.to_display;
  if (!to_display) {
    putBytes(own_text.data, own_text.size);
    return;
  }
  const std::size_t room = platform::DisplayRoom(own_text.size);
  if (room > kBlock) {
    std::string converted(room, '\0');
    converted.resize(to_display(own_text.data, own_text.size, converted.data()));
    putBytes(converted.data(), converted.size());
    return;
  }
  if (room > Room()) FlushConsole();
  output.next += to_display(own_text.data, own_text.size, output.next);
}
void put(int number) {
  char digits[16];
  const auto result = std::to_chars(std::begin(digits), std::end(digits), number);
  putBytes(digits, static_cast<std::size_t>(result.ptr - digits));
}
void put(Padded number) {
  char field[64];
  char digits[16];
  const auto result = std::to_chars(std::begin(digits), std::end(digits), number.value);
  const std::size_t length = static_cast<std::size_t>(result.ptr - digits);
  const std::size_t width = std::min<std::size_t>(std::max(number.width, 0), sizeof field);
  const std::size_t spaces = width > length ? width - length : 0;
  std::fill_n(field, spaces, ' ');
  std::copy_n(digits, length, field + spaces);
  putBytes(field, spaces + length);
}

}  // namespace console_detail

bool readNumber(int& value) {
  int c = StartOfWord();
  bool negative = c == '-';
  if (c == '-' || c == '+') c = TakeAndPeek();
  if (!IsDigit(c)) {
    SkipRestOfWord(c);
    value = 0;
    return false;
  }
  // One past INT_MAX is the magnitude of INT_MIN; anything larger saturates there.
  const long long cap = static_cast<long long>(INT_MAX) + 1;
  long long magnitude = 0;
  for (; IsDigit(c); c = TakeAndPeek()) {
    if (magnitude < cap) magnitude = magnitude * 10 + (c - '0');
  }
  if (magnitude > cap) magnitude = cap;
  value = static_cast<int>(negative ? -magnitude : (magnitude == cap ? INT_MAX : magnitude));
  return true;
}

void readWord(std::string& word) {
  int c = StartOfWord();
  word.clear();
  // The word is taken a run of buffered bytes at a time.
  while (c != kEnd && !IsSpace(c)) {
    const std::size_t start = console.input_next;
    while (console.input_next < console.input_end &&
           !IsSpace(static_cast<unsigned char>(console.input[console.input_next])))
      ++console.input_next;
    word.append(console.input + start, console.input_next - start);
    c = Peek();
  }
}

void clearScreen() {
  if (console.streams.output_is_terminal) {
    FlushConsole();
    Check(platform::ClearTerminal(), kOutputLost);
  } else {
    putBytes("\f", 1);
  }
}

void pauseScreen() {
  if (!console.streams.input_is_terminal) {
    print(kWaitingLine);
    return;
  }
  FlushConsole();
  write(kWaitingLine);
  const Pending waiting_line = TakeOutput();
  Check(platform::PauseTerminal(waiting_line.data, waiting_line.size), kInputLost);
}

void ScreenHead(Text crumb) {
  clearScreen();
  print(crumb, blank);
}

void ShowInvalidChoice(Text crumb) {
  ScreenHead(crumb);
  print(kInvalidChoice, blank);
}

bool FollowUp(Text prompt, const std::function<void()>& invalid) {
  for (;;) {
    print(prompt);
    readNumber(a);
    if (a == 1 || a == 2) break;
    invalid();
  }
  if (a == 1) return true;
  clearScreen();
  return false;
}

namespace {

// Ends a run that cannot go on: the console put back, then one line on the standard error.
// The line is put together first, without allocating (memory may be what ran out), and before
// the console is put back, whose own failure may replace the text `why` points to.
int EndWithFailure(const char* program_name, const char* what, const char* why) {
  char line[1024];
  std::size_t size = 0;
  for (const char* part : {program_name, ": ", what, why}) {
    const std::size_t length = std::min(std::strlen(part), sizeof line - 1 - size);
    std::memcpy(line + size, part, length);
    size += length;
  }
  line[size++] = '\n';
  platform::CloseStandardStreams();
  platform::ReportError(line, size);
  return EXIT_FAILURE;
}

}  // namespace

void OpenStandardConsole() {
  console.streams = platform::OpenStandardStreams();
  output = {console.output, console.output + kBlock, console.streams.to_display != nullptr};
  console.input_next = console.input_end = 0;
  a = 0;
}

void Farewell() {
  clearScreen();
  newLine();
  print(kFarewell, blank);
  pauseScreen();
  FlushConsole();
}

int RunToFarewell(const char* program_name, void (*program)()) {
  try {
    try {
      program();
    } catch (const EndOfInput&) {
      Farewell();
    }
    FlushConsole();
  } catch (const StreamFailure& failure) {
    return EndWithFailure(program_name, failure.what, failure.why);
  } catch (const std::exception& error) {
    // What was written up to the error still reaches the output, if it can.
    try {
      FlushConsole();
    } catch (const StreamFailure&) {
    }
    return EndWithFailure(program_name, kStoppedByError, error.what());
  }
  platform::CloseStandardStreams();
  return 0;
}
