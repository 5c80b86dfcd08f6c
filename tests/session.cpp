#include "session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

struct Config {
  std::string full, lite, points, host, runner, slow_shell_mode, stack_overflow;
  bool crlf = false;
};
Config config;

// A missing flag matters only once a test asks for that program, so a run of other tests can leave
// it out.
const std::string& Given(const std::string& path, const char* flag) {
  if (path.empty()) throw std::runtime_error(std::string(flag) + " must name the program");
  return path;
}

std::string TempPath() {
  // mkstemp replaces the six X in place and creates the file. It has to exist already, because the
  // child opens its files without O_CREAT; the caller removes it.
  std::string path = ::testing::TempDir() + "linden_session_XXXXXX";
  int fd = mkstemp(path.data());
  if (fd < 0) throw std::runtime_error("mkstemp failed");
  close(fd);
  return path;
}

}  // namespace

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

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

// May be empty, which means that programs are started directly.
const std::string& RunnerPath() {
  return config.runner;
}

const std::string& SlowShellModePath() {
  return Given(config.slow_shell_mode, "--slow-shell-mode");
}

const std::string& StackOverflowPath() {
  return config.stack_overflow;
}

namespace {

// Feeds `input` into `to_program` and reads `from_program` (either may be -1: none) until the
// output ends and the input is written, then waits for the program to end; when the input is
// kept open, for ten seconds at most. A slow side moves a few bytes at a time with a pause
// between.
int Exchange(pid_t pid, int to_program, const std::string& input, bool slow_input,
             bool keep_input_open, int from_program, bool slow_output, std::string& output) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::size_t fed = 0;
  int status = 0;
  for (;;) {
    // Closing this end is what gives the program its end of input, so it waits until every byte is
    // written.
    if (to_program >= 0 && fed == input.size() && !keep_input_open) {
      close(to_program);
      to_program = -1;
    }
    if (from_program < 0 && (to_program < 0 || fed == input.size())) {
      // With the input closed a plain wait is enough. A program whose input stays open may be
      // waiting for more, so it is only polled, and killed once the deadline has passed.
      if (!keep_input_open) {
        waitpid(pid, &status, 0);
        break;
      }
      if (waitpid(pid, &status, WNOHANG) == pid) break;
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        close(to_program);
        return kStillRunning;
      }
    }
    // poll skips negative descriptors, so a finished side is no longer watched. When both are
    // finished, the call is just a pause of 10 ms between checks on the child.
    pollfd fds[2] = {{from_program, POLLIN, 0}, {fed < input.size() ? to_program : -1, POLLOUT, 0}};
    if (poll(fds, 2, 10) <= 0) continue;
    // Any event counts, not only POLLIN: a closed pipe may report a hangup alone, and the read
    // then returns 0 and ends this side.
    if (fds[0].revents != 0) {
      char buffer[4096];
      const ssize_t n = read(from_program, buffer, slow_output ? 512 : sizeof buffer);
      if (n > 0) {
        output.append(buffer, static_cast<std::size_t>(n));
      } else {
        close(from_program);
        from_program = -1;
      }
      if (slow_output) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (fds[1].revents != 0) {
      // One piece a turn, so the output is drained in between. Pieces of 7 bytes also cut lines
      // and characters at odd places, which the program's reads must put together again.
      const std::size_t piece = std::min<std::size_t>(input.size() - fed, slow_input ? 7 : 4096);
      const ssize_t n = write(to_program, input.data() + fed, piece);
      if (n < 0) fed = input.size();  // the program has closed its end
      if (n > 0) fed += static_cast<std::size_t>(n);
      if (slow_input) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  if (to_program >= 0) close(to_program);
  // An exit status of 3 gives 3, and a death by SIGKILL, signal 9, gives 137, as a shell reports
  // it.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

Outcome RunProgram(Program program, const std::string& input, const RunOptions& options) {
  std::vector<std::string> argv;
  // With a runner, it becomes the program that is executed, and the tested one its first argument.
  if (!config.runner.empty()) argv.push_back(config.runner);
  argv.push_back(ProgramPath(program));
  argv.insert(argv.end(), options.args.begin(), options.args.end());

  const bool input_piped = options.input != Stream::File;
  const bool output_piped = options.output != Stream::File;
  // Ends that stay -1 tell Exchange that this side is a file and needs no feeding or reading.
  int input_pipe[2] = {-1, -1}, output_pipe[2] = {-1, -1};
  if ((input_piped && pipe(input_pipe) != 0) || (output_piped && pipe(output_pipe) != 0)) {
    throw std::runtime_error("pipe failed");
  }
  const std::string in_path = input_piped                  ? ""
                              : options.input_path.empty() ? TempPath()
                                                           : options.input_path;
  const std::string out_path = output_piped                  ? ""
                               : options.output_path.empty() ? TempPath()
                                                             : options.output_path;
  const std::string errors_path = TempPath();
  // Written and closed before the fork, so the child finds the whole input.
  if (!input_piped && options.input_path.empty()) std::ofstream(in_path, std::ios::binary) << input;
  pid_t pid = fork();
  if (pid == 0) {
    const int in = input_piped ? input_pipe[0] : open(in_path.c_str(), O_RDONLY);
    const int out = output_piped ? output_pipe[1] : open(out_path.c_str(), O_WRONLY | O_TRUNC);
    const int errors = open(errors_path.c_str(), O_WRONLY | O_TRUNC);
    // The child leaves through _exit, here and below, so that it does not run the test process's
    // exit handlers or flush its copied buffers a second time.
    if (in < 0 || out < 0 || errors < 0) _exit(125);
    dup2(in, 0);
    dup2(out, 1);
    dup2(errors, 2);
    // The child's own copy of the input's write end would keep it from ever seeing the end of
    // input. The test for fd > 2 spares the standard streams and skips the -1 entries.
    for (int fd : {input_pipe[0], input_pipe[1], output_pipe[0], output_pipe[1]}) {
      if (fd > 2) close(fd);
    }
    // An ignored signal stays ignored across exec, and main ignores this one, so the program gets
    // the default back.
    signal(SIGPIPE, SIG_DFL);
    // Only the program's end of the pipe becomes non-blocking; the parent's end has flags of its
    // own.
    if (options.input == Stream::SlowNonBlockingPipe) fcntl(0, F_SETFL, O_NONBLOCK);
    if (options.output == Stream::SlowNonBlockingPipe) fcntl(1, F_SETFL, O_NONBLOCK);
    if (options.address_space_kb != 0) {
      // The option is in units of 1024 bytes: 65536 gives 67108864. The hard limit is set too, so
      // that the program cannot simply raise the soft one.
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
  if (input_piped) close(input_pipe[0]);
  // While the parent held this write end, its reads would never reach the end of the output.
  if (output_piped) close(output_pipe[1]);
  Outcome outcome;
  outcome.status = Exchange(pid, input_pipe[1], input, options.input == Stream::SlowNonBlockingPipe,
                            options.input == Stream::PipeLeftOpen, output_pipe[0],
                            options.output == Stream::SlowNonBlockingPipe, outcome.output);
  // Output sent to a path the caller chose is not read back, and that file is not removed:
  // `output` stays empty.
  if (!output_piped && options.output_path.empty()) outcome.output = ReadFile(out_path);
  outcome.errors = ReadFile(errors_path);
  if (!input_piped && options.input_path.empty()) std::remove(in_path.c_str());
  if (!output_piped && options.output_path.empty()) std::remove(out_path.c_str());
  std::remove(errors_path.c_str());
  return outcome;
}

std::string WithCrLf(const std::string& text) {
  std::string crlf;
  for (char c : text) {
    // Every line feed gets a CR, even one that already has it, so the text passed in should have
    // bare line feeds.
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

// GoogleTest builds the test's name from the label, so labels must be unique within a suite and
// hold only letters, digits and underscores.
std::string SessionName(const ::testing::TestParamInfo<SessionCase>& info) {
  return info.param.label;
}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // A program that ends before its input is fed must not end the test with it.
  signal(SIGPIPE, SIG_IGN);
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
    } else if (arg.rfind("--slow-shell-mode=", 0) == 0) {
      config.slow_shell_mode = value("--slow-shell-mode=");
    } else if (arg.rfind("--stack-overflow=", 0) == 0) {
      config.stack_overflow = value("--stack-overflow=");
    } else if (arg == "--crlf") {
      config.crlf = true;
    } else {
      std::fprintf(stderr, "unknown argument %s\n", arg.c_str());
      return 2;
    }
  }
  return RUN_ALL_TESTS();
}
