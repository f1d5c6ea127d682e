#include "core/internal/collect/stream_collection.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "core/domain_collection.h"
#include "core/failure.h"
#include "core/internal/base/byte_scan.h"
#include "core/internal/io/file_io.h"
#include "core/internal/store/fold_hash.h"
#include "core/line_files.h"
#include "tests/support/string_lists.h"
#include "tests/support/temp_dir.h"

namespace core {
namespace {

using std::string_literals::operator""s;
using test::Entries;
using test::Lines;

// An open file that reads `bytes` from the start.
internal::UniqueFile FileOf(const std::string& bytes) {
  // One directory and one file name serve every call, so a call overwrites the bytes of the one
  // before. Both callers close their file before the next call, which keeps the rewrite away from
  // a file still being read.
  static const test::TempDir dir;
  const std::string path = dir.File("addresses.txt");
  test::WriteBytes(path, bytes);
  internal::UniqueFile file = internal::OpenForReading(path);
  EXPECT_TRUE(file.valid());
  return file;
}

// The domains that loading `bytes` and then collecting would add.
Lines LoadedAndCollected(const std::string& bytes, std::string_view exceptions,
                         std::size_t capacity, bool* refused,
                         StringList::Order order = StringList::Order::kSorted) {
  StringList lines;
  // The temporary file stays open until the end of this statement, so its descriptor is valid for
  // the whole load. Loading stands outside the try block: a Failure here fails the test instead of
  // counting as a refusal.
  LoadLinesFromDescriptor(lines, FileOf(bytes).get(), "x");
  StringList result(order, capacity);
  *refused = false;
  try {
    CollectDomains(lines, exceptions, result);
  } catch (const Failure&) {
    *refused = true;
  }
  // Entries added before a refusal are returned too, so the comparison covers where a run stopped,
  // not just that it stopped.
  return Entries(result);
}

Lines Streamed(const std::string& bytes, std::string_view exceptions,
               std::size_t capacity, std::size_t chunk, bool* refused,
               StringList::Order order = StringList::Order::kSorted) {
  StringList result(order, capacity);
  const internal::UniqueFile file = FileOf(bytes);
  *refused = false;
  try {
    internal::CollectFromDescriptor(file.get(), "x", exceptions, result, chunk);
  } catch (const Failure&) {
    *refused = true;
  }
  return Entries(result);
}

// Lines cut anywhere by the chunks, and whatever the chunk size, the
// streamed run adds what loading and collecting adds.
TEST(StreamCollectionTest, AddsWhatLoadingAndCollectingAdds) {
  const std::string long_domain(300, 'L');
  // The s suffix keeps the bytes after an embedded NUL, where a plain literal would end. The long
  // domains span at least 34 chunks of nine bytes, and the second differs from the first only
  // after 300 shared bytes.
  const std::string cases[] = {
      "",
      "a@b.de",
      "a@b.de\r\nc@D.de\rno\ne@f.de\n",
      "x@" + long_domain + "\r\ny@" + long_domain + "tail\n",
      "a@b.de\n@\n@\nc@d\xE4.de\0z@hidden.de\nq@x.de"s,
      "nul@inside\0"s + "the domain\n",
      "one@two@three.de\r\n\r\n\n\rlast@line.de",
      "a@gmx.de\nb@web.de\nc@example.com\nd@b.com\n",
  };
  for (const std::string& bytes : cases) {
    for (const std::size_t capacity : {std::size_t{1} << 20, std::size_t{2}}) {
      bool loaded_refused = false;
      const Lines expected = LoadedAndCollected(bytes, kDefaultExceptions,
                                                capacity, &loaded_refused);
      // Size 1 cuts between every two bytes, so also between CR and LF and right after an @.
      for (std::size_t chunk = 1; chunk <= 9; ++chunk) {
        bool refused = false;
        EXPECT_EQ(
            Streamed(bytes, kDefaultExceptions, capacity, chunk, &refused),
            expected)
            << testing::PrintToString(bytes) << " chunk " << chunk;
        EXPECT_EQ(refused, loaded_refused);
      }
    }
  }
}

// Chunks of 64 KiB or more are scanned in parallel, until the result could
// fill up; then one thread goes on in line order, and the list refuses what
// it refuses then.
TEST(StreamCollectionTest, ParallelAddsWhatOneAdds) {
  std::mt19937 random(11);
  std::string bytes;
  for (int i = 0; i < 200'000; ++i) {
    const unsigned n = random() % 400'000;
    bytes += n % 11 == 0 ? "u@GMX.de" : "u@";
    if (n % 50 == 0) bytes += std::string(200, 'P');  // cut by many chunks
    bytes += n % 2 == 0 ? 'D' : 'd';
    bytes += std::to_string(n);
    bytes += n % 3 == 0 ? ".de\r\n" : ".de\n";
  }
  const std::string cut_by_nul =
      bytes.substr(0, bytes.size() / 2) + '\0' + bytes.substr(bytes.size() / 2);
  for (const std::string& text : {bytes, cut_by_nul}) {
    for (const std::size_t capacity :
         {StringList::kMaxEntries, std::size_t{100'000}}) {
      bool loaded_refused = false;
      const Lines expected = LoadedAndCollected(text, kDefaultExceptions,
                                                capacity, &loaded_refused);
      for (const std::size_t chunk :
           {std::size_t{64} << 10, (std::size_t{64} << 10) + 7}) {
        bool refused = false;
        EXPECT_EQ(Streamed(text, kDefaultExceptions, capacity, chunk, &refused),
                  expected)
            << capacity << " chunk " << chunk;
        EXPECT_EQ(refused, loaded_refused);
      }
    }
  }
}

TEST(StreamCollectionTest, ListInOrderOfComingGetsDomainsInLineOrder) {
  std::string bytes;
  for (int i = 0; i < 100'000; ++i) {
    bytes += "u@d";
    // 37 and 500 share no factor, so the first 500 lines name d0, d37, d74 and so on, each of the
    // 500 domains once; later lines only repeat them.
    bytes += std::to_string(i * 37 % 500);
    bytes += '\n';
  }
  bool refused = false;
  const Lines streamed =
      Streamed(bytes, "", StringList::kMaxEntries, std::size_t{64} << 10,
               &refused, StringList::Order::kAsAdded);
  ASSERT_EQ(streamed.size(), 500u);
  // Entry i is the domain of line i: entry 14 is d18, since 14 * 37 = 518.
  for (std::size_t i = 0; i < streamed.size(); ++i) {
    EXPECT_EQ(streamed[i],
              std::string("d").append(std::to_string(i * 37 % 500)));
  }
}

TEST(StreamCollectionTest, UnreadableFileIsReportedAsOnLoad) {
  const test::TempDir dir;
  StringList result(StringList::Order::kSorted);
  const std::string folder = test::Utf8(dir.path());
  EXPECT_EQ(
      test::FailureOf([&] { CollectDomainsFromFile(folder, "", result); }),
      folder + " ist ein Ordner, keine Datei");
  EXPECT_EQ(test::FailureOf(
                [&] { CollectDomainsFromFile(dir.File("fehlt"), "", result); }),
            test::MissingFileMessage(dir.File("fehlt")));
}

// The sixteen-bytes-at-a-time scan marks what the byte loop marks.
TEST(ByteScanTest, FastScanMatchesPortableScan) {
  std::mt19937 random(3);
  const char alphabet[] = {'a', '@', '\r', '\n', '\0', '.', '\xE4', 'Z'};
  for (int round = 0; round < 2000; ++round) {
    std::string block(internal::kLineBlock, 'x');
    for (char& c : block) {
      if (random() % 6 == 0) c = alphabet[random() % sizeof alphabet];
    }
    // Every length from empty to a full block is tried, so a mark that just one scan sets beyond
    // size shows up.
    for (std::size_t size = 0; size <= block.size(); ++size) {
      const internal::LineBytes fast =
          internal::LineBytesOf(block.data(), size);
      const internal::LineBytes portable =
          internal::LineBytesOfPortable(block.data(), size);
      ASSERT_EQ(fast.ends, portable.ends) << size;
      ASSERT_EQ(fast.ats, portable.ats) << size;
      ASSERT_EQ(fast.crs, portable.crs) << size;
    }
  }
}

// Eight bytes at a time, every byte value folds as it does on its own, and
// the hash taken while folding is the hash of the folded copy.
TEST(FoldHashTest, FoldsEveryByteLikeTheByteRuleAndHashesTheCopy) {
  for (int value = 0; value < 256; ++value) {
    // The tested byte comes last, so the lengths put it at each place of an eight-byte word, and
    // in a tail after none, one or two whole words.
    for (std::size_t length = 1; length <= 17; ++length) {
      std::string text(length, 'Q');
      text[length - 1] = static_cast<char>(value);
      std::string expected = text;
      for (char& c : expected) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
      }
      std::string folded(length, '\0');
      const std::uint64_t hash =
          internal::CopyAndHash<true>(text, folded.data());
      ASSERT_EQ(folded, expected) << value << " " << length;
      ASSERT_EQ(hash, internal::HashBytes(expected));
    }
  }
}

TEST(FoldHashTest, TailWordHoldsTheBytesAsMemcpyDoes) {
  std::mt19937 random(9);
  for (int round = 0; round < 100; ++round) {
    char bytes[7];
    for (char& byte : bytes) byte = static_cast<char>(random());
    for (std::size_t left = 1; left <= 7; ++left) {
      // memcpy sets only the first left bytes, so the others must already be zero.
      std::uint64_t expected = 0;
      std::memcpy(&expected, bytes, left);
      ASSERT_EQ(internal::TailWord(bytes, left), expected) << left;
    }
  }
}

}  // namespace
}  // namespace core
