#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/domain_collection.h"
#include "core/line_files.h"
#include "tests/support/string_lists.h"
#include "tests/support/temp_dir.h"

// Files of records read a record to a line in address mode: contact cards,
// directory exports, mail, JSON, and gzip around any text. Checked against
// files that vobject, python-ldap, Python's email, mailbox, json and gzip
// wrote (tests/records/make_records.py) and against the RFCs' own examples.
namespace core {
namespace {

using Counts = std::map<std::string, std::uint64_t>;

constexpr CollectOptions kAddresses = {.addresses = true};

Counts CountsOf(const StringList& domains) {
  Counts counts;
  for (std::size_t i = 0; i < domains.Count(); ++i) {
    counts[std::string(domains[i])] = domains.TimesMet(i);
  }
  return counts;
}

StringList CountedList() {
  return StringList(StringList::Order::kSorted, StringList::kMaxEntries,
                    StringList::Counting::kTimesMet);
}

// The domains of `path` in address mode, streamed as the CLI reads it.
Counts Streamed(const std::string& path, TextNotes* notes = nullptr) {
  StringList domains = CountedList();
  const TextNotes found = CollectDomainsFromFile(path, "", domains, kAddresses);
  if (notes != nullptr) *notes = found;
  return CountsOf(domains);
}

// The same, loaded first as the window loads it.
Counts Loaded(const std::string& path, TextNotes* notes = nullptr) {
  StringList lines;
  const TextNotes found = LoadLinesFromFile(lines, path, Progress(), true);
  if (notes != nullptr) *notes = found;
  StringList domains = CountedList();
  CollectDomains(lines, "", domains, kAddresses);
  return CountsOf(domains);
}

std::string Fixture(const std::string& name) {
  return std::string(DOMAINSAMMLER_TEST_RECORDS) + "/" + name;
}

// "domain;count" lines.
Counts ExpectedOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  Counts counts;
  for (std::string line; std::getline(in, line);) {
    const std::size_t semicolon = line.rfind(';');
    counts[line.substr(0, semicolon)] = std::stoull(line.substr(semicolon + 1));
  }
  return counts;
}

TEST(RecordFormatsTest, ExportsOfOtherProgramsGiveTheirAddressesDomains) {
  for (const std::string name :
       {"vobject.vcf", "vobject.vcf.gz", "ldif.ldif", "mailbox.mbox",
        "nachricht.eml", "kontakte.json", "adressen.txt.gz"}) {
    SCOPED_TRACE(name);
    const Counts expected =
        ExpectedOf(Fixture(name.substr(0, name.rfind('.')) + ".domains"));
    ASSERT_FALSE(expected.empty());
    TextNotes notes;
    EXPECT_EQ(Streamed(Fixture(name), &notes), expected);
    EXPECT_TRUE(notes.problems.empty());
    EXPECT_EQ(Loaded(Fixture(name)), expected);
  }
}

// Each row: a file's text, and the domains and counts it gives.
struct Row {
  const char* shape;
  std::string text;
  Counts domains;
};

const Row kRows[] = {
    // vCard 3.0 folds lines at 75 octets (RFC 2426 2.6).
    {"vCard, gefaltet",
     "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Koala\r\nEMAIL;TYPE=INTERNET:sales@koala"
     "-imports.c\r\n om.au\r\nEND:VCARD\r\n",
     {{"koala-imports.com.au", 1}}},
    // vCard 2.1 writes umlauts quoted-printable, soft line breaks included.
    {"vCard 2.1, QP in UTF-8",
     "BEGIN:VCARD\r\nVERSION:2.1\r\nEMAIL;INTERNET;CHARSET=UTF-8;ENCODING="
     "QUOTED-PRINTABLE:info@b=C3=A4ckerei-m=\r\n=C3=BCl=\r\nler.de\r\n"
     "END:VCARD\r\n",
     {{"b\xC3\xA4"
       "ckerei-m\xC3\xBCller.de",
       1}}},
    // Latin-1 beside UTF-8 in one card: each value in its own charset.
    {"vCard 2.1, QP in Latin-1",
     "BEGIN:VCARD\nVERSION:2.1\nEMAIL;CHARSET=ISO-8859-1;QUOTED-PRINTABLE:"
     "a@m=FCnchen.de\nEMAIL;CHARSET=UTF-8:b@k\xC3\xB6ln.de\nEND:VCARD\n",
     {{"m\xC3\xBCnchen.de", 1}, {"k\xC3\xB6ln.de", 1}}},
    {"vCard 4.0, Gruppe und Base64",
     "BEGIN:VCARD\nVERSION:4.0\nitem1.EMAIL;TYPE=work:a@b.de\n"
     "X-MAIL;ENCODING=b:eEBtw7xuY2hlbi5kZQ==\nEMAIL:A@B.DE\nEND:VCARD\n",
     {{"b.de", 1}, {"m\xC3\xBCnchen.de", 1}}},
    // vCard 2.1's bare parameter values; "\n" in a value is a line break.
    {"vCard 2.1, BASE64 ohne ENCODING, Escapes",
     "BEGIN:VCARD\nVERSION:2.1\nEMAIL;INTERNET;BASE64:YUBtw7xuY2hlbi5kZQ==\n"
     "NOTE:Vertrieb\\, Einkauf: a@b.de\\nc@d.de\nEND:VCARD\n",
     {{"m\xC3\xBCnchen.de", 1}, {"b.de", 1}, {"d.de", 1}}},
    // One line per card: the same address in two cards counts twice.
    {"vCard, zwei Karten",
     "BEGIN:VCARD\nEMAIL:a@b.de\nEND:VCARD\nBEGIN:VCARD\nEMAIL:a@b.de\n"
     "END:VCARD\n",
     {{"b.de", 2}}},
    // RFC 2849's example 2: a folded value; "::" is Base64 (example 3).
    {"LDIF, gefaltet und Base64",
     "version: 1\ndn:cn=Barbara Jensen, ou=Product Development, dc=airius, "
     "dc=com\nmail: bjensen@air\n ius.com\n\ndn:: bWFpbD1hQG3DvG5jaGVuLmRl\n"
     "mail:: YUBtw7xuY2hlbi5kZQ==\n",
     {{"airius.com", 1}, {"m\xC3\xBCnchen.de", 1}}},
    // RFC 2047's own examples (section 8), in a message of two.
    {"Mail, RFC 2047",
     "From: =?US-ASCII?Q?Keith_Moore?= <moore@cs.utk.edu>\r\n"
     "To: =?ISO-8859-1?Q?Keld_J=F8rn_Simonsen?= <keld@dkuug.dk>\r\n"
     "CC: =?ISO-8859-1?Q?Andr=E9?= Pirard <PIRARD@vm1.ulg.ac.be>\r\n"
     "Subject: =?ISO-8859-1?B?SWYgeW91IGNhbiByZWFkIHRoaXMgeW8=?=\r\n"
     "Message-ID: <1@host.example.com>\r\n\r\nBody an x@body.de\r\n"
     "From: Weitergeleitet <w@body.de>\r\n",
     {{"cs.utk.edu", 1}, {"dkuug.dk", 1}, {"vm1.ulg.ac.be", 1}}},
    {"Mail, B-Wort, Resent, gefaltet",
     "Return-Path: <bounce@bounce.example.com>\n"
     "Received: from mx.example.net (mx.example.net [192.0.2.1])\n"
     "From: =?UTF-8?B?SsO8cmdlbg==?= <j@m=?UTF-8?Q?=C3=BC?=nchen.de>\n"
     "To: a@b.de,\n c@d.de\nResent-Cc: e@f.de\n"
     "DKIM-Signature: v=1; d=dkim.example.org; i=@dkim.example.org\n\n"
     "From a@body.de\n",
     {{"m\xC3\xBCnchen.de", 1}, {"b.de", 1}, {"d.de", 1}, {"f.de", 1}}},
    {"mbox",
     "From a@x.de Thu Jan  1 00:00:00 2026\nFrom: a@b.de\nTo: c@d.de\n\n"
     "Text\n>From a@b.de\n\nFrom a@x.de Fri Jan  2 00:00:00 2026\n"
     "From: a@b.de\n\n",
     {{"b.de", 2}, {"d.de", 1}}},
    {"JSON, \\u-Folgen",
     "[{\"mail\": \"a\\u0040m\\u00fcnchen.de\", \"name\": \"\\ud83d\\ude00\"},"
     " {\"a@key.de\": \"x\\/y@b.de\", \"n\": 1, \"t\": true, \"m\": "
     "\"a@m\xC3\xBCnchen.de\"}]",
     {{"m\xC3\xBCnchen.de", 2}, {"b.de", 1}}},
    {"JSON, Objekte je Zeile",
     "{\"mail\": \"a@b.de\"}\n{\"mail\": \"a@b.de\"}\n",
     {{"b.de", 2}}},
    {"UTF-16 ohne BOM",
     std::string("a\0@\0b\0.\0d\0e\0\n\0c\0@\0\xFC\0.\0d\0e\0", 26),
     {{"b.de", 1}, {"\xC3\xBC.de", 1}}},
    {"UTF-16BE ohne BOM", std::string("\0a\0@\0b\0.\0d\0e", 12), {{"b.de", 1}}},
    {"NUL beendet eine Zeile",
     std::string("a@b.de\0c@d.de\nx\0", 17),
     {{"b.de", 1}, {"d.de", 1}}},
};

TEST(RecordFormatsTest, EachShapeGivesItsRecordsDomains) {
  test::TempDir dir;
  const std::string path = dir.File("datei");
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.shape);
    test::WriteBytes(path, row.text);
    TextNotes notes;
    EXPECT_EQ(Streamed(path, &notes), row.domains);
    EXPECT_TRUE(notes.problems.empty()) << notes.problems.front();
    EXPECT_EQ(Loaded(path), row.domains);
  }
}

