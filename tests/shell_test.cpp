// The programs started from an interactive bash and dash with job control, as a user starts
// them at a terminal: however a run ends, `stty -g` afterwards prints what it printed before.
// dash never repairs the terminal after a program, so it shows what the program left; bash
// puts its own mode back after a job a signal ended, but not after one that exited.
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <string>

#include "compare.h"
#include "expected.h"
#include "session.h"
#include "terminal.h"

namespace {

const std::string kPrompt = "@ready@ ";

// An interactive shell with job control on a new terminal, in a directory of its own; it saves
// the terminal's mode as `stty -g` prints it first thing.
class Shell {
 public:
  explicit Shell(const std::string& shell) : terminal_(Start(shell, MakeDirectory())) {
    Await(kPrompt);
    Run("stty -g > before");
  }
  ~Shell() {
    for (const char* name : {"/before", "/after", "/status"})
      unlink((directory_ + name).c_str());
    rmdir(directory_.c_str());
  }

  // Types `line` and Enter, and waits for the prompt after it.
  void Run(const std::string& line) {
    Type(line + "\n");
    Await(kPrompt);
  }
  void Type(const std::string& keys) { terminal_.Type(keys); }

  // Waits until the terminal shows `end`; fails the test when it does not.
  void Await(const std::string& end) {
    const std::string shown = terminal_.Until(end);
    ASSERT_TRUE(shown.size() >= end.size() &&
                shown.compare(shown.size() - end.size(), end.size(), end) == 0)
        << "waited in vain for " << ::testing::PrintToString(end) << "; the terminal showed "
        << ::testing::PrintToString(shown);
  }

  // The terminal's mode, as `stty -g` prints it now, is the one it had at the start.
  void ExpectModeAsFound() {
    Run("stty -g > after");
    const std::string before = File("before");
    ASSERT_FALSE(before.empty());
    EXPECT_TEXT(File("after"), before);
  }

  Terminal& terminal() { return terminal_; }
  std::string File(const std::string& name) const { return ReadFile(directory_ + "/" + name); }

 private:
  std::string MakeDirectory() {
    char name[] = "/tmp/linden-shell-XXXXXX";
    directory_ = mkdtemp(name);
    return directory_;
  }

  static TerminalStart Start(const std::string& shell, const std::string& directory) {
    TerminalStart start;
    if (shell == "bash") {
      start.argv = {"/bin/bash", "--norc", "--noprofile", "--noediting", "-i"};
    } else {
      start.argv = {"/bin/" + shell, "-i"};
    }
    start.environment = {"PS1=" + kPrompt, "ENV=", "LC_ALL=C.UTF-8"};
    start.directory = directory;
    return start;
  }

