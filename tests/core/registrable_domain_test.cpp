#include "core/internal/collect/registrable_domain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "core/domain_collection.h"
#include "core/internal/collect/domain_form.h"
#include "core/internal/collect/known_domains.h"
#include "core/internal/collect/stream_collection.h"
#include "core/internal/io/file_io.h"
#include "core/internal/io/unique_file.h"
#include "tests/support/string_lists.h"
#include "tests/support/temp_dir.h"

#ifdef DOMAINSAMMLER_TEST_LIBPSL
#include <libpsl.h>
#endif

namespace core::internal {
namespace {

using test::Entries;
using test::Lines;

// The registrable domain of `name` as a user writes it, after the one
// form; nullopt where it has none or is no domain.
std::optional<std::string> RegistrableOf(const std::string& name) {
  const std::optional<std::string> form = DomainFormOfText(name);
  if (!form) return std::nullopt;
  const std::optional<std::string_view> registrable = RegistrableDomain(*form);
  if (!registrable) return std::nullopt;
  return std::string(*registrable);
}

// The rules are compiled in as the list writes them; looked up in the one
// form of a domain, each must be in it already.
TEST(RegistrableDomainTest, EveryRuleIsInTheOneForm) {
  ASSERT_GT(PublicSuffixRules().size(), 5000u);
  for (std::string_view rule : PublicSuffixRules()) {
    rule.remove_prefix(rule.starts_with("*.") ? 2 : rule.starts_with('!'));
    EXPECT_EQ(DomainFormOfText(rule), std::string(rule));
  }
}

// The list's own tests, as Debian installs them:
// checkPublicSuffix('mail.Example.COM', 'example.com');
TEST(RegistrableDomainTest, PassesTheOfficialTestsOfTheList) {
  std::ifstream tests(DOMAINSAMMLER_TEST_PSL_TESTS);
  ASSERT_TRUE(tests) << "install Debian's publicsuffix";
  const std::regex check(
      R"(^checkPublicSuffix\((null|'([^']*)'), (null|'([^']*)')\);)");
  std::size_t checked = 0;
  for (std::string line; std::getline(tests, line);) {
    std::smatch parts;
    if (!std::regex_search(line, parts, check) || parts[1] == "null") continue;
    const std::optional<std::string> expected =
        parts[3] == "null" ? std::nullopt : DomainFormOfText(parts[4].str());
    EXPECT_EQ(RegistrableOf(parts[2]), expected) << line;
    ++checked;
  }
  EXPECT_GT(checked, 70u);
  std::cout << checked << " official tests of the Public Suffix List\n";
}

// Each rule kind and each way of writing a name, in both modes; the
// default mode keeps its own spelling and leaves what is no domain alone.
TEST(RegistrableDomainTest, CollectionGroupsUnderTheRegistrableDomain) {
  const struct {
    std::string domain;
    std::string addresses;  // what address mode lists
    std::string text;       // what the default mode lists
  } cases[] = {
      {"vertrieb.firma.de", "firma.de", "firma.de"},
      {"firma.de", "firma.de", "firma.de"},
      {"firma.co.uk", "firma.co.uk", "firma.co.uk"},
      {"mail.firma.co.uk", "firma.co.uk", "firma.co.uk"},
      {"co.uk", "co.uk", "co.uk"},  // a public suffix stays as it is
      {"a.b.github.io", "b.github.io", "b.github.io"},  // private section
      {"x.schule.schulserver.de", "schule.schulserver.de",
       "schule.schulserver.de"},
      {"kunde.firma.com.de", "firma.com.de", "firma.com.de"},
      {"post.M\xC3\x9CLLER.de", "m\xC3\xBCller.de", "m\xC3\x9Cller.de"},
      {"post.M\xDCLLER.de", "m\xC3\xBCller.de", "m\xDCller.de"},
      {"mail.xn--mller-kva.de", "m\xC3\xBCller.de", "xn--mller-kva.de"},
      {"a.b.ck", "a.b.ck", "a.b.ck"},       // *.ck: b.ck is a public suffix
      {"mail.www.ck", "www.ck", "www.ck"},  // !www.ck: www.ck is not
      {"mail\xE3\x80\x82"
       "firma\xE3\x80\x82"
       "de",
       "firma.de",
       "firma\xE3\x80\x82"
       "de"},
      {"a.firma.de>", "firma.de", "a.firma.de>"},  // no domain as it stands
  };
  for (const auto& c : cases) {
    for (const bool addresses : {true, false}) {
      StringList result(StringList::Order::kSorted);
      CollectDomains(test::ListOf({"jemand@" + c.domain}), "", result,
                     {.addresses = addresses, .group = true});
      EXPECT_EQ(Entries(result), Lines{addresses ? c.addresses : c.text})
          << c.domain << (addresses ? " (address mode)" : " (default mode)");
    }
  }
}

// Counts are summed over the subdomains; an exception still judges the
// domain as found, so that it leaves out one department only; what the list
// held counts on. Loaded lines and a stream alike.
TEST(RegistrableDomainTest, CountsAddUpAndExceptionsJudgeTheFoundDomain) {
  const Lines lines = {"a@vertrieb.firma.de", "b@mail.firma.de", "c@firma.de",
                       "d@intern.firma.de", "e@kunde.de"};
  const test::TempDir dir;
  const std::string path = dir.File("a.txt");
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  test::WriteBytes(path, text);
  const struct {
    bool addresses;
    const char* exceptions;
    Lines domains;
    std::vector<std::size_t> counts;
  } cases[] = {
      {true, "intern.firma.de", {"firma.de", "kunde.de"}, {3, 2}},
      {true, "", {"firma.de", "kunde.de"}, {4, 2}},
      {true, "firma.de", {"kunde.de"}, {2}},
      // The default mode leaves out a text its exceptions text holds:
      // here intern.firma.de and firma.de, not the other two.
      {false, "intern.firma.de", {"firma.de", "kunde.de"}, {2, 2}},
      {false, "firma.de", {"firma.de", "kunde.de"}, {3, 2}},
      {false, "", {"firma.de", "kunde.de"}, {4, 2}},
  };
  for (const auto& c : cases) {
    for (const bool streamed : {false, true}) {
      StringList result(StringList::Order::kSorted, StringList::kMaxEntries,
                        StringList::Counting::kTimesMet);
      result.Add("kunde.de");
      const CollectOptions options{.addresses = c.addresses, .group = true};
      if (streamed) {
        const UniqueFile file = OpenForReading(path);
        CollectFromDescriptor(file.get(), "a.txt", c.exceptions, result, 7, {},
                              options);
      } else {
        CollectDomains(test::ListOf(lines), c.exceptions, result, options);
      }
      const std::string what = std::string(c.exceptions) +
                               (streamed ? ", streamed" : ", loaded") +
                               (c.addresses ? ", address mode" : "");
      ASSERT_EQ(Entries(result), c.domains) << what;
      for (std::size_t i = 0; i < c.counts.size(); ++i) {
        EXPECT_EQ(result.TimesMet(i), c.counts[i]) << what << ", " << result[i];
      }
    }
  }
}

// An entry that grouping put in the list passed the exceptions as the text
// found; a later run that does not group judges it again.
TEST(RegistrableDomainTest, LaterRunWithoutGroupingJudgesGroupedEntries) {
  StringList result(StringList::Order::kSorted, StringList::kMaxEntries,
                    StringList::Counting::kTimesMet);
  const std::string exceptions = "intern.firma.de";
  CollectDomains(test::ListOf({"a@vertrieb.firma.de"}), exceptions, result,
                 {.group = true});
  CollectDomains(test::ListOf({"b@firma.de", "c@kunde.de"}), exceptions,
                 result);
  ASSERT_EQ(Entries(result), (Lines{"firma.de", "kunde.de"}));
  EXPECT_EQ(result.TimesMet(0), 1u);
}

#ifdef DOMAINSAMMLER_TEST_LIBPSL

// Names made of every rule: the rule itself and up to three labels in
// front of it, some beyond ASCII; and as many again of one to six labels
// drawn from all rules, so that rules meet in orders the list never wrote.
std::vector<std::string> NamesOfEveryRule() {
  const std::string fronts[] = {"", "x.", "b\xC3\xBCro.x.", "a.b.c."};
  std::vector<std::string> names;
  std::vector<std::string> labels = {"firma", "www", "city"};
  for (std::string_view rule : PublicSuffixRules()) {
    rule.remove_prefix(rule.starts_with("*.") ? 2 : rule.starts_with('!'));
    for (const std::string& front : fronts) {
      names.push_back(front + std::string(rule));
    }
    for (std::size_t start = 0; start <= rule.size();) {
      const std::size_t dot = std::min(rule.find('.', start), rule.size());
      labels.emplace_back(rule.substr(start, dot - start));
      start = dot + 1;
    }
  }
  std::mt19937 random(43);
  for (std::size_t i = 0, drawn = names.size(); i < drawn; ++i) {
    std::string name = labels[random() % labels.size()];
    for (std::size_t more = random() % 6; more > 0; --more) {
      name = labels[random() % labels.size()] + "." + name;
    }
    names.push_back(std::move(name));
  }
  return names;
}

// libpsl, which shares no code with ours, reading the same list.
TEST(RegistrableDomainLibpslTest, EveryRuleAsLibpslHasIt) {
  psl_ctx_t* const psl = psl_load_file(DOMAINSAMMLER_TEST_PSL);
  ASSERT_NE(psl, nullptr);
  std::size_t compared = 0;
  for (const std::string& name : NamesOfEveryRule()) {
    const std::optional<std::string> form = DomainFormOfText(name);
    ASSERT_TRUE(form) << name;
    const char* const theirs = psl_registrable_domain(psl, form->c_str());
    const std::optional<std::string_view> ours = RegistrableDomain(*form);
    EXPECT_EQ(ours,
              theirs ? std::optional<std::string_view>(theirs) : std::nullopt)
        << name;
    ++compared;
  }
  psl_free(psl);
  std::cout << compared << " names compared with libpsl\n";
}

// Every name of up to three letters, each top-level domain and a few
// more: a top-level domain exactly where libpsl finds the name a public
// suffix by the list's own rules.
TEST(RegistrableDomainLibpslTest, TopLevelDomainsAsLibpslHasThem) {
  psl_ctx_t* const psl = psl_load_file(DOMAINSAMMLER_TEST_PSL);
  ASSERT_NE(psl, nullptr);
  std::vector<std::string> names = {"a1", "x-", "12", "xn--p1ai", "museum"};
  for (std::string name; name.size() <= 3;) {
    // The next name in the order a, ..., z, aa, ab, ..., zzz.
    std::size_t i = name.size();
    while (i > 0 && name[i - 1] == 'z') name[--i] = 'a';
    if (i == 0) {
      name.insert(name.begin(), 'a');
    } else {
      ++name[i - 1];
    }
    if (name.size() <= 3) names.push_back(name);
  }
  for (const std::string_view tld : TopLevelDomains()) names.emplace_back(tld);
  int found = 0;
  for (const std::string& name : names) {
    // The list names only second-level domains under "za", South
    // Africa's top-level domain.
    const bool theirs =
        psl_is_public_suffix2(psl, name.c_str(),
                              PSL_TYPE_ANY | PSL_TYPE_NO_STAR_RULE) != 0 ||
        name == "za";
    EXPECT_EQ(IsTopLevelDomain(name), theirs) << name;
    found += theirs ? 1 : 0;
  }
  psl_free(psl);
  EXPECT_GT(found, 1000);
}

#endif  // DOMAINSAMMLER_TEST_LIBPSL

}  // namespace
}  // namespace core::internal
