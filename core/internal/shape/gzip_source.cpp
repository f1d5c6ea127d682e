#include "core/internal/shape/gzip_source.h"

#include <algorithm>
#include <limits>
#include <new>
#include <utility>

#include "core/internal/sheet/zip_archive.h"

namespace core::internal {
namespace {

constexpr unsigned char kMagic[] = {0x1F, 0x8B, 0x08};  // gzip, deflate
// zlib's window bits for a gzip wrapper around the largest window.
constexpr int kGzipWindow = 15 + 16;

}  // namespace

bool BeginsGzip(std::string_view first) {
  return first.size() >= sizeof kMagic &&
         std::equal(std::begin(kMagic), std::end(kMagic), first.begin(),
                    [](unsigned char a, char b) {
                      return a == static_cast<unsigned char>(b);
                    });
}

GzipSource::GzipSource(ByteSource& packed, std::string name)
    : packed_(packed), name_(std::move(name)) {
  if (inflateInit2(&stream_, kGzipWindow) != Z_OK) throw std::bad_alloc();
}

GzipSource::~GzipSource() { inflateEnd(&stream_); }

void GzipSource::Stop(std::string_view what) {
  ended_ = true;
  problem_ = "Datei " + name_ + " " + std::string(what) +
             "; gelesen bis Zeile " + std::to_string(line_ends_ + 1);
}

bool GzipSource::Refill() {
  const std::size_t got = packed_.Read(input_, sizeof input_);
  packed_read_ += got;
  stream_.next_in = reinterpret_cast<Bytef*>(input_);
  stream_.avail_in = static_cast<uInt>(got);
  return got > 0;
}

bool GzipSource::NextMember() {
  if (stream_.avail_in == 0 && !Refill()) return false;
  // What follows the last member may be padding, not another one.
  if (stream_.next_in[0] != kMagic[0]) return false;
  inflateReset(&stream_);
  return true;
}

std::size_t GzipSource::Read(char* into, std::size_t size) {
  size = std::min<std::size_t>(size, std::numeric_limits<uInt>::max());
  stream_.next_out = reinterpret_cast<Bytef*>(into);
  stream_.avail_out = static_cast<uInt>(size);
  while (!ended_ && stream_.avail_out == size) {
    if (stream_.avail_in == 0 && !Refill()) {
      if (in_member_) Stop("ist unvollständig (gzip)");
      ended_ = true;
      break;
    }
    in_member_ = true;
    const int result = inflate(&stream_, Z_NO_FLUSH);
    if (result == Z_MEM_ERROR) throw std::bad_alloc();
    if (result == Z_STREAM_END) {
      in_member_ = false;
      if (!NextMember()) ended_ = true;
    } else if (result != Z_OK && result != Z_BUF_ERROR) {
      Stop("ist beschädigt (gzip)");
    }
  }
  const std::size_t made = size - stream_.avail_out;
  inflated_ += made;
  line_ends_ += static_cast<std::uint64_t>(std::count(into, into + made, '\n'));
  if (inflated_ > kInflateAllowance &&
      (inflated_ - kInflateAllowance) / kInflateRatio > packed_read_) {
    Stop("wird nicht weiter gelesen: entpackt wäre sie mehr als " +
         std::to_string(kInflateRatio) + "-mal so groß wie gepackt");
  }
  return made;
}

}  // namespace core::internal
