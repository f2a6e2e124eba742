#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ossel {

// A program started as a process of its own, for the benchmarks that time a whole
// start-up from exec. The child gets a pipe whose write end it names in the
// environment variable `reportVariable`; waitForReport() returns once the child has
// written a line there. A child left running is killed when this goes.
class BenchProcess {
 public:
  BenchProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
               const std::string& reportVariable);
  ~BenchProcess();
  BenchProcess(const BenchProcess&) = delete;
  BenchProcess& operator=(const BenchProcess&) = delete;

  [[nodiscard]] bool started() const { return _pid > 0; }
  // The seconds from the start of the process to its first report line; nothing when
  // the child ended or stayed silent for `timeout`.
  std::optional<double> waitForReport(std::chrono::seconds timeout = std::chrono::seconds(30));
  // The child's first report line, without its line end; nothing when the child
  // ended or stayed silent for `timeout`.
  std::optional<std::string> readReportLine(std::chrono::seconds timeout = std::chrono::seconds(60));
  // The child's resident memory in megabytes now, 0 when it cannot be read.
  [[nodiscard]] double residentMegabytes() const;
  // The most resident memory the child has had so far, in megabytes (0 unknown).
  [[nodiscard]] double peakResidentMegabytes() const;
  // Waits for the child to end (killing it after `timeout`) and gives its exit code.
  int wait(std::chrono::seconds timeout = std::chrono::seconds(10));

  // A benchmark program's own path, for a child that runs a part of it.
  static std::filesystem::path self();

 private:
  int _pid = -1;
  int _readEnd = -1;
  std::chrono::steady_clock::time_point _started;
};

}  // namespace ossel
