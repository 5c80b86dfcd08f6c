// The programs on a real pseudo-terminal, typed at as a person would: conversion to the
// terminal's character set, the one-key pause, and the terminal mode kept intact.
#include <poll.h>
#if defined(__APPLE__)
#include <util.h>
#else
#include <pty.h>
#endif
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <iconv.h>

#include <chrono>
#include <clocale>
#include <cstdlib>

#include "expected.h"
#include "session.h"

namespace {

// A terminal's output processing turns each line end into CR LF.
std::string OnTerminal(const std::string& text) {
  std::string shown;
  for (char c : text) {
    if (c == '\n') shown += '\r';
    shown += c;
  }
  return shown;
}

// A program started on the slave side of a new pseudo-terminal, in the given locale.
class Terminal {
 public:
  Terminal(const std::string& program, const std::string& locale) {
    pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
    if (pid_ == 0) {
      setenv("LC_ALL", locale.c_str(), 1);
      execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~Terminal() {
    if (pid_ > 0 && !waited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(master_);
  }

  void Type(const std::string& keys) {
    ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }

  // What the terminal shows next, read until as many bytes as `expected` holds have come (or
  // five seconds have passed), for comparison with `expected`.
  std::string Next(const std::string& expected) { return Read(expected.size(), 5000); }

  // Whatever the program writes within `ms` milliseconds.
  std::string During(int ms) { return Read(SIZE_MAX, ms); }

  termios Mode() const {
    termios mode{};
    tcgetattr(master_, &mode);
    return mode;
  }

  // Types `keys` and checks that the terminal shows their echo and then `shown`.
  void Answer(const std::string& keys, const std::string& shown) {
    Type(keys);
    const std::string expected = OnTerminal(keys) + shown;
    EXPECT_EQ(Next(expected), expected);
  }

  int Wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    waited_ = true;
    return status;
  }

 private:
  std::string Read(size_t size, int ms) {
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (got.size() < size) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      pollfd fd{master_, POLLIN, 0};
      if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) <= 0) break;
      char buffer[4096];
      ssize_t n = read(master_, buffer, std::min(sizeof buffer, size - got.size()));
      if (n <= 0) break;
      got.append(buffer, n);
    }
    return got;
  }

  int master_ = -1;
  pid_t pid_ = -1;
  bool waited_ = false;
};

bool SameMode(const termios& x, const termios& y) {
  return x.c_iflag == y.c_iflag && x.c_oflag == y.c_oflag && x.c_cflag == y.c_cflag &&
         x.c_lflag == y.c_lflag && std::equal(std::begin(x.c_cc), std::end(x.c_cc), y.c_cc);
}

const std::string kClear = "\x1b[H\x1b[2J\x1b[3J";

// The UTF-8 forms of the screens this test walks through.
const std::string kUtf8Login = OnTerminal(u8"当前:登录界面\n\n※※输入你的用户名※※\n    ");
std::string Utf8Greeting(const std::string& user) {
  return kClear + OnTerminal(u8"\n\n\t※欢迎回家※\n\t   " + user + "\n\n") + u8"请按任意键继续. . .";
}
std::string Utf8Menu(const std::string& user) {
  return OnTerminal(u8"[当前:通讯录]\n\n用户:" + user +
                    u8"    会员等级:普通会员※\n点券:0\n\n"
                    u8"┌----------------┐\n"
                    u8"※ ①:添加联系人 ※\n"
                    u8"※ ②:显示联系人 ※\n"
                    u8"※ ③:删除联系人 ※\n"
                    u8"※ ④:查找联系人 ※\n"
                    u8"※ ⑤:修改联系人 ※\n"
                    u8"※ ⑥:清空联系人 ※\n"
                    u8"※ ⑧:￥$商城$￥ ※\n"
                    u8"※ ⑨:账户中心〤 ※\n"
                    u8"※ 〇:退出通讯录 ※\n"
                    u8"└----------------┘\n");
}
std::string Utf8Record(const std::string& name) {
  return OnTerminal(u8"姓名:" + name + u8"\t性别:男\t年龄:30\t电话号码:1\t家庭住址:" + name + "\n");
}

const std::string kName = u8"张三";  // typed on a UTF-8 terminal, so UTF-8 bytes

// One of the expected screens (GBK, with a form feed for each clear) as a UTF-8 terminal shows it.
std::string Shown(const std::string& gbk) {
  iconv_t to_utf8 = iconv_open("UTF-8", "GBK");
  std::string utf8(gbk.size() * 2 + 1, '\0');
  char* in = const_cast<char*>(gbk.data());
  char* out = utf8.data();
  size_t in_left = gbk.size(), out_left = utf8.size();
  iconv(to_utf8, &in, &in_left, &out, &out_left);
  iconv_close(to_utf8);
  utf8.resize(utf8.size() - out_left);
  std::string shown;
  for (char c : utf8)
    shown += c == '\f' ? kClear : std::string(1, c);
  return OnTerminal(shown);
}