// A record's line is what the window's list shows: its values joined by
// tabs, each turned from its own charset or escapes into UTF-8.
TEST(RecordFormatsTest, RecordLineJoinsItsValuesInUtf8) {
  const struct {
    const char* shape;
    std::string text;
    std::string line;
  } rows[] = {
      {"vCard",
       "BEGIN:VCARD\nVERSION:2.1\nFN;CHARSET=ISO-8859-1:J\xFCrgen\n"
       "EMAIL;CHARSET=ISO-8859-1;QUOTED-PRINTABLE:a@m=FCnchen.de\n"
       "EMAIL;CHARSET=UTF-8:b@k\xC3\xB6ln.de\nEND:VCARD\n",
       "J\xC3\xBCrgen\ta@m\xC3\xBCnchen.de\tb@k\xC3\xB6ln.de"},
      {"JSON",
       "[{\"mail\": \"a\\u0040b.de\", \"name\": \"\\ud83d\\ude00 Zo\\u00eb\"}]",
       "a@b.de\t\xF0\x9F\x98\x80 Zo\xC3\xAB"},
      // Lone surrogates, one in the middle and one at the end of a value.
      {"JSON, einzelne Surrogate",
       "[{\"a\": \"x\\ude00y\", \"b\": \"z\\ud83d\"}]",
       "x\xEF\xBF\xBDy\tz\xEF\xBF\xBD"},
  };
  test::TempDir dir;
  const std::string path = dir.File("datei");
  for (const auto& row : rows) {
    SCOPED_TRACE(row.shape);
    test::WriteBytes(path, row.text);
    StringList lines;
    LoadLinesFromFile(lines, path, Progress(), true);
    EXPECT_EQ(test::Entries(lines), test::Lines{row.line});
  }
}

