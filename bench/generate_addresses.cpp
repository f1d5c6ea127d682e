// Writes a reproducible address file: Zipf-like popular domains mixed with a
// long uniform tail, mixed case, display-name lines, lines without "@", and
// CR LF line ends. The "german" shape draws from a smaller pool and puts a
// fifth of the lines at gmx.de or web.de, as German address lists do, where
// the default exceptions leave them out.
//
//   generate_addresses OUT [LINES] [SEED] [benchmark|german]

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

struct Shape {
  std::size_t domain_pool;
  std::uint64_t free_mail_percent;  // lines at gmx.de or web.de
};
constexpr Shape kBenchmarkShape{1'000'000, 0};
constexpr Shape kGermanShape{600'000, 20};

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

std::vector<std::string> MakeDomains(Random& random, std::size_t pool) {
  std::vector<std::string> domains(std::begin(kPopular), std::end(kPopular));
  while (domains.size() < pool) {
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
std::size_t PickDomain(Random& random, std::size_t pool) {
  if (random.Below(2) == 0) return random.Below(pool);
  const double rank = std::exp(random.Unit() * std::log(double(pool)));
  return std::min<std::size_t>(pool - 1, std::size_t(rank) - 1);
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

const char* const kFirstNames[] = {"Max",          "Erika", "J\xC3\xBCrgen",
                                   "S\xC3\xB6ren", "Anna",  "G\xC3\xBCnther"};
const char* const kLastNames[] = {"Muster",
                                  "M\xC3\xBCller",
                                  "Schr\xC3\xB6"
                                  "der",
                                  "Wei\xC3\x9F",
                                  "Becker",
                                  "K\xC3\xA4stner"};
const char* const kUmlautWords[] = {"m\xC3\xBCller",
                                    "b\xC3\xA4"
                                    "cker",
                                    "h\xC3\xB6"
                                    "fe",
                                    "gr\xC3\xBCn"};

// The UTF-8 text `utf8` in Windows-1252, for the Latin-1 letters it holds.
std::string ToWindows1252(const std::string& utf8) {
  std::string text;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    if (byte == 0xC3 && i + 1 < utf8.size()) {
      text += static_cast<char>(0xC0 +
                                (static_cast<unsigned char>(utf8[++i]) - 0x80));
    } else {
      text += utf8[i];
    }
  }
  return text;
}

// Upper case for ASCII and the UTF-8 umlauts.
std::string ToUpper(const std::string& utf8) {
  std::string text = utf8;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] >= 'a' && text[i] <= 'z')
      text[i] = static_cast<char>(text[i] - 32);
    if (static_cast<unsigned char>(text[i]) == 0xC3 && i + 1 < text.size()) {
      text[i + 1] = static_cast<char>(text[i + 1] - 0x20);
      ++i;
    }
  }
  return text;
}

// One line of the "csv" shape.
std::string CsvLine(Random& random, const std::vector<std::string>& domains) {
  const std::string first = kFirstNames[random.Below(std::size(kFirstNames))];
  const std::string last = kLastNames[random.Below(std::size(kLastNames))];
  const auto address = [&] {
    std::string domain = domains[PickDomain(random, domains.size())];
    if (random.Below(10) == 0) domain = ToUpper(domain);
    return "user" + std::to_string(random.Below(100000)) + "@" + domain;
  };
  std::string line;
  if (random.Below(20) == 0) {
    line = "\"" + first + "\";\"" + last + "\";\"\";\"\";\"Berlin\";\"\"";
  } else {
    const std::string mail = address();
    const std::string second = random.Below(10) == 0 ? address() : "";
    line = "\"" + first + "\";\"" + last + "\";\"" + mail + "\";\"" + first +
           " " + last + " (" + mail + ")\";\"Berlin\";\"" + second + "\"";
  }
  // Three lines in ten from older Windows programs.
  return random.Below(10) < 3 ? ToWindows1252(line) : line;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string shape_name = argc > 4 ? argv[4] : "benchmark";
  if (argc < 2 || (shape_name != "benchmark" && shape_name != "german" &&
                   shape_name != "csv")) {
    std::fprintf(stderr,
                 "usage: %s OUT [LINES] [SEED] [benchmark|german|csv]\n",
                 argv[0]);
    return 2;
  }
  const Shape shape = shape_name == "german" ? kGermanShape : kBenchmarkShape;
  const std::uint64_t lines =
      argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 10'000'000;
  Random random(argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 20261215);
  std::vector<std::string> domains = MakeDomains(random, shape.domain_pool);
  if (shape_name == "csv") {
    // A tenth of the companies have an umlaut in their domain.
    for (std::size_t i = std::size(kPopular); i < domains.size(); i += 10) {
      domains[i] =
          std::string(kUmlautWords[random.Below(std::size(kUmlautWords))]) +
          "-" + domains[i];
    }
  }

  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  std::string line;
  if (shape_name == "csv") {
    line =
        "\"Vorname\";\"Nachname\";\"E-Mail-Adresse\";\"Anzeigename\";"
        "\"Ort\";\"E-Mail 2: Adresse\"\r\n";
    std::fwrite(line.data(), 1, line.size(), out);
    for (std::uint64_t i = 0; i < lines; ++i) {
      line = CsvLine(random, domains) + "\r\n";
      std::fwrite(line.data(), 1, line.size(), out);
    }
    return std::fclose(out) == 0 ? 0 : 1;
  }
  for (std::uint64_t i = 0; i < lines; ++i) {
    const std::string user = "user" + std::to_string(random.Below(100000));
    // Drawn only for a shape that has free mail, so that the benchmark file
    // stays what it has always been.
    const std::uint64_t free_mail =
        shape.free_mail_percent > 0 ? random.Below(100) : 100;
    const std::string domain =
        free_mail < shape.free_mail_percent
            ? (free_mail % 2 == 0 ? "gmx.de" : "web.de")
            : MixCase(domains[PickDomain(random, shape.domain_pool)], random);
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
