#include "utility/bytes.h"

#include <algorithm>

namespace utility {

char* Bytes::Reserve(std::size_t size) {
  if (size > capacity_) {
    const std::size_t capacity = std::max(size, capacity_ * 2);
    // The old room goes first, so that the new one can fit where memory is
    // short; none is claimed until it is had.
    data_.reset();
    capacity_ = 0;
    size_ = 0;
    data_ = std::make_unique_for_overwrite<char[]>(capacity);
    capacity_ = capacity;
  }
  return data_.get();
}

void Bytes::Swap(Bytes& other) noexcept {
  std::swap(data_, other.data_);
  std::swap(capacity_, other.capacity_);
  std::swap(size_, other.size_);
}

}  // namespace utility
