// Runs a fuzz driver without libFuzzer: every file of the corpus folders (or files)
// given on the command line once, then -runs=N inputs made by mutating them.
// Options, as libFuzzer spells them: -runs=N (default 10000), -seed=S, -max_len=L.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

using Input = std::vector<std::uint8_t>;

// Pieces that an Infobase parser meets at its edges.
const char* const TOKENS[] = {"<", ">", "/>", "\"", "&", "&amp;", "&#x1;", "&#xFFFF;", "&x;", "<!DOCTYPE a [",
                              "<!ENTITY x \"y\">", "]>", "<![CDATA[", "]]>", "<!--", "-->", "<?", "?>",
                              "<domain domainId=\"2\">", "</domain>", "<tabs>", "</tabs>", "<subtabs>",
                              "<tabchildren typeId=\"3\" id=\"1\" name=\"n\"/>", "\xC3", "\xF0\x9F\x98", "[", "]",
                              "{", "}", "\"pixieObject\":", "\\u0000", "\0"};

// Read as raw bytes. A file that cannot be opened gives an empty input, with no message.
Input readFile(const std::filesystem::path& file) {
  std::ifstream stream(file, std::ios::binary);
  return Input(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

// Makes each input from a corpus entry by a few random edits. It never builds on an earlier
// mutant, so changes do not pile up over the run. The generator's seed and the order of the corpus
// settle which inputs are made.
class Mutator {
 public:
  explicit Mutator(std::uint32_t seed) : _random(seed) {}

  // corpus must hold at least one entry, which main sees to, because pick(0) gives 0 and entry 0
  // would be read. Between 1 and 4 edits are applied, and only then is the result cut to
  // maxLength.
  Input mutate(const std::vector<Input>& corpus, std::size_t maxLength) {
    Input input = corpus[pick(corpus.size())];
    const std::size_t steps = 1 + pick(4);
    for (std::size_t step = 0; step < steps; ++step) mutateOnce(input, corpus);
    if (input.size() > maxLength) input.resize(maxLength);
    return input;
  }

 private:
  std::size_t pick(std::size_t count) { return count == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, count - 1)(_random); }

  void mutateOnce(Input& input, const std::vector<Input>& corpus) {
    // Drawn before any edit of this step, so it is a valid place to insert, the end included, even
    // when input is empty.
    const std::size_t at = pick(input.size() + 1);
    switch (pick(6)) {
      case 0:  // change a byte
        if (!input.empty()) input[pick(input.size())] = static_cast<std::uint8_t>(pick(256));
        break;
      case 1:  // insert a token
      {
        const char* token = TOKENS[pick(std::size(TOKENS))];
        // strlen sees the last token, a lone zero byte, as empty; the length of 1 puts that byte
        // in all the same.
        const std::size_t length = *token ? std::strlen(token) : 1;
        input.insert(input.begin() + static_cast<std::ptrdiff_t>(at), token, token + length);
        break;
      }
      case 2:  // delete a range
        if (!input.empty()) {
          const std::size_t from = pick(input.size());
          // Bounded by what is left after from: with 10 bytes and from = 8 the length is 1 or 2.
          const std::size_t length = 1 + pick(std::min<std::size_t>(64, input.size() - from));
          input.erase(input.begin() + static_cast<std::ptrdiff_t>(from),
                      input.begin() + static_cast<std::ptrdiff_t>(from + length));
        }
        break;
      case 3:  // repeat a range
        if (!input.empty()) {
          const std::size_t from = pick(input.size());
          const std::size_t length = 1 + pick(std::min<std::size_t>(256, input.size() - from));
          // A copy, since input's own iterators must not be passed to its insert and would go
          // stale once it grows.
          const Input piece(input.begin() + static_cast<std::ptrdiff_t>(from),
                            input.begin() + static_cast<std::ptrdiff_t>(from + length));
          // 1 to 8 copies go in at the same place and so lie side by side. input only grows here,
          // so at stays within it.
          for (std::size_t times = 1 + pick(8); times > 0; --times) {
            input.insert(input.begin() + static_cast<std::ptrdiff_t>(std::min(at, input.size())), piece.begin(),
                         piece.end());
          }
        }
        break;
      case 4:  // splice in a piece of another input
      {
        const Input& other = corpus[pick(corpus.size())];
        if (other.empty()) break;
        const std::size_t from = pick(other.size());
        const std::size_t length = 1 + pick(std::min<std::size_t>(512, other.size() - from));
        input.insert(input.begin() + static_cast<std::ptrdiff_t>(at), other.begin() + static_cast<std::ptrdiff_t>(from),
                     other.begin() + static_cast<std::ptrdiff_t>(from + length));
        break;
      }
      default:  // a digit run, for ids and prices
        if (!input.empty()) {
          const std::size_t position = pick(input.size());
          // The generator yields 0 to 4294967295, so the numbers cover the signed 32-bit range: 0
          // becomes -2147483648 and 4294967295 becomes 2147483647.
          const std::string digits = std::to_string(static_cast<long long>(_random()) - 2147483648LL);
          input.insert(input.begin() + static_cast<std::ptrdiff_t>(position), digits.begin(), digits.end());
        }
        break;
    }
  }

  std::mt19937 _random;
};

}  // namespace

int main(int argc, char** argv) {
  std::size_t runs = 10000;
  std::uint32_t seed = 1;
  std::size_t maxLength = 1 << 20;
  std::vector<Input> corpus;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument.rfind("-runs=", 0) == 0) {
      runs = std::stoull(argument.substr(6));
    } else if (argument.rfind("-seed=", 0) == 0) {
      seed = static_cast<std::uint32_t>(std::stoul(argument.substr(6)));
    } else if (argument.rfind("-max_len=", 0) == 0) {
      maxLength = std::stoull(argument.substr(9));
    } else if (argument.rfind('-', 0) == 0) {
      std::fprintf(stderr, "ignored option %s\n", argument.c_str());
    } else if (std::filesystem::is_directory(argument)) {
      for (const auto& entry : std::filesystem::directory_iterator(argument)) {
        if (entry.is_regular_file()) corpus.push_back(readFile(entry.path()));
      }
    } else {
      corpus.push_back(readFile(argument));
    }
  }
  // Gives mutate an entry to start from when no path was given or the folders held no files.
  if (corpus.empty()) corpus.emplace_back();
  // The corpus runs first and uncut by maxLength, so -runs=0 only replays it.
  for (const Input& input : corpus) LLVMFuzzerTestOneInput(input.data(), input.size());
  Mutator mutator(seed);
  for (std::size_t run = 0; run < runs; ++run) {
    const Input input = mutator.mutate(corpus, maxLength);
    LLVMFuzzerTestOneInput(input.data(), input.size());
  }
  // Reached only if the target returned from each input; nothing here catches a crash, so one ends
  // the process before this line.
  std::printf("Done %zu runs over %zu corpus inputs\n", runs, corpus.size());
  return 0;
}
