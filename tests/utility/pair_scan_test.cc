// The one-reading search against a plain one, with and without the vector
// unit, on random texts long enough to be read sixty-four bytes at a time;
// and the lines it measures as it reads, against a plain measure.

#include "utility/pair_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/expect_raises.h"

namespace utility {
namespace {

using Occurrences = std::vector<std::pair<std::size_t, int>>;

// Every search text that occurs at each place, in their order.
Occurrences PlainFindEvery(std::string_view text,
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

// Each place where a search text occurs, with the first that does.
Occurrences PlainFind(std::string_view text,
                      const std::vector<std::string_view>& searches) {
  Occurrences found;
  for (const auto& occurrence : PlainFindEvery(text, searches)) {
    if (found.empty() || found.back().first != occurrence.first) {
      found.push_back(occurrence);
    }
  }
  return found;
}

Occurrences FindEvery(const PairScan& scan, std::string_view text) {
  Occurrences found;
  for (std::size_t at = 0; at < text.size(); ++at) {
    scan.ForEachAt(text, at, [&](unsigned k) {
      found.emplace_back(at, static_cast<int>(k));
    });
  }
  return found;
}

Occurrences FindAll(const PairScan& scan, std::string_view text) {
  Occurrences found;
  PairScan::Found lists;
  const std::size_t count = scan.Find(text, lists);
  for (std::size_t k = 0; k < count; ++k) {
    found.emplace_back(lists.places[k], lists.texts[k]);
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
    // Read also short of its end, where the bytes beyond may finish a
    // search text that must not be found.
    const std::string_view cut = std::string_view(text).substr(
        0, text.size() - std::min<std::size_t>(text.size(), small(random) % 6));
    for (bool vector_unit : {true, false}) {
      PairScan scan(searches, vector_unit);
      EXPECT_EQ(FindAll(scan, text), PlainFind(text, searches)) << vector_unit;
      EXPECT_EQ(FindAll(scan, cut), PlainFind(cut, searches)) << vector_unit;
    }
  }
}

// Texts that begin alike, hold one another or are the same: a place
// names the first of them given that occurs there, and the others that do
// are asked for apart; so for any number of texts, by nibbles or by keys.
TEST(PairScan, NamesTheFirstTextThatOccursAtAPlace) {
  const std::string_view kText =
      "acb abc abd \x83\x42 abcabd aab\x83\x41yz \x83\x41 x";
  const std::vector<std::string_view> kCases[] = {
      {"abc", "abd"},
      {"ab", "ab"},
      {"a", "ab"},
      {"ab", "a"},
      {"a", "a"},
      {"x", "\x83\x41yz", "\x83\x41"},
      {"\x83\x41", "\x83\x41yz"},
      {"abc", "acb", "b"},
      {"abcabd", "abc", "cab", "ab", "bd"},
  };
  for (const std::vector<std::string_view>& searches : kCases) {
    SCOPED_TRACE(testing::PrintToString(searches));
    for (bool vector_unit : {true, false}) {
      const PairScan scan(searches, vector_unit);
      EXPECT_EQ(FindAll(scan, kText), PlainFind(kText, searches));
      EXPECT_EQ(FindEvery(scan, kText), PlainFindEvery(kText, searches));
    }
  }
  EXPECT_RAISES(PairScan scan({"", "b"}), 5);  // an empty text is refused

  // Thousands of texts, more starts than the nibbles tell apart, with one
  // start shared by many and texts that begin others, up to the text's last
  // byte, where fewer bytes are left than a key has.
  static const char kBytes[] = {'a', 'b', 'c',    'd',    'e',   'f',
                                'g', 'x', '\x83', '\x41', '\x5C'};
  std::mt19937 random(20261222);
  auto text_of = [&](std::size_t length) {
    std::string text;
    while (text.size() < length) {
      text += kBytes[random() % sizeof kBytes];
    }
    return text;
  };
  std::vector<std::string> owned;
  for (int n = 0; n < 3000; ++n) {
    owned.push_back(text_of(1 + random() % 6));
  }
  const std::string text = text_of(400);
  for (std::size_t shortest : {1, 2, 3, 4}) {
    std::vector<std::string_view> searches;
    for (const std::string& search : owned) {
      if (search.size() >= shortest) {
        searches.push_back(search);
      }
    }
    const Occurrences expected = PlainFind(text, searches);
    for (bool vector_unit : {true, false}) {
      SCOPED_TRACE(testing::Message() << shortest << " " << vector_unit);
      const PairScan scan(searches, vector_unit);
      EXPECT_EQ(FindAll(scan, text), expected);
      EXPECT_EQ(FindEvery(scan, text.substr(0, 300)),
                PlainFindEvery(text.substr(0, 300), searches));
    }
  }
}

// The longest line without its CR LF when every line ends so, else npos.
std::size_t PlainLongestCrLfLine(std::string_view text) {
  std::size_t longest = 0;
  std::size_t line = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '\n') {
      if (at == line || text[at - 1] != '\r') {
        return std::string_view::npos;
      }
      longest = std::max(longest, at - 1 - line);
      line = at + 1;
    }
  }
  return line == text.size() ? longest : std::string_view::npos;
}

TEST(PairScan, MeasuresTheLinesAsItReads) {
  std::mt19937 random(20261221);
  const std::vector<std::string_view> searches = {"ab", "\r\n\r", "q"};
  // Lines of CR LF, now and then an LF alone, a CR alone or no line end at
  // the end; some lines near the text limit, whose measure must be exact.
  for (int round = 0; round < 600; ++round) {
    std::string text;
    const int lines = static_cast<int>(random() % 12);
    for (int n = 0; n < lines; ++n) {
      const std::size_t length = random() % 8 == 0   ? 32700 + random() % 136
                                 : random() % 2 == 0 ? random() % 70
                                                     : random() % 300;
      std::string line(length, 'a');
      for (char& byte : line) {
        byte = "abq\x82\xa0"[random() % 5];
      }
      text += line;
      const unsigned end = static_cast<unsigned>(random() % 40);
      text += end == 0 ? "\n" : end == 1 ? "\r" : end == 2 ? "" : "\r\n";
    }
    if (random() % 6 == 0 && !text.empty()) {
      text.pop_back();
    }
    if (random() % 10 == 0) {
      text.insert(0, "\n");
    }
    SCOPED_TRACE(round);
    const std::size_t expected = PlainLongestCrLfLine(text);
    for (bool vector_unit : {true, false}) {
      PairScan scan(searches, vector_unit);
      std::size_t longest = 0;
      PairScan::Found lists;
      scan.Find(text, lists, &longest);
      EXPECT_EQ(LongestCrLfLine(text) | 63, expected | 63);
      if (expected == std::string_view::npos) {
        EXPECT_EQ(longest, expected) << vector_unit;
      } else {
        // Measured with the six low bits set, over-estimated, never under.
        EXPECT_EQ(longest | 63, expected | 63) << vector_unit;
        EXPECT_GE(longest, expected) << vector_unit;
      }
    }
  }
}

}  // namespace
}  // namespace utility