TEST(TerminalTest, Utf8TerminalShowsTextsAsUtf8AndPausesForOneKey) {
  Terminal terminal(ProgramPath(Program::Full), "C.UTF-8");
  ASSERT_EQ(terminal.Next(kUtf8Login), kUtf8Login);
  const termios before = terminal.Mode();

  // The name and the menu choice on one line: the choice waits in the buffer during the pause.
  terminal.Type(kName + " 2\n");
  const std::string greeting = OnTerminal(kName + " 2\n") + Utf8Greeting(kName);
  ASSERT_EQ(terminal.Next(greeting), greeting);
  EXPECT_EQ(terminal.During(300), "") << "drew on before a key was pressed";
  const termios waiting = terminal.Mode();
  EXPECT_EQ(waiting.c_lflag & (ICANON | ECHO), 0u);

  // An arrow key is one key, and none of its bytes reaches the menu.
  terminal.Type("\x1b[A");
  const std::string list =
      OnTerminal("\n") + kClear + Utf8Menu(kName) + kClear +
      OnTerminal(u8"[当前:通讯录>查看联系人]\n\n※※当前无任何联系人记录！※※\n\n") +
      u8"请按任意键继续. . .";
  ASSERT_EQ(terminal.Next(list), list);
  EXPECT_TRUE(SameMode(terminal.Mode(), waiting));

  // So is one multibyte character.
  terminal.Type(u8"é");
  const std::string menu = OnTerminal("\n") + kClear + Utf8Menu(kName);
  ASSERT_EQ(terminal.Next(menu), menu);
  EXPECT_EQ(terminal.During(300), "") << "a key's bytes were read as a menu choice";
  EXPECT_TRUE(SameMode(terminal.Mode(), before));

  // A Chinese name typed here is stored as typed, listed and found.
  terminal.Type("1\n");
  std::string add =
      OnTerminal("1\n") + kClear + OnTerminal(u8"[当前:通讯录>添加联系人]\n\n请输入姓名:\n");
  ASSERT_EQ(terminal.Next(add), add);
  terminal.Type(kName + " 1 30 1 " + kName + "\n");
  add = OnTerminal(kName + " 1 30 1 " + kName + "\n" + u8"请输入性别:\n1:男性    2:女性\n" +
                   u8"请输入年龄:\n请输入电话号码:\n请输入家庭住址:\n") +
        kClear +
        OnTerminal(u8"[当前:通讯录>添加联系人]\n\n※※已经成功添加联系人:<" + kName +
                   u8">!※※\n\n1:继续添加    2:返回主菜单\n");
  ASSERT_EQ(terminal.Next(add), add);
  terminal.Type("2 2\n");
  const std::string listed = OnTerminal("2 2\n") + kClear + Utf8Menu(kName) + kClear +
                             OnTerminal(u8"[当前:通讯录>查看联系人]\n\n") + Utf8Record(kName) +
                             u8"请按任意键继续. . .";
  ASSERT_EQ(terminal.Next(listed), listed);
  terminal.Type("x");
  std::string find = OnTerminal("\n") + kClear + Utf8Menu(kName);
  ASSERT_EQ(terminal.Next(find), find);
  terminal.Type("4\n");
  find = OnTerminal("4\n") + kClear +
         OnTerminal(u8"[当前:通讯录>查找联系人]\n\n输入需要查找的联系人的姓名:\n");
  ASSERT_EQ(terminal.Next(find), find);
  terminal.Type(kName + "\n");
  find = OnTerminal(kName + "\n" + u8"※※已找到联系人!※※\n\n") + Utf8Record(kName) +
         OnTerminal(u8"\n1:继续查找    2:返回主菜单\n");
  ASSERT_EQ(terminal.Next(find), find);

  terminal.Type("2 0\n");
  const std::string farewell = OnTerminal("2 0\n") + kClear + Utf8Menu(kName) + kClear +
                               OnTerminal(u8"\n欢迎下次使用!\n\n") + u8"请按任意键继续. . .";
  ASSERT_EQ(terminal.Next(farewell), farewell);
  terminal.Type("q");
  EXPECT_EQ(terminal.Next("\r\n"), "\r\n");
  const int status = terminal.Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(SameMode(terminal.Mode(), before));
}

