#include "session.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace {

struct Config {
  std::string full, lite, runner;
  bool crlf = false;
};
Config config;

std::string TempPath() {
  std::string path = ::testing::TempDir() + "linden_session_XXXXXX";
  int fd = mkstemp(path.data());
  if (fd < 0) throw std::runtime_error("mkstemp failed");
  close(fd);
  return path;
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

}  // namespace

const std::string& ProgramPath(Program program) {
  const std::string& path = program == Program::Full ? config.full : config.lite;
  if (path.empty()) throw std::runtime_error("--full and --lite must name the programs");
  return path;
}

Outcome RunProgram(Program program, const std::string& input) {
  const std::string& path = ProgramPath(program);
  std::vector<std::string> args;
  if (!config.runner.empty()) args.push_back(config.runner);
  args.push_back(path);

  const std::string in_path = TempPath(), out_path = TempPath();
  std::ofstream(in_path, std::ios::binary) << input;
  pid_t pid = fork();
  if (pid == 0) {
    int in = open(in_path.c_str(), O_RDONLY);
    int out = open(out_path.c_str(), O_WRONLY | O_TRUNC);
    int null = open("/dev/null", O_WRONLY);
    dup2(in, 0);
    dup2(out, 1);
    dup2(null, 2);
    std::vector<char*> argv;
    for (std::string& arg : args)
      argv.push_back(arg.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  Outcome outcome{ReadFile(out_path),
                  WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)};
  std::remove(in_path.c_str());
  std::remove(out_path.c_str());
  return outcome;
}

Outcome Expect(const std::string& text, int status) {
  if (!config.crlf) return Outcome{text, status};
  std::string crlf;
  for (char c : text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  return Outcome{crlf, status};
}

void PrintTo(const Outcome& outcome, std::ostream* os) {
  *os << "status " << outcome.status << ", output " << ::testing::PrintToString(outcome.output);
}

void PrintTo(const SessionCase& c, std::ostream* os) {
  *os << c.label;
}

std::string SessionName(const ::testing::TestParamInfo<SessionCase>& info) {
  return info.param.label;
}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](const std::string& flag) { return arg.substr(flag.size()); };
    if (arg.rfind("--full=", 0) == 0) {
      config.full = value("--full=");
    } else if (arg.rfind("--lite=", 0) == 0) {
      config.lite = value("--lite=");
    } else if (arg.rfind("--runner=", 0) == 0) {
      config.runner = value("--runner=");
    } else if (arg == "--crlf") {
      config.crlf = true;
    } else {
      std::fprintf(stderr, "unknown argument %s\n", arg.c_str());
      return 2;
    }
  }
  return RUN_ALL_TESTS();
}
