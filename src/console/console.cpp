#include "console.h"

#include <climits>
#include <iostream>

#include "platform.h"

int a = 0;

namespace {

// Thrown by a read that finds the end of the input; caught only by RunToFarewell, so that the
// run can end from any depth of any screen with the program's state intact.
struct EndOfInput {};

struct Binding {
  std::istream* in = &std::cin;
  std::ostream* out = &std::cout;
  bool input_is_terminal = false;
  bool output_is_terminal = false;
  bool convert_own_texts = false;
};
Binding console;

const char kWaitingLine[] = "请按任意键继续. . .";
const char kFarewell[] = "欢迎下次使用!";

bool IsSpace(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
bool IsDigit(int c) {
  return c >= '0' && c <= '9';
}

// The next input byte, not yet taken. When it has still to arrive, everything written so far is
// flushed first, so that it stays visible while the program waits; bytes that are already there
// are read without a flush, which changes nothing on the screen.
int Peek(std::streambuf& in) {
  if (in.in_avail() <= 0) console.out->flush();
  return in.sgetc();
}
int TakeAndPeek(std::streambuf& in) {
  in.sbumpc();
  return Peek(in);
}

// Skips white space up to the next byte of a word; there must be one.
std::streambuf& StartOfWord() {
  std::streambuf& in = *console.in->rdbuf();
  for (int c = Peek(in);; c = TakeAndPeek(in)) {
    if (c == std::char_traits<char>::eof()) throw EndOfInput{};
    if (!IsSpace(c)) return in;
  }
}

void SkipRestOfWord(std::streambuf& in) {
  for (int c = Peek(in); c != std::char_traits<char>::eof() && !IsSpace(c); c = TakeAndPeek(in)) {
  }
}

}  // namespace

namespace console_detail {

void put(const char* own_text) {
  if (console.convert_own_texts) {
    *console.out << platform::ToDisplay(own_text);
  } else {
    *console.out << own_text;
  }
}
void put(const std::string& typed) {
  console.out->write(typed.data(), typed.size());
}
void put(int number) {
  *console.out << number;
}
void put(Padded number) {
  std::string digits = std::to_string(number.value);
  if (digits.size() < static_cast<size_t>(number.width)) {
    *console.out << std::string(number.width - digits.size(), ' ');
  }
  *console.out << digits;
}
void put(BlankLine) {
  endLine();
}
void endLine() {
  console.out->put('\n');
}

}  // namespace console_detail

bool readNumber(int& value) {
  std::streambuf& in = StartOfWord();
  int c = in.sgetc();
  bool negative = c == '-';
  if (c == '-' || c == '+') c = TakeAndPeek(in);
  if (!IsDigit(c)) {
    SkipRestOfWord(in);
    value = 0;
    return false;
  }
  // One past INT_MAX is the magnitude of INT_MIN; anything larger saturates there.
  const long long cap = static_cast<long long>(INT_MAX) + 1;
  long long magnitude = 0;
  for (; IsDigit(c); c = TakeAndPeek(in)) {
    if (magnitude < cap) magnitude = magnitude * 10 + (c - '0');
  }
  if (magnitude > cap) magnitude = cap;
  value = static_cast<int>(negative ? -magnitude : (magnitude == cap ? INT_MAX : magnitude));
  return true;
}

void readWord(std::string& word) {
  std::streambuf& in = StartOfWord();
  word.clear();
  for (int c = in.sgetc(); c != std::char_traits<char>::eof() && !IsSpace(c); c = TakeAndPeek(in)) {
    word.push_back(static_cast<char>(c));
  }
}

void clearScreen() {
  if (console.output_is_terminal) {
    platform::ClearTerminal(*console.out);
  } else {
    console.out->put('\f');
  }
}

void pauseScreen() {
  if (console.input_is_terminal) {
    const std::string line = kWaitingLine;
    platform::PauseTerminal(*console.out,
                            console.convert_own_texts ? platform::ToDisplay(line) : line);
  } else {
    print(kWaitingLine);
  }
}

void ScreenHead(const char* crumb) {
  clearScreen();
  print(crumb, blank);
}

void ShowInvalidChoice(const char* crumb) {
  ScreenHead(crumb);
  print(kInvalidChoice, blank);
}

bool FollowUp(const char* prompt, const std::function<void()>& invalid) {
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

void OpenStandardConsole() {
  // The console keeps its own flushing rules, so the C++ streams need not follow stdio's.
  std::ios::sync_with_stdio(false);
  const platform::Streams streams = platform::OpenStandardStreams();
  console = Binding{&std::cin, &std::cout, streams.input_is_terminal, streams.output_is_terminal,
                    streams.convert_own_texts};
}

void OpenConsole(std::istream& in, std::ostream& out) {
  console = Binding{&in, &out};
}

void Farewell() {
  clearScreen();
  newLine();
  print(kFarewell, blank);
  pauseScreen();
  console.out->flush();
}

int RunToFarewell(void (*program)()) {
  try {
    program();
  } catch (const EndOfInput&) {
    Farewell();
  }
  return 0;
}
