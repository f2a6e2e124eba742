/*
 * Starts a program with posix_spawn and listens to it over a pipe whose write end the child
 * inherits. The child learns the descriptor's number from an environment variable and writes its
 * report there, which the parent either times or reads as a line. wait() reaps the child and
 * forgets its pid; the destructor kills and reaps one that was not waited for. Memory figures come
 * from the child's entry under /proc, so they must be read before wait().
 */
#include "BenchProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

// POSIX leaves the declaration of this variable to the program.
extern char** environ;

namespace ossel {

namespace {

// The environment for the child: this one, with the report variable added. When a
// display is there the child draws a real window on it, whatever platform this
// (offscreen) program uses.
std::vector<std::string> childEnvironment(const std::string& reportVariable, int writeEnd) {
  std::vector<std::string> variables;
  const bool hasDisplay = std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string variable(*entry);
    if (hasDisplay && variable.rfind("QT_QPA_PLATFORM=", 0) == 0) continue;
    // An inherited value is dropped, so the name does not occur twice with a stale descriptor
    // number.
    if (variable.rfind(reportVariable + "=", 0) == 0) continue;
    variables.push_back(variable);
  }
  variables.push_back(reportVariable + "=" + std::to_string(writeEnd));
  return variables;
}

// The pointers lead into the strings of `texts`, which must outlive them unchanged. The closing
// null marks the end of the list for posix_spawn.
std::vector<char*> pointersTo(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (auto& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

BenchProcess::BenchProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                           const std::string& reportVariable) {
  int ends[2];
  // Without a pipe no child is started: _pid stays -1, and the waiting methods return at once.
  if (::pipe(ends) != 0) return;
  // The read end is closed on exec, so the child gets just the write end.
  _readEnd = ends[0];
  ::fcntl(_readEnd, F_SETFD, FD_CLOEXEC);
  std::vector<std::string> argv{program.string()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<std::string> environment = childEnvironment(reportVariable, ends[1]);
  auto argvPointers = pointersTo(argv);
  auto environmentPointers = pointersTo(environment);
  // Taken before the spawn, so the measured time includes creating the process and its exec.
  _started = std::chrono::steady_clock::now();
  pid_t pid = -1;
  // The parent's write end is closed afterwards whatever the result. If it stayed open, a child
  // that ended silently would never show as end of file, and a read would wait for its full
  // timeout.
  if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argvPointers.data(), environmentPointers.data()) == 0) {
    _pid = pid;
  }
  ::close(ends[1]);
}

BenchProcess::~BenchProcess() {
  if (_pid > 0) {
    ::kill(_pid, SIGKILL);
    ::waitpid(_pid, nullptr, 0);
  }
  if (_readEnd >= 0) ::close(_readEnd);
}

std::optional<double> BenchProcess::waitForReport(std::chrono::seconds timeout) {
  if (_pid <= 0) return std::nullopt;
  pollfd waiting{_readEnd, POLLIN, 0};
  // poll also returns 1 when the child closes the pipe; the read below then gets 0 bytes and tells
  // the two apart.
  const int ready = ::poll(&waiting, 1, static_cast<int>(std::chrono::milliseconds(timeout).count()));
  const auto reported = std::chrono::steady_clock::now();
  if (ready != 1) return std::nullopt;
  // One byte is taken from the pipe, so a later readReportLine() would start at the second
  // character.
  char byte = 0;
  if (::read(_readEnd, &byte, 1) != 1) return std::nullopt;  // the child ended without a word
  return std::chrono::duration<double>(reported - _started).count();
}

std::optional<std::string> BenchProcess::readReportLine(std::chrono::seconds timeout) {
  if (_pid <= 0) return std::nullopt;
  // One deadline covers the whole line, so a child that writes slowly cannot stretch the timeout
  // byte by byte.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::string line;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd waiting{_readEnd, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&waiting, 1, static_cast<int>(left.count())) != 1) return std::nullopt;
    // Reading single bytes leaves what follows the line end in the pipe for the next call. A line
    // cut off by the child's end is dropped.
    char byte = 0;
    if (::read(_readEnd, &byte, 1) != 1) return std::nullopt;
    if (byte == '\n') return line;
    line.push_back(byte);
  }
}

namespace {

double statusMegabytes(int pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    // The kernel gives kilobytes: 204800 becomes 200 megabytes.
    if (line.rfind(field, 0) == 0) return std::stod(line.substr(field.size())) / 1024.0;
  }
  return 0;
}

}  // namespace

double BenchProcess::residentMegabytes() const { return statusMegabytes(_pid, "VmRSS:"); }

double BenchProcess::peakResidentMegabytes() const { return statusMegabytes(_pid, "VmHWM:"); }

int BenchProcess::wait(std::chrono::seconds timeout) {
  if (_pid <= 0) return -1;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  // With WNOHANG a result of 0 means the child is still running, so it is asked again every 5 ms
  // until the deadline.
  while (::waitpid(_pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(_pid, SIGKILL);
      ::waitpid(_pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // The system may reuse a reaped pid; clearing it keeps the destructor from killing a stranger. A
  // second wait() gives -1.
  _pid = -1;
  // A child ended by a signal, including the kill after the timeout, gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The link names the running binary whatever argv[0] or the working directory is.
std::filesystem::path BenchProcess::self() { return std::filesystem::read_symlink("/proc/self/exe"); }

}  // namespace ossel
