#pragma once
// A short list fixed when the program is compiled (the words a rule looks
// for, the rows it adds), for tables of such lists. A table of vectors is
// built on the heap by code that runs before main in every process, also
// in the command-line tool that only reads the history; a table of these is
// part of the program image and costs nothing until it is read.
#include <algorithm>
#include <array>
#include <cstddef>
#include <initializer_list>
#include <stdexcept>

namespace qb {

template <class T, std::size_t Capacity>
class FixedList {
 public:
  // More items than Capacity in a constant table stops the compilation.
  constexpr FixedList(std::initializer_list<T> items) : size_(items.size()) {
    if (items.size() > Capacity) throw std::length_error("FixedList holds fewer items");
    std::copy(items.begin(), items.end(), items_.begin());
  }

  constexpr const T* begin() const { return items_.data(); }
  constexpr const T* end() const { return items_.data() + size_; }
  constexpr std::size_t size() const { return size_; }

 private:
  std::array<T, Capacity> items_{};
  std::size_t size_;
};

}  // namespace qb
