#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_folder.h"

namespace miaohui::test {

// Changes to this process's environment for a child: a value sets the variable, nullopt
// removes it.
using EnvironmentChanges = std::vector<std::pair<std::string, std::optional<std::string>>>;

struct SpawnOptions {
  EnvironmentChanges environment;
  std::string input;                      // written to standard input, which is then closed
  std::filesystem::path output;           // standard output; /dev/null when empty
  std::filesystem::path errors;           // standard error; /dev/null when empty
  std::filesystem::path descriptor_three; // opened for writing as fd 3 when set
};

// Starts argv (a name without a slash is looked up in PATH) with standard input from /dev/null
// and the outputs of options; the pid, which the caller waits for, or -1 when it could not be
// started. options.input is not used: Process and run_command feed a pipe.
pid_t spawn_process(const std::vector<std::string>& argv, const SpawnOptions& options);

// A child process started with posix_spawnp (safe while other threads run). The destructor
// kills it by its PID and reaps it if it is still running.
class Process {
 public:
  Process(const std::vector<std::string>& argv, const SpawnOptions& options);
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  bool running();

  // Waits for the end: the exit status, -1 after a signal, nullopt when still running.
  std::optional<int> wait_for_exit(std::chrono::milliseconds bound);

  // SIGTERM, then SIGKILL when it has not ended within a few seconds.
  void stop();

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

struct CommandResult {
  int status = -1;  // exit status; -1 for a signal, a time-out or a failed start
  std::string output;
};

// Runs a command to its end (30 s at most) and collects its standard output.
CommandResult run_command(const std::vector<std::string>& argv, const EnvironmentChanges& environment = {},
                          const std::string& input = {});

}  // namespace miaohui::test
