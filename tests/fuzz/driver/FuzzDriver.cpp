// A small stand-alone fuzzing driver for the targets of tests/fuzz where clang's
// libFuzzer is not at hand. It takes the same command line as libFuzzer for what it
// does: seed files and folders, -runs, -max_total_time, -seed, -max_len, -timeout,
// -rss_limit_mb, -artifact_prefix and -dict (a dictionary in libFuzzer's format). It
// mutates the seeds at random (no coverage feedback), hands each input to
// LLVMFuzzerTestOneInput, and on a crash, a hang or memory past the limit writes the
// input to <artifact_prefix>crash-|timeout-|oom-<hash> and exits with 1. Given only
// files, it runs each once (to reproduce an artifact).
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
// Weak, like the next one: if nothing defines the function, its address is null instead of the
// link failing, so both are tested before they are called. The second is non-null only with a
// sanitizer's runtime linked in.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace {

using Input = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

struct Options {
  std::uint64_t runs = 0;          // 0: no count limit
  double maxTotalTime = 0;         // seconds; 0: no time limit
  std::uint64_t seed = 0;          // 0: from the clock
  std::size_t maxLen = 0;          // 0: the largest seed, and at least 64 KiB
  double timeout = 20;             // seconds per input
  std::size_t rssLimitMb = 2048;
  // Put in front of the file name as it stands, so a folder needs its trailing slash: "out/" gives
  // out/crash-..., while "out" gives outcrash-....
  std::string artifactPrefix = "./";
  std::string dictionary;          // a file of tokens to insert
  std::vector<std::string> paths;  // seed files and folders
};

// What the crash handlers need, kept where a signal handler may read it.
struct Current {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  // Atomic because the watchdog thread reads it while the main thread writes it. It also publishes
  // data and size, which are stored before it.
  std::atomic<std::int64_t> startedNs{0};  // 0 while no input runs
  char artifactPrefix[4096] = {};
};
Current current;

// Folds the bytes in one after another, so the same input gets the same artifact name on each run
// and replaces its old file. With size 0 the loop is skipped and data may be null.
std::uint64_t fnv1a(const std::uint8_t* data, std::size_t size) {
  std::uint64_t hash = 1469598103934665603ULL;
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 1099511628211ULL;
  return hash;
}

// Async-signal-safe: no allocation, only write(2) and open(2).
void writeRaw(int fd, const char* text) {
  const std::size_t length = std::strlen(text);
  if (::write(fd, text, length) < 0) return;
}

// Runs in signal handlers, in the sanitizer's callback and on the watchdog thread as well as in
// normal code, so it builds the path in stack buffers and allocates nothing.
void saveArtifact(const char* kind) {
  char path[4200];
  char hex[17];
  const std::uint64_t hash = fnv1a(current.data, current.size);
  // Takes the hash four bits at a time from the top: i = 0 shifts by 60 and i = 15 by 0, so a hash
  // of 0x2a becomes fourteen zeros and then 2a.
  for (int i = 0; i < 16; ++i) hex[i] = "0123456789abcdef"[(hash >> (60 - 4 * i)) & 0xf];
  hex[16] = '\0';
  path[0] = '\0';
  // The 40 bytes held back cover the longest kind, "timeout", a dash, 16 digits and the closing
  // zero: 7 + 1 + 16 + 1 = 25.
  std::strncat(path, current.artifactPrefix, sizeof(path) - 40);
  std::strcat(path, kind);
  std::strcat(path, "-");
  std::strcat(path, hex);
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd >= 0) {
    // An empty input still leaves an empty file, which readSeeds loads as an empty input, so that
    // case can be reproduced too.
    if (current.data != nullptr && current.size > 0 && ::write(fd, current.data, current.size) < 0) {
      writeRaw(2, "==fuzz== could not write the input\n");
    }
    ::close(fd);
  }
  writeRaw(2, "==fuzz== ");
  writeRaw(2, kind);
  writeRaw(2, ": input written to ");
  writeRaw(2, path);
  writeRaw(2, "\n");
}

// Leaves with _exit, since returning from a handler for a fault such as SIGSEGV would run the
// faulting instruction again, and a normal exit would run destructors and flush streams in a
// broken process.
void onDeadlySignal(int signal) {
  writeRaw(2, "==fuzz== deadly signal ");
  char number[4] = {static_cast<char>('0' + signal / 10 % 10), static_cast<char>('0' + signal % 10), '\n', '\0'};
  writeRaw(2, number);
  saveArtifact("crash");
  ::_exit(1);
}

