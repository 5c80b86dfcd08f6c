#include "console.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <istream>
#include <iterator>
#include <ostream>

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

const char kOutputLost[] = "the output could not be written: ";
const char kInputLost[] = "the input could not be read: ";

void Check(Result result, const char* what) {
  if (!result.ok()) throw StreamFailure{what, result.failure};
}

// Where the console's bytes come from and go to, and how the two streams are attached.
struct Binding {
  Result (*read)(char* buffer, std::size_t size, std::size_t& count) = nullptr;
  Result (*write)(const char* data, std::size_t size) = nullptr;
  platform::Streams streams = {};
};
Binding console;

// The streams OpenConsole binds.
std::istream* bound_in = nullptr;
std::ostream* bound_out = nullptr;

Result ReadBoundStream(char* buffer, std::size_t size, std::size_t& count) {
  const std::streamsize n = bound_in->rdbuf()->sgetn(buffer, static_cast<std::streamsize>(size));
  count = n > 0 ? static_cast<std::size_t>(n) : 0;
  return platform::kOk;
}
Result WriteBoundStream(const char* data, std::size_t size) {
  bound_out->write(data, static_cast<std::streamsize>(size));
  return *bound_out ? platform::kOk : Result{"the stream refused the text"};
}

// Output is collected here and handed on in blocks of about this size; a piece larger than a
// block is handed on by itself, so the buffer never grows past it.
constexpr std::size_t kBlock = 1 << 16;
char pending[kBlock];
char* const pending_end = pending + kBlock;

}  // namespace

// Nothing is copied in before the console is bound.
console_detail::FreeRoom console_detail::free_room = {pending, pending};

namespace {

char*& out_next = console_detail::free_room.next;

std::size_t Room() {
  return static_cast<std::size_t>(pending_end - out_next);
}

// Hands the buffer on; a failure ends the run at once.
void Flush() {
  if (out_next == pending) return;
  const std::size_t size = static_cast<std::size_t>(out_next - pending);
  out_next = pending;
  Check(console.write(pending, size), kOutputLost);
}

void Append(const char* data, std::size_t size) {
  if (size > Room()) {
    Flush();
    if (size >= kBlock) {
      Check(console.write(data, size), kOutputLost);
      return;
    }
  }
  std::memcpy(out_next, data, size);
  out_next += size;
}

// Input is read a block at a time; [input_next, input_end) is what has not been taken yet.
char input[kBlock];
std::size_t input_next = 0;
std::size_t input_end = 0;

const char kWaitingLine[] = "请按任意键继续. . .";
const char kFarewell[] = "欢迎下次使用!";

bool IsSpace(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
bool IsDigit(int c) {
  return c >= '0' && c <= '9';
}

constexpr int kEnd = -1;

// The next input byte, not yet taken, or kEnd. When it has still to arrive, everything written so
// far is flushed first, so that it stays visible while the program waits; bytes that are already
// there are read without a flush, which changes nothing on the screen.
int Peek() {
  if (input_next == input_end) {
    Flush();
    input_next = 0;
    input_end = 0;
    Check(console.read(input, sizeof input, input_end), kInputLost);
    if (input_end == 0) return kEnd;
  }
  return static_cast<unsigned char>(input[input_next]);
}
int TakeAndPeek() {
  ++input_next;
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

void ShowWaitingLine() {
  write(kWaitingLine);
  Flush();
}

}  // namespace

namespace console_detail {

void putOwnText(Text own_text) {
  if (!console.streams.convert_own_texts) {
    Append(own_text.data, own_text.size);
    return;
  }
  const std::size_t room = platform::DisplayRoom(own_text.size);
  if (room > kBlock) {
    std::string converted(room, '\0');
    converted.resize(platform::ToDisplay(own_text.data, own_text.size, converted.data()));
    Append(converted.data(), converted.size());
    return;
  }
  if (room > Room()) Flush();
  out_next += platform::ToDisplay(own_text.data, own_text.size, out_next);
}
void putBytes(const char* data, std::size_t size) {
  Append(data, size);
}
void put(int number) {
  char digits[16];
  const auto result = std::to_chars(std::begin(digits), std::end(digits), number);
  Append(digits, static_cast<std::size_t>(result.ptr - digits));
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
  Append(field, spaces + length);
}

}  // namespace console_detail

void FlushConsole() {
  Flush();
}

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
    const std::size_t start = input_next;
    while (input_next < input_end && !IsSpace(static_cast<unsigned char>(input[input_next])))
      ++input_next;
    word.append(input + start, input_next - start);
    c = Peek();
  }
}

void clearScreen() {
  if (console.streams.output_is_terminal) {
    Flush();
    Check(platform::ClearTerminal(), kOutputLost);
  } else {
    Append("\f", 1);
  }
}

void pauseScreen() {
  if (!console.streams.input_is_terminal) {
    print(kWaitingLine);
    return;
  }
  Flush();
  Check(platform::PauseTerminal(ShowWaitingLine), kInputLost);
  if (!console.streams.pause_has_own_line) newLine();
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

void Bind(const Binding& binding) {
  console = binding;
  out_next = pending;
  console_detail::free_room.end = binding.streams.convert_own_texts ? pending : pending_end;
  input_next = input_end = 0;
}

// Ends a run that cannot go on: the console put back, then one line on the standard error.
int EndWithFailure(const char* program_name, const char* what, const char* why) {
  platform::CloseStandardStreams();
  platform::ReportError(program_name, what, why);
  return EXIT_FAILURE;
}

}  // namespace

void OpenStandardConsole() {
  Bind(Binding{platform::ReadInput, platform::WriteOutput, platform::OpenStandardStreams()});
}

void OpenConsole(std::istream& in, std::ostream& out) {
  bound_in = &in;
  bound_out = &out;
  Bind(Binding{ReadBoundStream, WriteBoundStream, {}});
}

void Farewell() {
  clearScreen();
  newLine();
  print(kFarewell, blank);
  pauseScreen();
  Flush();
}

int RunToFarewell(const char* program_name, void (*program)()) {
  try {
    try {
      program();
    } catch (const EndOfInput&) {
      Farewell();
    }
    Flush();
  } catch (const StreamFailure& failure) {
    return EndWithFailure(program_name, failure.what, failure.why);
  } catch (const std::exception& error) {
    // What was written up to the error still reaches the output, if it can.
    try {
      Flush();
    } catch (const StreamFailure&) {
    }
    return EndWithFailure(program_name, "the run was stopped by an error: ", error.what());
  }
  platform::CloseStandardStreams();
  return 0;
}
