#ifndef DOMAINSAMMLER_CORE_INTERNAL_SHAPE_READ_AHEAD_SOURCE_H_
#define DOMAINSAMMLER_CORE_INTERNAL_SHAPE_READ_AHEAD_SOURCE_H_

#include <cstddef>
#include <exception>
#include <memory>

#include "core/internal/base/helper_thread.h"
#include "core/internal/shape/byte_source.h"

namespace core::internal {

// Reads `inner` on a helper thread one block ahead of its reader, so that
// making the bytes (inflating) overlaps what the reader does with them.
// `inner` is read only on the helper, and only while Read() or Settle()
// waits for it; what it threw is thrown by the Read() that reaches it.
class ReadAheadSource final : public ByteSource {
 public:
  // Throws std::bad_alloc.
  ReadAheadSource(ByteSource& inner, std::unique_ptr<HelperThread> helper);
  ~ReadAheadSource() override;
  ReadAheadSource(const ReadAheadSource&) = delete;
  ReadAheadSource& operator=(const ReadAheadSource&) = delete;

  std::size_t Read(char* into, std::size_t size) override;

  // Waits until the helper has left `inner`, so that its state may be read
  // on this thread.
  void Settle();

 private:
  struct Block {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;
  };

  // Starts reading the next block into `back_`.
  void ReadNextAhead();
  // Fills `back_` from `inner_` as far as it goes.
  void Fill();

  ByteSource& inner_;
  Block front_;
  Block back_;
  std::size_t taken_ = 0;  // of front_
  bool started_ = false;
  bool reading_ = false;  // the helper fills back_
  bool ended_ = false;
  std::exception_ptr failure_;            // met by Settle(), thrown by Read()
  std::unique_ptr<HelperThread> helper_;  // last: ends before the rest
};

}  // namespace core::internal

#endif  // DOMAINSAMMLER_CORE_INTERNAL_SHAPE_READ_AHEAD_SOURCE_H_