void onSanitizerDeath() { saveArtifact("crash"); }

void installCrashHandlers() {
  // A sanitizer reports crashes itself (a stack overflow too) and then calls back.
  if (__sanitizer_set_death_callback != nullptr) {
    __sanitizer_set_death_callback(onSanitizerDeath);
    // A check of the target that fails (std::abort) is no sanitizer's report, and the
    // sanitizers leave that signal alone: it saves its input here.
    struct sigaction abortAction {};
    abortAction.sa_handler = onDeadlySignal;
    sigemptyset(&abortAction.sa_mask);
    sigaction(SIGABRT, &abortAction, nullptr);
    // The other signals stay with the sanitizer; taking them over here would replace its report
    // with the bare line of onDeadlySignal.
    return;
  }
  // Its own stack, so that a stack overflow can still be reported.
  static std::vector<char> alternateStack(1 << 16);
  // The buffer is static because the kernel keeps using it after this function returns. An
  // alternate stack belongs to the calling thread, here the main thread, which is also the one
  // that runs the inputs.
  stack_t stack{};
  stack.ss_sp = alternateStack.data();
  stack.ss_size = alternateStack.size();
  sigaltstack(&stack, nullptr);
  struct sigaction action {};
  action.sa_handler = onDeadlySignal;
  action.sa_flags = SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) sigaction(signal, &action, nullptr);
}

std::int64_t nowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// Ends the run when one input takes longer than the time-out.
void startWatchdog(double timeoutSeconds) {
  const auto limitNs = static_cast<std::int64_t>(timeoutSeconds * 1e9);
  std::thread([limitNs] {
    while (true) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      const std::int64_t started = current.startedNs.load();
      // 0 means that no input is running, so time spent reading seeds or between inputs does not
      // count. With a poll each 100 ms, a hang is noticed shortly after its limit and not exactly
      // on it.
      if (started != 0 && nowNs() - started > limitNs) {
        writeRaw(2, "==fuzz== an input ran past the time-out\n");
        saveArtifact("timeout");
        ::_exit(1);
      }
    }
  }).detach();
}

// The highest use so far and not the present one, so it never goes down. On Linux ru_maxrss is in
// kilobytes, and 2097152 of them give 2048 MB.
std::size_t peakRssMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<std::size_t>(usage.ru_maxrss) / 1024;
}

// The character after the name has to be '=', so a name that is only the start of a longer option
// does not match. "-seed=7" with the name "-seed" sets value to "7"; on a mismatch value is left
// alone.
bool flag(std::string_view argument, std::string_view name, std::string& value) {
  if (!argument.starts_with(name) || argument.size() <= name.size() || argument[name.size()] != '=') return false;
  value = std::string(argument.substr(name.size() + 1));
  return true;
}

Options parseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    std::string value;
    if (!argument.starts_with("-")) {
      options.paths.emplace_back(argument);
    } else if (flag(argument, "-runs", value)) {
      options.runs = std::stoull(value);
    } else if (flag(argument, "-max_total_time", value)) {
      options.maxTotalTime = std::stod(value);
    } else if (flag(argument, "-seed", value)) {
      options.seed = std::stoull(value);
    } else if (flag(argument, "-max_len", value)) {
      options.maxLen = std::max<std::size_t>(1, std::stoull(value));
    } else if (flag(argument, "-timeout", value)) {
      options.timeout = std::stod(value);
    } else if (flag(argument, "-rss_limit_mb", value)) {
      options.rssLimitMb = std::stoull(value);
    } else if (flag(argument, "-artifact_prefix", value)) {
      options.artifactPrefix = value;
    } else if (flag(argument, "-dict", value)) {
      options.dictionary = value;
    } else {
      std::fprintf(stderr, "==fuzz== ignoring the option %s\n", argv[i]);
    }
  }
  return options;
}

std::vector<Input> readSeeds(const std::vector<std::string>& paths) {
  std::vector<Input> seeds;
  const auto readOne = [&seeds](const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  for (const auto& path : paths) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
      std::vector<std::filesystem::path> files;
      for (const auto& entry : std::filesystem::directory_iterator(path, error)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
      }
      // A folder is listed in no particular order. Mutator picks seeds by index, so without the
      // sort the same -seed could give another run on another machine.
      std::sort(files.begin(), files.end());
      for (const auto& file : files) readOne(file);
    } else if (std::filesystem::is_regular_file(path, error)) {
      readOne(path);
    } else {
      std::fprintf(stderr, "==fuzz== no such seed: %s\n", path.c_str());
    }
  }
  return seeds;
}