// Damage: what the valid part holds, and one message naming the file and
// the line.
TEST(RecordFormatsTest, DamageGivesTheValidPartAndSaysWhere) {
  const struct {
    const char* shape;
    std::string text;
    Counts domains;
    std::string message;
  } rows[] = {
      {"vCard ohne Ende",
       "BEGIN:VCARD\nEMAIL:a@b.de\nBEGIN:VCARD\nEMAIL:c@d.de\n",
       {{"b.de", 1}, {"d.de", 1}},
       "Zeile 1: die Karte endet nicht mit END:VCARD"},
      {"LDIF, kaputtes Base64",
       "dn: x\nmail: a@b.de\nmail:: %%%\n",
       {{"b.de", 1}},
       "Zeile 3: ungültiges Base64"},
      {"Mail, kaputtes MIME-Wort",
       "From: a@b.de\nTo: =?UTF-8?X?kaputt?= <c@d.de>\n\n",
       {{"b.de", 1}, {"d.de", 1}},
       "Zeile 2: ungültiges MIME-Wort (RFC 2047)"},
      {"JSON, offen",
       "[{\"m\": \"a@b.de\"},\n{\"m\": \"c@d.de\"",
       {{"b.de", 1}, {"d.de", 1}},
       "Zeile 2: JSON endet vor seinen schließenden Klammern"},
  };
  test::TempDir dir;
  const std::string path = dir.File("kaputt.txt");
  for (const auto& row : rows) {
    SCOPED_TRACE(row.shape);
    test::WriteBytes(path, row.text);
    for (const bool streamed : {true, false}) {
      TextNotes notes;
      EXPECT_EQ(streamed ? Streamed(path, &notes) : Loaded(path, &notes),
                row.domains);
      ASSERT_EQ(notes.problems.size(), 1u);
      EXPECT_EQ(notes.problems[0], "Datei " + path + ", " + row.message);
    }
  }
}

