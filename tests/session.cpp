#include "session.h"

#include <fcntl.h>
#include <sys/resource.h>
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
  std::string full, lite, points, host, runner;
  bool crlf = false;
};
Config config;

const std::string& Given(const std::string& path, const char* flag) {
  if (path.empty()) throw std::runtime_error(std::string(flag) + " must name the program");
  return path;
}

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
  switch (program) {
    case Program::Full:
      return Given(config.full, "--full");
    case Program::Lite:
      return Given(config.lite, "--lite");
    case Program::Points:
      return Given(config.points, "--points");
  }
  throw std::logic_error("no such program");
}

const std::string& ConsoleHostPath() {
  return Given(config.host, "--host");
}

const std::string& RunnerPath() {
  return config.runner;
}

Outcome RunProgram(Program program, const std::string& input, const RunOptions& options) {
  std::vector<std::string> argv;
  if (!config.runner.empty()) argv.push_back(config.runner);
  argv.push_back(ProgramPath(program));
  argv.insert(argv.end(), options.args.begin(), options.args.end());

  const std::string in_path = options.input_path.empty() ? TempPath() : options.input_path;
  const std::string out_path = options.output_path.empty() ? TempPath() : options.output_path;
  const std::string errors_path = TempPath();
  if (options.input_path.empty()) std::ofstream(in_path, std::ios::binary) << input;
  pid_t pid = fork();
  if (pid == 0) {
    const int in = open(in_path.c_str(), O_RDONLY);
    const int out = open(out_path.c_str(), O_WRONLY | O_TRUNC);
    const int errors = open(errors_path.c_str(), O_WRONLY | O_TRUNC);
    if (in < 0 || out < 0 || errors < 0) _exit(125);
    dup2(in, 0);
    dup2(out, 1);
    dup2(errors, 2);
    if (options.address_space_kb != 0) {
      const rlimit limit{options.address_space_kb * 1024, options.address_space_kb * 1024};
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(125);
    }
    std::vector<char*> pointers;
    for (std::string& arg : argv)
      pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    execv(pointers[0], pointers.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  Outcome outcome{options.output_path.empty() ? ReadFile(out_path) : "",
                  WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
                  ReadFile(errors_path)};
  if (options.input_path.empty()) std::remove(in_path.c_str());
  if (options.output_path.empty()) std::remove(out_path.c_str());
  std::remove(errors_path.c_str());
  return outcome;
}

std::string WithCrLf(const std::string& text) {
  std::string crlf;
  for (char c : text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  return crlf;
}

Outcome Expect(const std::string& text, int status, const std::string& errors) {
  if (!config.crlf) return Outcome{text, status, errors};
  return Outcome{WithCrLf(text), status, WithCrLf(errors)};
}

void PrintTo(const Outcome& outcome, std::ostream* os) {
  *os << "status " << outcome.status << ", output " << ::testing::PrintToString(outcome.output)
      << ", errors " << ::testing::PrintToString(outcome.errors);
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
    } else if (arg.rfind("--points=", 0) == 0) {
      config.points = value("--points=");
    } else if (arg.rfind("--host=", 0) == 0) {
      config.host = value("--host=");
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