// One token of a dictionary line: `name="text"` or `"text"`, with \\, \" and \xHH.
std::optional<Input> dictionaryToken(std::string_view line) {
  // From the first quote to the last, so escaped quotes inside do not end the token. For
  // k="\x41\"b" the bytes are A, a quote and b.
  const auto open = line.find('"');
  const auto close = line.rfind('"');
  if (open == std::string_view::npos || close <= open) return std::nullopt;
  Input token;
  for (std::size_t i = open + 1; i < close; ++i) {
    if (line[i] != '\\' || i + 1 >= close) {
      token.push_back(static_cast<std::uint8_t>(line[i]));
      continue;
    }
    const char escaped = line[++i];
    // Both digits must lie before the closing quote. In "\x4" they do not, so the token is the
    // plain characters x and 4.
    if (escaped == 'x' && i + 2 < close) {
      token.push_back(static_cast<std::uint8_t>(std::stoi(std::string(line.substr(i + 1, 2)), nullptr, 16)));
      i += 2;
    } else {
      token.push_back(static_cast<std::uint8_t>(escaped));
    }
  }
  if (token.empty()) return std::nullopt;
  return token;
}

std::vector<Input> readDictionary(const std::string& file) {
  std::vector<Input> tokens;
  if (file.empty()) return tokens;
  std::ifstream in(file);
  if (!in) std::fprintf(stderr, "==fuzz== no such dictionary: %s\n", file.c_str());
  for (std::string line; std::getline(in, line);) {
    const auto start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    if (auto token = dictionaryToken(line)) tokens.push_back(std::move(*token));
  }
  return tokens;
}

// Byte values and lengths that tend to sit on the edges of a reader's cases.
constexpr std::array<std::uint8_t, 24> INTERESTING_BYTES{0x00, 0x01, 0x0f, 0x10, 0x1f, 0x7f, 0x80, 0x8f,
                                                         0x90, 0x9f, 0xa0, 0xbf, 0xc0, 0xc1, 0xc2, 0xc4,
                                                         0xc7, 0xcb, 0xd4, 0xd9, 0xdc, 0xdf, 0xe0, 0xff};
constexpr std::array<std::uint32_t, 10> INTERESTING_NUMBERS{0,      1,      0x7f,       0x80,       0xff,
                                                            0x100,  0xffff, 0x10000,    0x7fffffff, 0xffffffff};

// Makes new inputs from old ones by random edits. All choices come from one generator, so the same
// build with the same seed number, seed files and options makes the same inputs in the same order.
class Mutator {
 public:
  Mutator(std::uint64_t seed, std::size_t maxLen, std::vector<Input> dictionary)
      : _random(seed), _maxLen(maxLen), _dictionary(std::move(dictionary)) {}

  // seeds must not be empty, since below(0) is 0 and seeds[0] would then be read; fuzz adds an
  // empty input to make sure. recent may be empty.
  Input mutate(const std::vector<Input>& seeds, const std::vector<Input>& recent) {
    // About a quarter of the inputs build on an earlier mutant, which lets edits pile up over many
    // rounds; the others start from a seed.
    const bool fromRecent = !recent.empty() && below(4) == 0;
    Input input = fromRecent ? recent[below(recent.size())] : seeds[below(seeds.size())];
    const std::size_t steps = 1 + below(below(2) == 0 ? 2 : 6);
    for (std::size_t step = 0; step < steps; ++step) apply(input, seeds);
    if (input.size() > _maxLen) input.resize(_maxLen);
    return input;
  }

