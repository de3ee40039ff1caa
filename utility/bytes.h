#ifndef UTILITY_BYTES_H_
#define UTILITY_BYTES_H_

// A buffer written by address, with room made once for the most a
// rewriting can write: a rewritten text is mostly short pieces between
// occurrences, each written without a check of its length.

#include <cstddef>
#include <memory>
#include <string_view>
#include <utility>

namespace utility {

class Bytes {
 public:
  // Room for `size` bytes; what was held is gone when the room grows.
  // Raises std::bad_alloc, the buffer then empty, when there is no room.
  char* Reserve(std::size_t size);
  void SetSize(std::size_t size) { size_ = size; }
  std::string_view View() const { return {data_.get(), size_}; }
  // Whether `view` is what these bytes hold.
  bool Holds(std::string_view view) const {
    return view.data() == data_.get() && view.size() == size_;
  }
  void Swap(Bytes& other) noexcept;

 private:
  std::unique_ptr<char[]> data_;
  std::size_t capacity_ = 0;
  std::size_t size_ = 0;
};

}  // namespace utility

#endif  // UTILITY_BYTES_H_
