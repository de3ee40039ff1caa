#ifndef UTILITY_BEGINNING_TREE_H_
#define UTILITY_BEGINNING_TREE_H_

// Texts by their bytes, for the plan's questions of whether one pair's
// text can take part in another's occurrence.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace utility {

// Texts by their bytes, to ask of a text whether some text held is its
// beginning or begins with it: a tree of the texts' beginnings, each node
// a beginning, its children found by one table.
class BeginningTree {
 public:
  // Holds the first `depth` bytes of `text`, and `text` itself where it is
  // no longer.
  void Insert(std::string_view text, std::size_t depth) {
    std::uint32_t node = 0;
    const std::size_t held = std::min(depth, text.size());
    for (std::size_t i = 0; i < held; ++i) {
      const std::uint64_t edge =
          std::uint64_t{node} << 8 | static_cast<unsigned char>(text[i]);
      std::size_t slot = SlotOf(edge);
      while (edges_[slot] != kFree && edges_[slot] != edge) {
        slot = (slot + 1) & (edges_.size() - 1);
      }
      if (edges_[slot] == kFree) {
        edges_[slot] = edge;
        children_[slot] = static_cast<std::uint32_t>(ends_.size());
        ends_.push_back(false);
        if (2 * ends_.size() > edges_.size()) {
          Grow();
          slot = Find(edge);
        }
      }
      node = children_[slot];
    }
    if (held == text.size()) {
      ends_[node] = true;
    }
  }

  // Whether some text held begins `text`, or `text` begins one (or the
  // first `depth` bytes of one).
  bool MeetsBeginning(std::string_view text) const {
    std::uint32_t node = 0;
    for (char byte : text) {
      const std::size_t slot =
          Find(std::uint64_t{node} << 8 | static_cast<unsigned char>(byte));
      if (slot == kNone) {
        return false;
      }
      node = children_[slot];
      if (ends_[node]) {
        return true;
      }
    }
    return true;
  }

  std::size_t size() const { return ends_.size(); }

  void Clear() {
    edges_.assign(kFirstSlots, kFree);
    children_.assign(kFirstSlots, 0);
    ends_.assign(1, false);
  }

 private:
  static constexpr std::uint64_t kFree = ~std::uint64_t{0};
  static constexpr std::size_t kNone = ~std::size_t{0};
  static constexpr std::size_t kFirstSlots = 64;

  std::size_t SlotOf(std::uint64_t edge) const {
    return static_cast<std::size_t>((edge * 0x9E3779B97F4A7C15ull) >> 32) &
           (edges_.size() - 1);
  }

  std::size_t Find(std::uint64_t edge) const {
    for (std::size_t slot = SlotOf(edge);;
         slot = (slot + 1) & (edges_.size() - 1)) {
      if (edges_[slot] == edge) {
        return slot;
      }
      if (edges_[slot] == kFree) {
        return kNone;
      }
    }
  }

  void Grow() {
    std::vector<std::uint64_t> edges(2 * edges_.size(), kFree);
    std::vector<std::uint32_t> children(edges.size());
    edges.swap(edges_);
    children.swap(children_);
    for (std::size_t old = 0; old < edges.size(); ++old) {
      if (edges[old] != kFree) {
        std::size_t slot = SlotOf(edges[old]);
        while (edges_[slot] != kFree) {
          slot = (slot + 1) & (edges_.size() - 1);
        }
        edges_[slot] = edges[old];
        children_[slot] = children[old];
      }
    }
  }

  std::vector<std::uint64_t> edges_ =
      std::vector<std::uint64_t>(kFirstSlots, kFree);
  std::vector<std::uint32_t> children_ =
      std::vector<std::uint32_t>(kFirstSlots);
  std::vector<bool> ends_ = std::vector<bool>(1, false);
};

}  // namespace utility

#endif  // UTILITY_BEGINNING_TREE_H_
