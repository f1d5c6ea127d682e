// Writes a reproducible address file: Zipf-like popular domains mixed with a
// long uniform tail, mixed case, display-name lines, lines without "@", and
// CR LF line ends.
//
//   generate_addresses OUT [LINES] [SEED]

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kDomainPool = 1'000'000;

const char* const kPopular[] = {"gmx.de",      "web.de",    "gmail.com",
                                "t-online.de", "yahoo.de",  "example.com",
                                "outlook.com", "posteo.de", "freenet.de"};
const char* const kSyllables[] = {"ka",   "lo",   "mi",    "ne",   "ra",
                                  "to",   "vu",   "sen",   "berg", "haus",
                                  "net",  "tech", "data",  "mail", "post",
                                  "ring", "feld", "stadt", "werk", "bau"};
const char* const kTopLevel[] = {"de", "com", "net",  "org", "eu",
                                 "at", "ch",  "info", "io",  "co.uk"};

class Random {
 public:
  explicit Random(std::uint64_t seed) : engine_(seed) {}
  std::uint64_t Below(std::uint64_t n) { return engine_() % n; }
  double Unit() { return (engine_() >> 11) * 0x1.0p-53; }

 private:
  std::mt19937_64 engine_;
};

std::vector<std::string> MakeDomains(Random& random) {
  std::vector<std::string> domains(std::begin(kPopular), std::end(kPopular));
  while (domains.size() < kDomainPool) {
    std::string name;
    const std::uint64_t syllables = 2 + random.Below(3);
    for (std::uint64_t i = 0; i < syllables; ++i) {
      name += kSyllables[random.Below(std::size(kSyllables))];
    }
    name += std::to_string(random.Below(1000));
    if (random.Below(10) == 0) name = "mail." + name;
    name += '.';
    name += kTopLevel[random.Below(std::size(kTopLevel))];
    domains.push_back(std::move(name));
  }
  return domains;
}

// Half the lines favour popular domains (rank r with weight 1/r), half spread
// over all, so that nearly every domain of the pool turns up.
std::size_t PickDomain(Random& random) {
  if (random.Below(2) == 0) return random.Below(kDomainPool);
  const double rank = std::exp(random.Unit() * std::log(double(kDomainPool)));
  return std::min<std::size_t>(kDomainPool - 1, std::size_t(rank) - 1);
}

std::string MixCase(std::string domain, Random& random) {
  switch (random.Below(10)) {
    case 0:
      for (char& c : domain) c = static_cast<char>(std::toupper(c));
      break;
    case 1:
      domain[0] = static_cast<char>(std::toupper(domain[0]));
      break;
    default:
      break;
  }
  return domain;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUT [LINES] [SEED]\n", argv[0]);
    return 2;
  }
  const std::uint64_t lines =
      argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 10'000'000;
  Random random(argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 20261215);
  const std::vector<std::string> domains = MakeDomains(random);

  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  std::string line;
  for (std::uint64_t i = 0; i < lines; ++i) {
    const std::string user = "user" + std::to_string(random.Below(100000));
    const std::string domain = MixCase(domains[PickDomain(random)], random);
    switch (random.Below(100)) {
      case 0:
      case 1:
      case 2:
        line = "Kontakt " + user + " (keine Adresse)";
        break;
      case 3:
      case 4:
      case 5:
      case 6:
      case 7:
        line = "Erika Mustermann <" + user + "@" + domain + ">";
        break;
      default:
        line = user + "@" + domain;
    }
    line += "\r\n";
    std::fwrite(line.data(), 1, line.size(), out);
  }
  return std::fclose(out) == 0 ? 0 : 1;
}
