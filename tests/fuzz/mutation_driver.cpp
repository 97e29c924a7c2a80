// A deterministic stand-in for libFuzzer where clang's fuzzer runtime is not
// at hand: every seed, then a fixed number of mutated inputs from a fixed
// random sequence, so each run tries the same cases and a failure repeats.
//
//   <target> [cases]          run the seeds and `cases` mutations (default 2000)
//   <target> --seeds DIR      write the seed corpus into DIR (for libFuzzer)
//   <target> FILE...          run the given inputs (a crash found elsewhere)
#include "tests/fuzz/fuzz_target.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

void run(const std::string& input) {
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

// Values that sit on the limits readers check: counts, field widths, signs.
constexpr std::int64_t kInteresting[] = {0,     1,      -1,     2,         7,          8,      80,    82,
                                         127,   128,    255,    256,       509,        510,    511,   512,
                                         32767, 32768,  65535,  99999,     100000,     -99999, 1 << 20, 0x7fffffff,
                                         -0x7fffffff - 1, 0x40000000};
const char* const kTexts[] = {"99999", "100000", "-1", "9888.00", "0", " ", "\r\n", "\n", ":", ";", ",",
                              "2147483648", "1e38", "nan", "-0", "999999999", "*"};

std::string mutate(std::string s, const std::vector<std::string>& seeds, std::mt19937_64& rng) {
  auto pick = [&](std::size_t n) { return n ? static_cast<std::size_t>(rng() % n) : 0; };
  const int rounds = 1 + static_cast<int>(rng() % 4);
  for (int r = 0; r < rounds; ++r) {
    switch (rng() % 9) {
    case 0: // flip a bit
      if (!s.empty()) s[pick(s.size())] ^= static_cast<char>(1u << (rng() % 8));
      break;
    case 1: // set a byte
      if (!s.empty()) s[pick(s.size())] = static_cast<char>(rng());
      break;
    case 2: { // overwrite a little-endian word with a limit value
      const std::int64_t v = kInteresting[pick(std::size(kInteresting))];
      const std::size_t width = std::size_t{1} << (rng() % 3); // 1, 2 or 4 bytes
      if (s.size() >= width) {
        const std::size_t at = pick(s.size() - width + 1);
        for (std::size_t b = 0; b < width; ++b) s[at + b] = static_cast<char>((v >> (8 * b)) & 0xFF);
      }
      break;
    }
    case 3: { // a 32-bit float limit value
      const float fv[] = {0.0f, -1.0f, 1e38f, -1e38f, 99999.0f, 1e-38f, 65536.0f, 1790000.0f};
      float f = fv[pick(std::size(fv))];
      if (rng() % 4 == 0) std::memset(&f, 0xFF, sizeof f); // a NaN
      if (s.size() >= 4) std::memcpy(&s[pick(s.size() - 3)], &f, 4);
      break;
    }
    case 4: { // text that readers of fixed columns meet
      const std::string t = kTexts[pick(std::size(kTexts))];
      const std::size_t at = pick(s.size() + 1);
      if (rng() % 2) s.replace(at, std::min(t.size(), s.size() - at), t);
      else s.insert(at, t);
      break;
    }
    case 5: { // cut a range
      if (s.empty()) break;
      const std::size_t at = pick(s.size());
      s.erase(at, 1 + pick(std::min<std::size_t>(s.size() - at, 64)));
      break;
    }
    case 6: { // repeat a range
      if (s.empty() || s.size() > (1u << 20)) break;
      const std::size_t at = pick(s.size());
      const std::size_t len = 1 + pick(std::min<std::size_t>(s.size() - at, 256));
      s.insert(pick(s.size() + 1), s.substr(at, len));
      break;
    }
    case 7: { // splice with another seed
      const std::string& o = seeds[pick(seeds.size())];
      if (o.empty()) break;
      const std::size_t from = pick(o.size());
      s = s.substr(0, pick(s.size() + 1)) + o.substr(from);
      break;
    }
    case 8: // cut the end
      s.resize(pick(s.size() + 1));
      break;
    }
  }
  return s;
}

bool read_file(const char* path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

} // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> seeds = FuzzSeeds();
  if (seeds.empty()) {
    std::fprintf(stderr, "no seeds\n");
    return 1;
  }
  if (argc == 3 && std::strcmp(argv[1], "--seeds") == 0) {
    for (std::size_t i = 0; i < seeds.size(); ++i) {
      std::ofstream out(std::string(argv[2]) + "/seed" + std::to_string(i), std::ios::binary);
      out.write(seeds[i].data(), static_cast<std::streamsize>(seeds[i].size()));
      if (!out) return 1;
    }
    return 0;
  }
  long cases = 2000;
  if (argc == 2 && std::strspn(argv[1], "0123456789") == std::strlen(argv[1])) {
    cases = std::atol(argv[1]);
  } else if (argc >= 2) {
    for (int i = 1; i < argc; ++i) {
      std::string input;
      if (!read_file(argv[i], input)) {
        std::fprintf(stderr, "cannot read %s\n", argv[i]);
        return 1;
      }
      run(input);
    }
    std::printf("%d passed, 0 failed\n", argc - 1);
    return 0;
  }
  for (const std::string& s : seeds) run(s);
  std::mt19937_64 rng(0x0DE1A5EEDull);
  for (long i = 0; i < cases; ++i) {
    const std::string input = mutate(seeds[i % static_cast<long>(seeds.size())], seeds, rng);
    run(input);
  }
  std::printf("fuzz: %zu seeds and %ld mutated inputs read without a fault\n", seeds.size(), cases);
  return 0;
}