 private:
  std::size_t below(std::size_t bound) {
    // For a bound of 0, bound - 1 would wrap and allow any size_t.
    return bound == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, bound - 1)(_random);
  }
  std::size_t position(const Input& input) { return below(input.size() + 1); }
  std::uint8_t randomByte() { return static_cast<std::uint8_t>(below(256)); }

  void apply(Input& input, const std::vector<Input>& seeds) {
    // Cases 0 and 1 only insert, so they are the ones open to an empty input. Cases 2 to 8 pick an
    // existing byte, and an empty input has none.
    switch (below(input.empty() ? 2 : 13)) {
      case 0: {  // insert random bytes
        const std::size_t at = position(input);
        const std::size_t count = 1 + below(8);
        for (std::size_t i = 0; i < count; ++i) input.insert(input.begin() + static_cast<std::ptrdiff_t>(at), randomByte());
        break;
      }
      case 1: {  // insert an interesting byte
        input.insert(input.begin() + static_cast<std::ptrdiff_t>(position(input)),
                     INTERESTING_BYTES[below(INTERESTING_BYTES.size())]);
        break;
      }
      case 2:  // flip a bit
        input[below(input.size())] ^= static_cast<std::uint8_t>(1u << below(8));
        break;
      case 3:  // set a random byte
        input[below(input.size())] = randomByte();
        break;
      case 4:  // set an interesting byte
        input[below(input.size())] = INTERESTING_BYTES[below(INTERESTING_BYTES.size())];
        break;
      case 5: {  // erase a range
        const std::size_t at = below(input.size());
        const std::size_t count = 1 + below(std::min<std::size_t>(input.size() - at, 16));
        input.erase(input.begin() + static_cast<std::ptrdiff_t>(at), input.begin() + static_cast<std::ptrdiff_t>(at + count));
        break;
      }
      case 6: {  // write an interesting big-endian number of 1, 2 or 4 bytes
        const std::size_t width = std::size_t{1} << below(3);
        const std::size_t at = below(input.size());
        const std::uint32_t number = INTERESTING_NUMBERS[below(INTERESTING_NUMBERS.size())];
        // High byte first, and bytes past the end are dropped: 0x10000 with width 4 at the second
        // to last byte writes only 00 01.
        for (std::size_t i = 0; i < width && at + i < input.size(); ++i) {
          input[at + i] = static_cast<std::uint8_t>(number >> (8 * (width - 1 - i)));
        }
        break;
      }
      case 7: {  // copy a chunk of the input to another place
        const std::size_t from = below(input.size());
        const std::size_t count = 1 + below(std::min<std::size_t>(input.size() - from, 64));
        // Copied out first, because a vector must not be given iterators into itself to insert.
        const Input chunk(input.begin() + static_cast<std::ptrdiff_t>(from),
                          input.begin() + static_cast<std::ptrdiff_t>(from + count));
        input.insert(input.begin() + static_cast<std::ptrdiff_t>(position(input)), chunk.begin(), chunk.end());
        break;
      }
      case 8: {  // repeat a short chunk many times (deep nesting, long runs)
        const std::size_t from = below(input.size());
        const std::size_t count = 1 + below(std::min<std::size_t>(input.size() - from, 4));
        const Input chunk(input.begin() + static_cast<std::ptrdiff_t>(from),
                          input.begin() + static_cast<std::ptrdiff_t>(from + count));
        // 1 to 65536 copies, doubling with each step of the draw. The loop also stops before
        // _maxLen is passed: with a 3-byte chunk and a limit of 10 it makes at most 3 copies.
        const std::size_t times = std::size_t{1} << below(17);
        Input repeated;
        repeated.reserve(std::min(times * count, _maxLen));
        for (std::size_t i = 0; i < times && repeated.size() + count <= _maxLen; ++i) {
          repeated.insert(repeated.end(), chunk.begin(), chunk.end());
        }
        input.insert(input.begin() + static_cast<std::ptrdiff_t>(from), repeated.begin(), repeated.end());
        break;
      }
      case 9: {  // splice in a chunk of another seed
        const Input& other = seeds[below(seeds.size())];
        if (other.empty()) break;
        const std::size_t from = below(other.size());
        const std::size_t count = 1 + below(other.size() - from);
        input.insert(input.begin() + static_cast<std::ptrdiff_t>(position(input)),
                     other.begin() + static_cast<std::ptrdiff_t>(from),
                     other.begin() + static_cast<std::ptrdiff_t>(from + count));
        break;
      }
      case 11: {  // insert a token of the dictionary
        if (_dictionary.empty()) break;
        const Input& token = _dictionary[below(_dictionary.size())];
        input.insert(input.begin() + static_cast<std::ptrdiff_t>(position(input)), token.begin(), token.end());
        break;
      }
      case 12: {  // insert a decimal number (ids, counts, prices in texts)
        // The shift of 0 to 63 spreads the numbers over all lengths: a shift of 63 leaves 0 or 1,
        // one of 60 at most 15. The sign is drawn separately.
        const std::string digits = std::to_string(static_cast<long long>(_random() >> below(64)) * (below(2) ? 1 : -1));
        input.insert(input.begin() + static_cast<std::ptrdiff_t>(position(input)), digits.begin(), digits.end());
        break;
      }
      // Only a draw of 10 comes here. The new length is 0 to size - 1, so at least one byte goes
      // and the input may end up empty.
      default:  // cut the end off
        input.resize(below(input.size()));
        break;
    }
  }

  std::mt19937_64 _random;
  std::size_t _maxLen;
  std::vector<Input> _dictionary;
};

