/*
 * Starts child processes with posix_spawnp. Each child gets this process's environment with
 * changes applied, and descriptors 0 to 3 are redirected to pipes, files or /dev/null. Process
 * owns one pid: running() polls with WNOHANG and caches the status, so the child is reaped only
 * once, and the destructor kills and reaps a child still alive. run_command instead feeds all
 * input, reads standard output until end of file or 30 seconds, and then waits for the exit.
 */
#include "support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <thread>

extern char** environ;

namespace miaohui::test {

namespace {

using namespace std::chrono_literals;

// Entries without '=' are dropped, a later change to the same name overrides an earlier one, and
// the result is sorted by name.
std::vector<std::string> child_environment(const EnvironmentChanges& changes) {
  std::map<std::string, std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const auto equals = text.find('=');
    if (equals != std::string::npos) variables[text.substr(0, equals)] = text.substr(equals + 1);
  }
  for (const auto& [name, value] : changes) {
    if (value) {
      variables[name] = *value;
    } else {
      variables.erase(name);
    }
  }
  std::vector<std::string> result;
  for (const auto& [name, value] : variables) result.push_back(name + "=" + value);
  return result;
}

// The pointers stay valid only while texts lives unchanged; the trailing null ends argv and envp.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> result;
  for (auto& text : texts) result.push_back(text.data());
  result.push_back(nullptr);
  return result;
}

// Starts argv with stdin from input_fd (or /dev/null) and stdout to output_fd (or the file,
// or /dev/null); the pid, or -1.
pid_t spawn(std::vector<std::string> argv, const SpawnOptions& options, int input_fd, int output_fd) {
  std::vector<std::string> environment = child_environment(options.environment);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const auto file_or_null = [](const std::filesystem::path& path) {
    return path.empty() ? std::string("/dev/null") : path.string();
  };
  const std::string output = file_or_null(options.output), errors = file_or_null(options.errors);
  // Pipe ends come with O_CLOEXEC. dup2 gives the child a copy on 0 without that flag, while the
  // child's copies of the original ends close at exec, so a write end never stays open in the
  // child.
  if (input_fd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, input_fd, 0);
  } else {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  }
  if (output_fd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, output_fd, 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  // Standard error always goes to options.errors or /dev/null, whatever happens to the other
  // descriptors.
  posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const std::string three = options.descriptor_three.string();
  if (!three.empty()) posix_spawn_file_actions_addopen(&actions, 3, three.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

  // The child starts with default signal handling and no blocked signals.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t pid = -1;
  // posix_spawnp returns an error number rather than setting errno; the temporary pointer vectors
  // live until the call ends.
  const int failed = posix_spawnp(&pid, argv[0].c_str(), &actions, &attributes, pointers(argv).data(),
                                  pointers(environment).data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return failed ? -1 : pid;
}

// Writes all of text to fd and closes it; a reader that is gone ends the writing.
void feed(int fd, const std::string& text) {
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = write(fd, text.data() + written, text.size() - written);
    // A failed or zero-length write ends the loop, and the close lets the child see end of file.
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  close(fd);
}

// A child ended by a signal, or stopped, gives -1.
int decode_status(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

}  // namespace

pid_t spawn_process(const std::vector<std::string>& argv, const SpawnOptions& options) {
  return spawn(argv, options, -1, -1);
}

Process::Process(const std::vector<std::string>& argv, const SpawnOptions& options) {
  int input[2] = {-1, -1};
  // A pipe is made only when there is input; if it cannot be made, pid_ stays -1 and started() is
  // false.
  if (!options.input.empty() && pipe2(input, O_CLOEXEC) != 0) return;
  pid_ = spawn(argv, options, input[0], -1);
  if (input[0] >= 0) {
    // Closing the read end here leaves the child as the only reader. feed then blocks the
    // constructor until all input is written or the reader closes.
    close(input[0]);
    feed(input[1], options.input);
  }
}

Process::~Process() {
  if (running()) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

bool Process::running() {
  // A cached status means the child is already reaped, so waitpid must not be called on the pid
  // again.
  if (pid_ <= 0 || status_) return false;
  int status = 0;
  // Zero from WNOHANG means still running; any result other than the pid is treated the same way.
  if (waitpid(pid_, &status, WNOHANG) != pid_) return true;
  status_ = decode_status(status);
  return false;
}

std::optional<int> Process::wait_for_exit(std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (running()) {
    // The deadline is checked only after running(), so a child ending at the deadline still
    // reports its status.
    if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(10ms);
  }
  return status_;
}

void Process::stop() {
  if (!running()) return;
  kill(pid_, SIGTERM);
  // Even after the second wait the status may still be nullopt.
  if (!wait_for_exit(5000ms)) {
    kill(pid_, SIGKILL);
    wait_for_exit(5000ms);
  }
}

CommandResult run_command(const std::vector<std::string>& argv, const EnvironmentChanges& environment,
                          const std::string& input) {
  CommandResult result;
  int output[2], in[2];
  // On any setup failure, result keeps status -1 and empty output.
  if (pipe2(output, O_CLOEXEC) != 0) return result;
  if (pipe2(in, O_CLOEXEC) != 0) {
    close(output[0]);
    close(output[1]);
    return result;
  }
  SpawnOptions options;
  options.environment = environment;
  const pid_t pid = spawn(argv, options, in[0], output[1]);
  // The parent's copies of the child's ends are closed, so the read below sees end of file once
  // the child closes its standard output.
  close(in[0]);
  close(output[1]);
  feed(in[1], input);
  if (pid < 0) {
    close(output[0]);
    return result;
  }

  const auto deadline = std::chrono::steady_clock::now() + 30s;
  char buffer[65536];
  bool timed_out = false;
  for (;;) {
    if (std::chrono::steady_clock::now() > deadline) {
      timed_out = true;
      break;
    }
    pollfd ready{output[0], POLLIN, 0};
    // The 100 ms poll timeout lets the deadline be checked while the child writes nothing; a
    // timeout or an error just retries.
    if (poll(&ready, 1, 100) <= 0) continue;
    const ssize_t n = read(output[0], buffer, sizeof buffer);
    if (n <= 0) break;
    result.output.append(buffer, static_cast<std::size_t>(n));
  }
  close(output[0]);
  // The killed child is reaped by the waitpid below. Without a time-out, that waitpid waits
  // without a bound for an exit after end of file.
  if (timed_out) kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  result.status = timed_out ? -1 : decode_status(status);
  return result;
}

}  // namespace miaohui::test
