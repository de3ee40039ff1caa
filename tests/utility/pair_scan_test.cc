// The one-reading search against a plain one, with and without the vector
// unit, on random texts long enough to be read thirty-two bytes at a time.

#include "utility/pair_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace utility {
namespace {

using Occurrences = std::vector<std::pair<std::size_t, int>>;

Occurrences PlainFind(std::string_view text,
                      const std::vector<std::string_view>& searches) {
  Occurrences found;
  for (std::size_t at = 0; at < text.size(); ++at) {
    for (std::size_t k = 0; k < searches.size(); ++k) {
      if (text.substr(at, searches[k].size()) == searches[k]) {
        found.emplace_back(at, static_cast<int>(k));
      }
    }
  }
  return found;
}

Occurrences FindAll(PairScan& scan, std::string_view text) {
  Occurrences found;
  const std::size_t count = scan.Find(text);
  for (std::size_t k = 0; k < count; ++k) {
    found.emplace_back(scan.places()[k], scan.texts()[k]);
  }
  return found;
}

TEST(PairScan, FindsWhatAPlainSearchFinds) {
  // Bytes that share nibbles, so that the filter lets strangers through.
  static const char kBytes[] = {'a',    'b',    'q',    '\x81', '\x82', '\x91',
                                '\x41', '\x5C', '\x5B', '\xB1', '\x8F'};
  std::mt19937 random(20261221);
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kBytes - 1);
  std::uniform_int_distribution<int> small(0, 20);
  auto text_of = [&](std::size_t length) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) {
      text += kBytes[pick(random)];
    }
    return text;
  };
  for (int round = 0; round < 200; ++round) {
    // Search texts that begin unalike; now and then one of a single byte,
    // and in every third round one of about sixteen bytes, which the text
    // is then made to hold.
    const bool with_long = round % 3 == 0;
    std::vector<std::string> owned;
    std::set<std::string> starts;
    for (int k = 0, wanted = 1 + small(random) % 12; k < wanted; ++k) {
      std::string search = text_of(with_long && k == 0 ? 14 + small(random) % 8
                                                       : 1 + small(random) % 5);
      if (search.size() == 1 && round % 4 != 0) {
        continue;
      }
      bool unalike = true;
      for (const std::string& start : starts) {
        unalike &= search.compare(0, start.size(), start) != 0 &&
                   start.compare(0, std::min<std::size_t>(2, search.size()),
                                 search.substr(0, 2)) != 0;
      }
      if (unalike) {
        starts.insert(search.substr(0, 2));
        owned.push_back(search);
      }
    }
    std::vector<std::string_view> searches(owned.begin(), owned.end());
    std::string text = text_of(static_cast<std::size_t>(small(random)) * 30);
    if (with_long) {
      // Copies of it, and copies that differ only in the last byte.
      for (int copy = 0; copy < 4; ++copy) {
        std::string planted = owned.front();
        if (copy % 2 != 0) {
          planted.back() = planted.back() == 'a' ? 'b' : 'a';
        }
        text.insert(
            std::min(text.size(), static_cast<std::size_t>(small(random) * 13)),
            planted);
      }
    }
    SCOPED_TRACE(testing::PrintToString(owned) + " in " +
                 testing::PrintToString(text));
    const Occurrences expected = PlainFind(text, searches);
    for (bool vector_unit : {true, false}) {
      PairScan scan(searches, vector_unit);
      EXPECT_EQ(FindAll(scan, text), expected) << vector_unit;
    }
  }
}

}  // namespace
}  // namespace utility
