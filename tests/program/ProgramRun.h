// Runs trelvano.bin as a child process with its own arguments, environment
// and working directory; standard output and error go to files that the
// test reads afterwards.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace programtest {

inline std::string readWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct RunResult {
  int exitCode = -1;     // -1: killed after the time limit
  bool timedOut = false;
  std::string out, err;  // standard output and error
};

struct RunOptions {
  std::vector<std::string> arguments;
  std::map<std::string, std::string> environment;  // set on top of the test's own
  std::vector<std::string> unset;                   // removed from it
  std::string directory;                            // working directory; empty: the test's
  std::string executable;                           // empty: the built program
  int timeoutSeconds = 120;
  int terminateAfterMs = -1;  // send SIGTERM after this long (a running window)
};

inline RunResult runProgram(const RunOptions& options) {
  const std::string executable = options.executable.empty() ? TRELVANO_BINARY : options.executable;
  char outPattern[] = "/tmp/trelvano-out-XXXXXX";
  char errPattern[] = "/tmp/trelvano-err-XXXXXX";
  const int outFd = mkstemp(outPattern);
  const int errFd = mkstemp(errPattern);
  if (outFd < 0 || errFd < 0) throw std::runtime_error("mkstemp failed");
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    dup2(outFd, STDOUT_FILENO);
    dup2(errFd, STDERR_FILENO);
    const int devNull = open("/dev/null", O_RDONLY);
    if (devNull >= 0) dup2(devNull, STDIN_FILENO);
    for (const std::string& name : options.unset) unsetenv(name.c_str());
    for (const auto& [name, value] : options.environment) setenv(name.c_str(), value.c_str(), 1);
    if (!options.directory.empty() && chdir(options.directory.c_str()) != 0) _exit(126);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(executable.c_str()));
    for (const std::string& argument : options.arguments) {
      argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    execv(executable.c_str(), argv.data());
    _exit(127);
  }
  RunResult result;
  const auto start = std::chrono::steady_clock::now();
  bool terminated = false;
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - start)
                             .count();
    if (!terminated && options.terminateAfterMs >= 0 && elapsed >= options.terminateAfterMs) {
      kill(pid, SIGTERM);
      terminated = true;
    }
    if (elapsed >= options.timeoutSeconds * 1000L) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      result.timedOut = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (!result.timedOut && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  close(outFd);
  close(errFd);
  result.out = readWhole(outPattern);
  result.err = readWhole(errPattern);
  unlink(outPattern);
  unlink(errPattern);
  return result;
}

}  // namespace programtest
