#ifndef DOMAINSAMMLER_TESTS_SUPPORT_TEMP_DIR_H_
#define DOMAINSAMMLER_TESTS_SUPPORT_TEMP_DIR_H_

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

// Paths in tests are UTF-8 strings, as the program takes them; these turn
// them into the system's paths and back, so that names with umlauts work on
// Windows too.
namespace test {

inline std::filesystem::path PathOf(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string Utf8(const std::filesystem::path& path) {
  const std::u8string utf8 = path.u8string();
  return std::string(utf8.begin(), utf8.end());
}

// A fresh directory that is removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::random_device random;
    do {
      path_ = std::filesystem::temp_directory_path() /
              ("domainsammler-" + std::to_string(random()));
    } while (!std::filesystem::create_directory(path_));
  }
  // The folder `name` in the temporary folder: the child of a death test
  // on Windows runs the test from its start, and finds its parent's folder
  // under the same name. Made afresh unless `for_child`.
  TempDir(std::string_view name, bool for_child)
      : path_(std::filesystem::temp_directory_path() / PathOf(name)) {
    if (!for_child) std::filesystem::remove_all(path_);
    std::filesystem::create_directory(path_);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

  const std::filesystem::path& path() const { return path_; }
  std::string File(std::string_view name) const {
    return Utf8(path_ / PathOf(name));
  }

 private:
  std::filesystem::path path_;
};

// The names in `dir`, sorted.
inline std::vector<std::string> FilesIn(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(Utf8(entry.path().filename()));
  }
  std::sort(names.begin(), names.end());
  return names;
}

inline void WriteBytes(const std::string& path, std::string_view bytes) {
  std::ofstream(PathOf(path), std::ios::binary) << bytes;
}

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(PathOf(path), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace test

#endif  // DOMAINSAMMLER_TESTS_SUPPORT_TEMP_DIR_H_