  std::string directory_;
  Terminal terminal_;
};

// Each edition's menu as the terminal shows it, where it waits for a choice; the full edition's
// for `user`.
std::string Menu(Program program, const std::string& user = "bob") {
  return ShownOn(false, program == Program::Full ? expect::FullMenu(user) : expect::kLiteMenu);
}

// The waiting line of a pause as the terminal shows it.
const std::string kPauseLine = UntilKey(false, expect::kPause);

// The keys that end the program's first screen and reach its menu: a user name and a key for
// the greeting's pause in the full edition, nothing in the lite one.
void ToTheMenu(Shell& shell, Program program) {
  if (program == Program::Full) {
    shell.Await(u8"    ");
    shell.Type("bob\n");
    shell.Await(kPauseLine);
    shell.Type("x");
  }
  shell.Await(Menu(program));
}

// Leaves through the menu's 0 and the farewell's pause.
void Leave(Shell& shell) {
  shell.Type("0\n");
  shell.Await(UntilKey(false, expect::Farewell()));
  shell.Type("x");
  shell.Await(kPrompt);
}

enum class Way {
  Farewell,
  EndOfInput,
  OutputError,
  CtrlC,             // a signal the terminal sends
  Fault,             // SIGSEGV, which leaves a core file where the limit allows one
  RealTime,          // the third real-time signal
  StopAndFg,         // Ctrl-Z, then fg, then the farewell
  BackgroundKilled,  // started with &, stopped waiting for the terminal, then kill %1
};

struct WayCase {
  std::string label;
  std::string shell;
  Program program;
  Way way;
};
void PrintTo(const WayCase& c, std::ostream* os) {
  *os << c.label;
}

class WayOutTest : public ::testing::TestWithParam<WayCase> {};

TEST_P(WayOutTest, LeavesTheTerminalAsFound) {
  const WayCase& c = GetParam();
  Shell shell(c.shell);
  const std::string path = ProgramPath(c.program);
  switch (c.way) {
    case Way::Farewell:
      shell.Type(path + "\n");
      ToTheMenu(shell, c.program);
      Leave(shell);
      break;
    case Way::EndOfInput:
      shell.Type(path + "\n");
      ToTheMenu(shell, c.program);
      shell.Type("\x04");
      shell.Await(kPauseLine);
      shell.Type("x");
      shell.Await(kPrompt);
      break;
    case Way::OutputError:
      shell.Run(path + " > /dev/full");
      break;
    case Way::CtrlC:
    case Way::Fault:
    case Way::RealTime:
      shell.Type(path + "\n");
      ToTheMenu(shell, c.program);
      if (c.way == Way::CtrlC) {
        shell.Type("\x03");
      } else {
        shell.terminal().Signal(c.way == Way::Fault ? SIGSEGV : SIGRTMIN + 2);
      }
      shell.Await(kPrompt);
      break;
    case Way::StopAndFg:
      shell.Type(path + "\n");
      ToTheMenu(shell, c.program);
      shell.Type("\x1a");
      shell.Await(kPrompt);
      shell.Type("fg\n");
      shell.Await(DrawnAgain(""));
      Leave(shell);
      break;
    case Way::BackgroundKilled:
      shell.Run(path + " &");
      // Time to find itself in the background and stop there; the shell reports the stop at
      // the next prompt.
      usleep(500 * 1000);
      shell.Run("");
      shell.Run("kill %1");
      usleep(300 * 1000);
      shell.Run("");
      break;
  }
  shell.ExpectModeAsFound();
}

std::vector<WayCase> WayCases() {
  const struct {
    const char* label;
    Way way;
  } ways[] = {
      {"Farewell", Way::Farewell},
      {"EndOfInput", Way::EndOfInput},
      {"OutputError", Way::OutputError},
      {"CtrlC", Way::CtrlC},
      {"Fault", Way::Fault},
      {"RealTime", Way::RealTime},
      {"StopAndFg", Way::StopAndFg},
      {"BackgroundKilled", Way::BackgroundKilled},
  };
  std::vector<WayCase> cases;
  for (const std::string shell : {"bash", "dash"}) {
    for (Program program : {Program::Full, Program::Lite}) {
      for (const auto& way : ways) {
        const std::string edition = program == Program::Full ? "Full" : "Lite";
        cases.push_back({std::string(1, static_cast<char>(std::toupper(shell[0]))) +
                             shell.substr(1) + edition + way.label,
                         shell, program, way.way});
      }
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, WayOutTest, ::testing::ValuesIn(WayCases()),
                         [](const auto& info) { return info.param.label; });

// A job started in the background waits for the terminal; any of the signals a user sends it
// then ends it, and the terminal is as it was.
struct KillCase {
  std::string label;
  std::string shell;
  std::string command;  // what the user types
  int signal_number;
};
void PrintTo(const KillCase& c, std::ostream* os) {
  *os << c.label;
}

class BackgroundKillTest : public ::testing::TestWithParam<KillCase> {};

TEST_P(BackgroundKillTest, EndsTheJobWaitingForTheTerminal) {
  const KillCase& c = GetParam();
  Shell shell(c.shell);
  shell.Run(ProgramPath(Program::Lite) + " &");
  usleep(500 * 1000);
  shell.Run("");
  // On the same line, so that the shell still knows the job when it waits for it.
  shell.Run(c.command + "; wait %1; echo $? > status");
  EXPECT_TEXT(shell.File("status"), std::to_string(128 + c.signal_number) + "\n");
  shell.ExpectModeAsFound();
}

INSTANTIATE_TEST_SUITE_P(Table, BackgroundKillTest,
                         ::testing::Values(KillCase{"BashTerm", "bash", "kill %1", SIGTERM},
                                           KillCase{"BashInt", "bash", "kill -INT %1", SIGINT},
                                           KillCase{"BashHangUp", "bash", "kill -HUP %1", SIGHUP},
                                           KillCase{"DashTerm", "dash", "kill %1", SIGTERM},
                                           KillCase{"DashInt", "dash", "kill -INT %1", SIGINT},
                                           KillCase{"DashHangUp", "dash", "kill -HUP %1", SIGHUP}),
                         [](const auto& info) { return info.param.label; });

// Started in the background and brought to the foreground with fg: the mode the program saves
// is the shell's, read in the foreground, so what is typed is echoed and edited, and the
// terminal is as it was afterwards.
TEST(ShellTest, StartedInTheBackgroundThenForeground) {
  for (const std::string name : {"bash", "dash"}) {
    Shell shell(name);
    shell.Run(ProgramPath(Program::Full) + " &");
    usleep(500 * 1000);
    shell.Run("");
    shell.Type("fg\n");
    shell.Await(ShownOn(false, expect::kLoginPrompt));
    shell.Type(u8"王\x7f李\n");
    const std::string greeting = UntilKey(false, expect::Greeting("\xc0\xee"));
    EXPECT_TEXT(LastScreen(shell.terminal().Until(greeting)), greeting);
    shell.Type("x");
    shell.Await(Menu(Program::Full, "\xc0\xee"));
    Leave(shell);
    shell.ExpectModeAsFound();
  }
}

// Stopped mid-line and continued in the background with bg, the program draws nothing there
// (the shell's prompt is the shell's); brought back with fg, it draws its row once: the line as
// typed, which then reaches the menu.
TEST(ShellTest, ContinuedInTheBackgroundThenForeground) {
  for (const std::string name : {"bash", "dash"}) {
    Shell shell(name);
    shell.Type(ProgramPath(Program::Lite) + "\n");
    ToTheMenu(shell, Program::Lite);
    shell.Type("2");
    shell.Await("2");
    shell.Type("\x1a");
    shell.Await(kPrompt);
    shell.Run("bg");
    EXPECT_TEXT(shell.terminal().During(300), "") << name << " drew in the background";
    shell.Type("fg\n");
    shell.Await(DrawnAgain("2"));
    EXPECT_TEXT(shell.terminal().During(300), "") << name << ": drawn more than once";
    shell.Type("\n");
    shell.Await(kPauseLine);
    shell.Type("x");
    shell.Await(Menu(Program::Lite));
    Leave(shell);
    shell.ExpectModeAsFound();
  }
}

// Two runs on one terminal, the second started while the first has it: the second waits in
// the background and never takes the first one's mode for the shell's.
TEST(ShellTest, SecondRunWhileTheFirstHasTheTerminal) {
  for (const std::string name : {"bash", "dash"}) {
    Shell shell(name);
    const std::string lite = ProgramPath(Program::Lite);
    shell.Type("(sleep 1; exec " + lite + ") & " + lite + "\n");
    shell.Await(Menu(Program::Lite));
    usleep(1500 * 1000);
    Leave(shell);
    shell.Run("");
    shell.Type("fg\n");
    shell.Await(Menu(Program::Lite));
    Leave(shell);
    shell.ExpectModeAsFound();
  }
}

// Keys typed on after the key that ends the farewell's pause, in the same burst, stay in the
// terminal: the shell reads them as its next command line, here " echo hi" after the space that
// ends the pause.
TEST(ShellTest, KeysTypedOnAfterThePausesKeyReachTheShell) {
  for (const std::string name : {"bash", "dash"}) {
    Shell shell(name);
    shell.Type(ProgramPath(Program::Lite) + "\n");
    ToTheMenu(shell, Program::Lite);
    shell.Type("0\n");
    shell.Await(UntilKey(false, expect::Farewell()));
    shell.Type(" echo hi\n");
    // Typed while the program had echo off, the line is not shown again.
    const std::string shown = "\r\n" + kPastesOff + kPrompt + "hi\r\n" + kPrompt;
    EXPECT_TEXT(shell.terminal().Until("hi\r\n" + kPrompt, 3000), shown) << name;
    shell.ExpectModeAsFound();
  }
}

}  // namespace