TEST(TerminalTest, ChineseNameIsModifiedAndDeletedAsTyped) {
  using namespace expect;
  const std::string new_name = u8"李四";
  Terminal terminal(ProgramPath(Program::Lite), "C.UTF-8");
  ASSERT_EQ(terminal.Next(Shown(kLiteMenu)), Shown(kLiteMenu));
  terminal.Answer("1\n", Shown(Head(kAdd) + "请输入姓名:\n"));
  terminal.Answer(kName + " 1 30 1 " + kName + "\n",
                  Shown(kSexQuestion + "请输入年龄:\n请输入电话号码:\n请输入家庭住址:\n" +
                        Head(kAdd) + "※※已经成功添加联系人:<") +
                      kName + Shown(">!※※\n\n1:继续添加    2:返回主菜单\n"));
  terminal.Answer("2 5\n",
                  Shown("\f" + kLiteMenu + Head(kModify) + "输入需要修改的联系人的姓名:\n"));
  terminal.Answer(kName + "\n",
                  Shown("\n※※正在修改联系人<") + kName + Shown(">※※\n请输入修改后的姓名:\n"));
  terminal.Answer(new_name + " 2 40 2 " + new_name + "\n",
                  Shown("请输入修改后的性别:\n1:男性    2:女性\n请输入修改后的年龄:\n"
                        "请输入修改后的电话号码:\n请输入修改后的家庭住址:\n" +
                        Head(kModify) + "※※已经成功修改联系人:<") +
                      kName + Shown(">为<") + new_name + Shown(">!※※\n\n" + kModifyPrompt));
  terminal.Answer("2 3\n",
                  Shown("\f" + kLiteMenu + Head(kDelete) + "输入需要删除的联系人的姓名:\n"));
  terminal.Answer(new_name + "\n", Shown(Head(kDelete) + "※※已删除联系人<") + new_name +
                                       Shown(">!※※\n\n" + kDeletePrompt));
  terminal.Answer("2 2\n", Shown("\f" + kLiteMenu + Head(kList) +
                                 "※※当前无任何联系人记录！※※\n\n请按任意键继续. . ."));
}

TEST(TerminalTest, InterruptDuringThePauseRestoresTheMode) {
  Terminal terminal(ProgramPath(Program::Lite), "C.UTF-8");
  const std::string menu = OnTerminal(u8"当前:通讯录\n\n┌---------------┐\n");
  ASSERT_EQ(terminal.Next(menu), menu);
  terminal.During(200);
  const termios before = terminal.Mode();
  terminal.Type("2\n");
  const std::string list =
      OnTerminal("2\n") + kClear +
      OnTerminal(u8"[当前:通讯录>查看联系人]\n\n※※当前无任何联系人记录！※※\n\n") +
      u8"请按任意键继续. . .";
  ASSERT_EQ(terminal.Next(list), list);
  EXPECT_EQ(terminal.Mode().c_lflag & (ICANON | ECHO), 0u);
  terminal.Type("\x03");
  const int status = terminal.Wait();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT);
  EXPECT_TRUE(SameMode(terminal.Mode(), before));
}

TEST(TerminalTest, GbTerminalGetsTheGbkBytesUnconverted) {
  if (!std::setlocale(LC_ALL, "zh_CN.GBK")) {
    GTEST_SKIP() << "no zh_CN.GBK locale here (localedef -i zh_CN -f GBK zh_CN.GBK makes one)";
  }
  std::setlocale(LC_ALL, "C");
  Terminal terminal(ProgramPath(Program::Full), "zh_CN.GBK");
  const std::string login = OnTerminal("当前:登录界面\n\n※※输入你的用户名※※\n    ");
  ASSERT_EQ(terminal.Next(login), login);
  const std::string name = "\xd5\xc5\xc8\xfd";  // typed on a GBK terminal
  terminal.Type(name + "\n");
  const std::string greeting = OnTerminal(name + "\n") + kClear +
                               OnTerminal("\n\n\t※欢迎回家※\n\t   " + name + "\n\n") +
                               "请按任意键继续. . .";
  ASSERT_EQ(terminal.Next(greeting), greeting);
  // One GBK character is one key.
  terminal.Type("\xb0\xa1");
  const std::string menu = OnTerminal("\n") + kClear + OnTerminal(expect::FullMenu(name));
  ASSERT_EQ(terminal.Next(menu), menu);
  EXPECT_EQ(terminal.During(300), "");
  terminal.Type("0\n");
  const std::string farewell =
      OnTerminal("0\n") + kClear + OnTerminal("\n欢迎下次使用!\n\n") + "请按任意键继续. . .";
  ASSERT_EQ(terminal.Next(farewell), farewell);
  terminal.Type(" ");
  EXPECT_EQ(terminal.Next("\r\n"), "\r\n");
  const int status = terminal.Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
