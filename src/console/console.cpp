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

// Thrown by a read that finds the end of the input; caught only by RunToFarewell, so that the
// run can end from any depth of any screen with the program's state intact.
struct EndOfInput {};

// Where the console's bytes come from and go to, and how the two streams are attached.
struct Binding {
  std::size_t (*read)(char* buffer, std::size_t size) = nullptr;
  bool (*write)(const char* data, std::size_t size) = nullptr;
  bool input_is_terminal = false;
  bool output_is_terminal = false;
  bool convert_own_texts = false;
};
Binding console;

// The streams OpenConsole binds.
std::istream* bound_in = nullptr;
std::ostream* bound_out = nullptr;

std::size_t ReadBoundStream(char* buffer, std::size_t size) {
  const std::streamsize n = bound_in->rdbuf()->sgetn(buffer, static_cast<std::streamsize>(size));
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}
bool WriteBoundStream(const char* data, std::size_t size) {
  bound_out->write(data, static_cast<std::streamsize>(size));
  return static_cast<bool>(*bound_out);
}

// Output is collected here and handed on in blocks of about this size; a piece larger than a
// block is handed on by itself, so the buffer never grows past it.
constexpr std::size_t kBlock = 1 << 16;
char pending[kBlock];
char* const pending_end = pending + kBlock;
// Set once a write fails; later output is dropped and the run ends with a failing status.
bool output_lost = false;

void Emit(const char* data, std::size_t size) {
  if (!output_lost && !console.write(data, size)) output_lost = true;
}

}  // namespace

namespace console_detail {

char* out_next = pending;
char* out_limit = pending_end;

}  // namespace console_detail

namespace {

using console_detail::out_next;

std::size_t Room() {
  return static_cast<std::size_t>(pending_end - out_next);
}

void Flush() {
  if (out_next == pending) return;
  Emit(pending, static_cast<std::size_t>(out_next - pending));
  out_next = pending;
}

void Append(const char* data, std::size_t size) {
  if (size > Room()) {
    Flush();
    if (size >= kBlock) {
      Emit(data, size);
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
    input_end = console.read(input, sizeof input);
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
  if (!console.convert_own_texts) {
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
void put(BlankLine) {
  endLine();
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
  if (console.output_is_terminal) {
    Flush();
    if (!platform::ClearTerminal()) output_lost = true;
  } else {
    Append("\f", 1);
  }
}

void pauseScreen() {
  if (console.input_is_terminal) {
    Flush();
    if (platform::PauseTerminal(ShowWaitingLine)) newLine();
  } else {
    print(kWaitingLine);
  }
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
  console_detail::out_limit = binding.convert_own_texts ? pending : pending_end;
  output_lost = false;
  input_next = input_end = 0;
}

}  // namespace

void OpenStandardConsole() {
  const platform::Streams streams = platform::OpenStandardStreams();
  Bind(Binding{platform::ReadInput, platform::WriteOutput, streams.input_is_terminal,
               streams.output_is_terminal, streams.convert_own_texts});
}

void OpenConsole(std::istream& in, std::ostream& out) {
  bound_in = &in;
  bound_out = &out;
  Bind(Binding{ReadBoundStream, WriteBoundStream});
}

void Farewell() {
  clearScreen();
  newLine();
  print(kFarewell, blank);
  pauseScreen();
  Flush();
}

int RunToFarewell(void (*program)()) {
  try {
    try {
      program();
    } catch (const EndOfInput&) {
      Farewell();
    }
    Flush();
  } catch (const std::exception& error) {
    // What was written up to the error still reaches the output.
    Flush();
    platform::CloseStandardStreams();
    platform::ReportError("the run was stopped by an error: ", error.what());
    return EXIT_FAILURE;
  }
  platform::CloseStandardStreams();
  if (output_lost) {
    platform::ReportError("the output could not be written: ", platform::OutputError());
    return EXIT_FAILURE;
  }
  return 0;
}
