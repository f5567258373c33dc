// Helpers of the map download tests: a stand-in Overpass server on the
// loopback address, scratch directories, environment and standard error
// capture.
#pragma once

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

// The process environment, passed to posix_spawn so the server sees the same variables as the
// test, including any a ScopedEnv has set.
extern char** environ;

namespace download_test {

namespace fs = std::filesystem;

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
inline std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const fs::path& path, const std::string& text) {
  // Replaces any earlier content; the temporary stream is flushed and closed at the end of the
  // statement.
  std::ofstream(path, std::ios::binary) << text;
}

// The names in a directory, sorted.
inline std::set<std::string> listDirectory(const fs::path& directory) {
  std::set<std::string> names;
  // Throws std::filesystem::error when the directory does not exist.
  for (const auto& entry : fs::directory_iterator(directory)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// Percent-decoding as a form reader does it ('+' is kept: the program
// never sends one unescaped).
inline std::string percentDecode(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // Only '%' followed by two hex digits is decoded, so "a%2Cb" becomes "a,b" while "%zz" or a
    // '%' near the end is copied unchanged.
    if (text[i] == '%' && i + 2 < text.size() &&
        std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The map query written out once more by hand, with B standing for the box.
inline std::string expectedQuery(const std::string& box) {
  // The only capital B in this text is the placeholder, so every B is replaced: with box "1,2,3,4"
  // the start reads "(way[highway](1,2,3,4);".
  const std::string query =
      "[out:xml][timeout:60];(way[highway](B);way[railway](B);way[waterway](B);"
      "way[natural~\"^(water|bay|wood)$\"](B);"
      "way[landuse~\"^(reservoir|basin|forest|orchard|vineyard|grass|meadow|residential|"
      "industrial|commercial|retail|construction)$\"](B);"
      "way[leisure~\"^(park|garden|recreation_ground)$\"](B);"
      "rel[natural~\"^(water|bay|wood)$\"](B);"
      "rel[landuse~\"^(reservoir|basin|forest|orchard|vineyard|grass|meadow|residential|"
      "industrial|commercial|retail|construction)$\"](B);"
      "rel[leisure~\"^(park|garden|recreation_ground)$\"](B););(._;>;);out body;";
  std::string out;
  for (char c : query) {
    if (c == 'B') {
      out += box;
    } else {
      out += c;
    }
  }
  return out;
}

// A fresh directory below the test temporary directory, removed with all
// its contents at the end of the test.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = ::testing::TempDir() + "trelvano-download-XXXXXX";
    // mkdtemp replaces the XXXXXX in the buffer, so pattern then holds the created name.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    mPath = pattern;
  }
  ~ScratchDir() {
    std::error_code ignored;
    // Owner rights are restored before each directory is entered, so remove_all can also delete
    // what a test made unreadable or read-only; errors are ignored so the destructor never throws.
    fs::permissions(mPath, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (const auto& entry : fs::recursive_directory_iterator(mPath, ignored)) {
      if (entry.is_directory(ignored)) {
        // The iterator descends into a directory only on the step after visiting it, so the rights
        // added here are in place before its entries are read.
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
      }
    }
    fs::remove_all(mPath, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const fs::path& path() const { return mPath; }
  fs::path operator/(const std::string& name) const { return mPath / name; }

 private:
  fs::path mPath;
};

// Sets (or, with no value, removes) an environment variable for the scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : mName(name) {
    // An empty but set variable is recorded too, and restored as empty rather than removed.
    if (const char* previous = std::getenv(name)) mPrevious = previous;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (mPrevious) {
      setenv(mName.c_str(), mPrevious->c_str(), 1);
    } else {
      unsetenv(mName.c_str());
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string mName;
  std::optional<std::string> mPrevious;
};

// Everything written to standard error (both stdio and iostreams) while it
// lives.
class StderrCapture {
 public:
  StderrCapture() {
    // Flushing both buffers first keeps output written before the capture from landing in the
    // file.
    std::cerr.flush();
    std::fflush(stderr);
    std::string pattern = ::testing::TempDir() + "trelvano-stderr-XXXXXX";
    mFile = mkstemp(pattern.data());
    if (mFile < 0) throw std::runtime_error("mkstemp failed");
    mPath = pattern;
    // The original standard error is kept open here so restore() can point descriptor 2 back at
    // it.
    mSaved = dup(STDERR_FILENO);
    // From here descriptor 2, and so both stdio and std::cerr, writes into the temporary file.
    dup2(mFile, STDERR_FILENO);
  }
  ~StderrCapture() {
    // The redirection is undone before the file is closed, so nothing writes to a closed
    // descriptor.
    restore();
    close(mFile);
    unlink(mPath.c_str());
  }
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;

  std::string text() {
    // Pending buffered output is flushed first; the file is then read by path, independent of the
    // descriptor's offset.
    std::cerr.flush();
    std::fflush(stderr);
    return readFile(mPath);
  }

 private:
  void restore() {
    // mSaved of -1 marks a restore already done, so a second call does nothing.
    if (mSaved < 0) return;
    std::cerr.flush();
    std::fflush(stderr);
    dup2(mSaved, STDERR_FILENO);
    close(mSaved);
    mSaved = -1;
  }

  int mFile = -1;
  int mSaved = -1;
  std::string mPath;
};

// A TCP port on 127.0.0.1 on which nothing listens (bound once, then
// released).
inline int unusedLoopbackPort() {
  const int socketFd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a free port, which getsockname then reads back.
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(socketFd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    close(socketFd);
    throw std::runtime_error("no free loopback port");
  }
  // Closing releases the port, so connections to it are refused unless something else takes it
  // meanwhile.
  close(socketFd);
  return ntohs(address.sin_port);
}

// One request as the server received it.
struct RecordedRequest {
  std::string method;
  std::string path;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;

  // Keys are stored in lower case, so the name must be given in lower case; an absent header gives
  // an empty string.
  std::string header(const std::string& name) const {
    const auto found = headers.find(name);
    return found == headers.end() ? std::string() : found->second;
  }
};

// The stand-in Overpass interpreter (overpass_server.py), run with the
// system python3 on 127.0.0.1 for the lifetime of the object.
class OverpassTestServer {
 public:
  explicit OverpassTestServer(const std::string& scenario, size_t size = 0) {
    int output[2];
    // output[1] becomes the server's standard output; the first line it writes is the port it
    // listens on.
    if (pipe(output) != 0) throw std::runtime_error("pipe failed");
    const std::string script = std::string(TRELVANO_TEST_SCRIPTS) + "/overpass_server.py";
    const std::string logDir = mLogDir.path().string();
    const std::string sizeText = std::to_string(size);
    // posix_spawn wants non-const strings; the std::string values above outlive the spawn.
    std::vector<char*> argv = {const_cast<char*>("/usr/bin/python3"),
                               const_cast<char*>(script.c_str()),
                               const_cast<char*>(scenario.c_str()),
                               const_cast<char*>(logDir.c_str()),
                               const_cast<char*>(sizeText.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    // The child closes both pipe ends after the dup2, keeping only its stdout copy of the write
    // end.
    posix_spawn_file_actions_addclose(&actions, output[0]);
    posix_spawn_file_actions_addclose(&actions, output[1]);
    const int spawned = posix_spawn(&mPid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's write end closed, readPort sees end of file if the server exits without
    // printing a port.
    close(output[1]);
    if (spawned != 0) {
      close(output[0]);
      // The constructor throws, so the destructor never runs; mLogDir is still destroyed and
      // removes the log directory.
      mPid = -1;
      throw std::runtime_error("could not start the test server");
    }
    mPort = readPort(output[0]);
    close(output[0]);
    // atoi gives 0 for text without digits, which counts as a failure here, as does -1 from a
    // timeout or end of file.
    if (mPort <= 0) {
      stop();
      throw std::runtime_error("the test server did not report its port");
    }
  }
  ~OverpassTestServer() { stop(); }
  OverpassTestServer(const OverpassTestServer&) = delete;
  OverpassTestServer& operator=(const OverpassTestServer&) = delete;

  int port() const { return mPort; }
  std::string url(const std::string& path = "/api/interpreter") const {
    return "http://127.0.0.1:" + std::to_string(mPort) + path;
  }

  std::vector<RecordedRequest> requests() const {
    std::vector<RecordedRequest> all;
    // Requests are logged as request-1, request-2 and so on; reading stops at the first number
    // without a .head file.
    for (int n = 1;; ++n) {
      const fs::path base = mLogDir.path() / ("request-" + std::to_string(n));
      if (!fs::exists(base.string() + ".head")) break;
      RecordedRequest request;
      std::istringstream head(readFile(base.string() + ".head"));
      std::string line;
      std::getline(head, line);
      std::istringstream requestLine(line);
      // The first line of the head is the request line, e.g. "POST /api/interpreter HTTP/1.1".
      requestLine >> request.method >> request.path;
      while (std::getline(head, line)) {
        const size_t colon = line.find(": ");
        // Lines without ": " are skipped; a repeated header name keeps its last value.
        if (colon == std::string::npos) continue;
        std::string name = line.substr(0, colon);
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        request.headers[name] = line.substr(colon + 2);
      }
      request.body = readFile(base.string() + ".body");
      all.push_back(std::move(request));
    }
    return all;
  }

 private:
  static int readPort(int fd) {
    std::string line;
    while (line.find('\n') == std::string::npos) {
      pollfd waiting{fd, POLLIN, 0};
      // Each wait for more output is capped at 20 seconds; a timeout, error or end of file gives
      // -1.
      if (poll(&waiting, 1, 20000) <= 0) return -1;
      char buffer[64];
      const ssize_t got = read(fd, buffer, sizeof buffer);
      if (got <= 0) return -1;
      line.append(buffer, static_cast<size_t>(got));
    }
    // Only the text up to the first newline counts, and bytes after it are ignored.
    return std::atoi(line.c_str());
  }

  void stop() {
    // mPid is -1 before a successful spawn and after a stop, so stop() runs at most once per
    // server.
    if (mPid <= 0) return;
    kill(mPid, SIGTERM);
    int status = 0;
    // Waiting reaps the server so it is gone before mLogDir, destroyed after the destructor body,
    // is removed.
    waitpid(mPid, &status, 0);
    mPid = -1;
  }

  // Declared first so it exists before the constructor body passes its path to the server.
  ScratchDir mLogDir;
  pid_t mPid = -1;
  int mPort = -1;
};

}  // namespace download_test
