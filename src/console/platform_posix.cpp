// POSIX terminals: ANSI clearing, a one-key wait in non-canonical mode, and GBK texts shown as
// UTF-8 where the locale's character set is not a GB one. Never starts a shell.
#include <iconv.h>
#include <langinfo.h>
#include <signal.h>
#include <strings.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <iterator>

#include "platform.h"

namespace platform {
namespace {

// Whether the terminal itself speaks a GB character set (keys then are GBK sequences).
bool gb_terminal = false;
iconv_t gbk_to_utf8 = reinterpret_cast<iconv_t>(-1);

bool IsGbCodeset(const char* codeset) {
  for (const char* name : {"GBK", "GB18030", "GB2312", "CP936"}) {
    if (strcasecmp(codeset, name) == 0) return true;
  }
  return false;
}

// The mode to put back, also from a signal handler while a key is awaited.
termios saved_mode;
termios key_mode;
const int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction saved_actions[std::size(kEndingSignals)];

void RestoreModeAndDie(int signal_number) {
  tcsetattr(STDIN_FILENO, TCSANOW, &saved_mode);
  signal(signal_number, SIG_DFL);
  raise(signal_number);
}

// One byte from the terminal; false when none came (hang-up, or the time set by VTIME ran out).
bool ReadByte(unsigned char& byte) {
  for (;;) {
    ssize_t n = read(STDIN_FILENO, &byte, 1);
    if (n == 1) return true;
    if (n == 0 || errno != EINTR) return false;
  }
}

// Non-canonical mode without echo, one byte at a time; false when the terminal has no mode.
bool EnterKeyMode() {
  if (tcgetattr(STDIN_FILENO, &saved_mode) != 0) return false;
  struct sigaction restore = {};
  restore.sa_handler = RestoreModeAndDie;
  sigemptyset(&restore.sa_mask);
  for (size_t i = 0; i < std::size(kEndingSignals); ++i) {
    sigaction(kEndingSignals[i], &restore, &saved_actions[i]);
  }
  key_mode = saved_mode;
  key_mode.c_lflag &= ~(ICANON | ECHO);
  key_mode.c_cc[VMIN] = 1;
  key_mode.c_cc[VTIME] = 0;
  // TCSANOW, not TCSAFLUSH: keys typed ahead must not be thrown away.
  tcsetattr(STDIN_FILENO, TCSANOW, &key_mode);
  return true;
}

void LeaveKeyMode() {
  tcsetattr(STDIN_FILENO, TCSANOW, &saved_mode);
  for (size_t i = 0; i < std::size(kEndingSignals); ++i) {
    sigaction(kEndingSignals[i], &saved_actions[i], nullptr);
  }
}

// Reads one key: one byte, and the bytes that follow it within the same key, the rest of an
// escape sequence or of a multibyte character. Those arrive together, so a short timeout
// ends a lone Esc.
void ReadKey() {
  unsigned char byte;
  if (!ReadByte(byte)) return;
  const unsigned char first = byte;
  termios rest_mode = key_mode;
  rest_mode.c_cc[VMIN] = 0;
  rest_mode.c_cc[VTIME] = 1;
  tcsetattr(STDIN_FILENO, TCSANOW, &rest_mode);
  if (first == 0x1b) {
    if (!ReadByte(byte)) return;
    if (byte == 'O') {
      ReadByte(byte);
    } else if (byte == '[') {
      while (ReadByte(byte) && !(byte >= 0x40 && byte <= 0x7e)) {
      }
    }
    return;
  }
  int more = 0;
  if (gb_terminal) {
    more = first >= 0x81 && first <= 0xfe ? 1 : 0;
  } else if (first >= 0xc0) {
    more = first >= 0xf0 ? 3 : first >= 0xe0 ? 2 : 1;
  }
  while (more-- > 0 && ReadByte(byte)) {
  }
}

}  // namespace

Streams OpenStandardStreams() {
  Streams streams{isatty(STDIN_FILENO) == 1, isatty(STDOUT_FILENO) == 1, false};
  std::setlocale(LC_CTYPE, "");
  gb_terminal = IsGbCodeset(nl_langinfo(CODESET));
  std::setlocale(LC_CTYPE, "C");
  if (streams.output_is_terminal && !gb_terminal) {
    gbk_to_utf8 = iconv_open("UTF-8", "GBK");
    streams.convert_own_texts = gbk_to_utf8 != reinterpret_cast<iconv_t>(-1);
  }
  return streams;
}

std::string ToDisplay(const std::string& gbk) {
  // A GBK character of two bytes becomes at most three in UTF-8.
  std::string utf8(gbk.size() * 3 / 2 + 1, '\0');
  char* in = const_cast<char*>(gbk.data());
  size_t in_left = gbk.size();
  char* out = utf8.data();
  size_t out_left = utf8.size();
  if (iconv(gbk_to_utf8, &in, &in_left, &out, &out_left) == static_cast<size_t>(-1)) return gbk;
  utf8.resize(utf8.size() - out_left);
  return utf8;
}

void ClearTerminal(std::ostream& out) {
  out << "\x1b[H\x1b[2J\x1b[3J";
  out.flush();
}

void PauseTerminal(std::ostream& out, const std::string& waiting_line) {
  // The key mode comes first, so that no key typed once the line is shown is echoed.
  const bool key_mode_set = EnterKeyMode();
  out << waiting_line;
  out.flush();
  if (key_mode_set) {
    ReadKey();
    LeaveKeyMode();
  }
  out << '\n';
  out.flush();
}

}  // namespace platform