TEST(RecordFormatsTest, CutOrBombingGzipGivesWhatCameBeforeAndSaysSo) {
  for (const bool streamed : {true, false}) {
    TextNotes notes;
    const std::string cut = Fixture("abgeschnitten.txt.gz");
    const Counts from_cut = streamed ? Streamed(cut, &notes) : Loaded(cut);
    EXPECT_EQ(from_cut.count("firma0.de"), 1u);
    if (streamed) {
      ASSERT_EQ(notes.problems.size(), 1u);
      EXPECT_NE(notes.problems[0].find(" ist unvollständig (gzip); gelesen "
                                       "bis Zeile "),
                std::string::npos);
    }
    const std::string bomb = Fixture("bombe.txt.gz");
    EXPECT_EQ(streamed ? Streamed(bomb, &notes) : Loaded(bomb, &notes),
              (Counts{{"zeile.de", 1}}));
    ASSERT_EQ(notes.problems.size(), 1u);
    EXPECT_NE(notes.problems[0].find("mehr als 250-mal so groß wie gepackt"),
              std::string::npos);
  }
}

// The rule of lines reads a gzip file's lines too, and tells where a NUL
// byte cut the text, and what a file was.
TEST(RecordFormatsTest, RuleOfLinesInflatesAndNamesWhatItRead) {
  StringList domains;
  EXPECT_TRUE(
      CollectDomainsFromFile(Fixture("adressen.txt.gz"), "", domains).gzip);
  EXPECT_EQ(domains.Count(), 5u);
  test::TempDir dir;
  const std::string path = dir.File("abbruch.txt");
  std::string text = "a@b.de\r\n";
  for (int i = 0; i < 600; ++i) text += "c@d.de\n";
  test::WriteBytes(path, text + std::string("x\0y@z.de\n", 9));
  // Past the first chunk read, a file's lines are counted again, a gzip
  // file's as it is inflated.
  for (const std::string& file : {path, Fixture("abbruch.txt.gz")}) {
    for (const bool streamed : {true, false}) {
      StringList list;
      const TextNotes notes =
          streamed ? CollectDomainsFromFile(file, "", list)
                   : LoadLinesFromFile(list, file, Progress(), false);
      EXPECT_EQ(notes.nul_line, 602u) << file;
    }
  }
  StringList lines;
  EXPECT_EQ(LoadLinesFromFile(lines, Fixture("vobject.vcf"), Progress(), false)
                .records,
            RecordFormat::kVcard);
  EXPECT_EQ(test::Entries(lines)[0], "BEGIN:VCARD");
}

}  // namespace
}  // namespace core