// The input is recorded before the target runs, so that a handler can save it, and startedNs is
// set last, once data and size are in place. An exception that escapes the target ends in
// std::abort and is saved as a crash.
void runOne(const Input& input) {
  current.data = input.data();
  current.size = input.size();
  current.startedNs.store(nowNs());
  LLVMFuzzerTestOneInput(input.data(), input.size());
  current.startedNs.store(0);
}

int reproduce(const std::vector<Input>& inputs) {
  for (const Input& input : inputs) runOne(input);
  std::fprintf(stderr, "==fuzz== ran %zu inputs\n", inputs.size());
  return 0;
}

int fuzz(const Options& options, std::vector<Input> seeds) {
  if (seeds.empty()) seeds.emplace_back();
  const std::uint64_t seed =
      options.seed != 0 ? options.seed : static_cast<std::uint64_t>(Clock::now().time_since_epoch().count());
  std::size_t maxLen = options.maxLen;
  if (maxLen == 0) {
    maxLen = 65536;
    for (const Input& input : seeds) maxLen = std::max(maxLen, input.size());
  }
  std::vector<Input> dictionary = readDictionary(options.dictionary);
  std::fprintf(stderr, "==fuzz== seed %llu, %zu seed inputs, %zu tokens, max_len %zu\n",
               static_cast<unsigned long long>(seed), seeds.size(), dictionary.size(), maxLen);
  Mutator mutator(seed, maxLen, std::move(dictionary));
  // Seeds go first and whole, even those longer than maxLen, and do not count towards -runs.
  for (const Input& input : seeds) runOne(input);

  constexpr std::size_t RECENT_KEPT = 256;
  std::vector<Input> recent;
  const auto started = Clock::now();
  std::uint64_t done = 0;
  std::uint64_t nextReport = 1 << 16;
  while (options.runs == 0 || done < options.runs) {
    Input input = mutator.mutate(seeds, recent);
    runOne(input);
    ++done;
    if (recent.size() < RECENT_KEPT) {
      recent.push_back(std::move(input));
    } else {
      // done is already one up here: the 257th input goes into slot 1 and the 512th into slot 0,
      // so the store stays at 256 entries.
      recent[done % RECENT_KEPT] = std::move(input);
    }
    // The clock and the memory are looked at once every 4096 inputs to keep the loop fast, so
    // -max_total_time can be overrun by nearly that many; -runs is checked each time.
    if (done % 4096 != 0) continue;
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    const std::size_t rss = peakRssMb();
    if (rss > options.rssLimitMb) {
      std::fprintf(stderr, "==fuzz== memory %zu MB is past the limit of %zu MB\n", rss, options.rssLimitMb);
      // The input was moved into recent, but moving a vector hands over its buffer, so
      // current.data still points to live bytes.
      saveArtifact("oom");
      return 1;
    }
    if (done >= nextReport) {
      std::fprintf(stderr, "#%llu\texec/s: %.0f\trss: %zuMb\n", static_cast<unsigned long long>(done),
                   static_cast<double>(done) / std::max(seconds, 1e-9), rss);
      nextReport *= 2;
    }
    if (options.maxTotalTime > 0 && seconds >= options.maxTotalTime) break;
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
  std::fprintf(stderr, "==fuzz== done: %llu inputs in %.1f s, no crash, peak rss %zu MB\n",
               static_cast<unsigned long long>(done), seconds, peakRssMb());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (LLVMFuzzerInitialize != nullptr) LLVMFuzzerInitialize(&argc, &argv);
  const Options options = parseOptions(argc, argv);
  // Has to come before the handlers and the watchdog, which read it. The array starts zeroed, so
  // strncat begins at its front, and a prefix past 4095 characters is cut.
  std::strncat(current.artifactPrefix, options.artifactPrefix.c_str(), sizeof(current.artifactPrefix) - 1);
  installCrashHandlers();
  startWatchdog(options.timeout);

  // With no paths at all this starts false, and fuzzing begins from the empty input. One folder or
  // one missing file among the paths also means fuzzing.
  bool onlyFiles = !options.paths.empty();
  for (const auto& path : options.paths) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) onlyFiles = false;
  }
  std::vector<Input> seeds = readSeeds(options.paths);
  if (onlyFiles && options.runs == 0 && options.maxTotalTime == 0) return reproduce(seeds);
  return fuzz(options, std::move(seeds));
}
