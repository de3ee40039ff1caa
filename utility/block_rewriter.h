#ifndef UTILITY_BLOCK_REWRITER_H_
#define UTILITY_BLOCK_REWRITER_H_

// Blocks of whole lines through a run's pairs, as one reader of the target
// sees them, one after the other: the part of the pass that each thread
// has for itself, over the plan that all of them share.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "shiftjis/text.h"
#include "utility/bytes.h"
#include "utility/pair_plan.h"
#include "utility/pair_scan.h"

namespace utility {

class BlockRewriter {
 public:
  // `plan` outlives the rewriter.
  explicit BlockRewriter(const PairPlan& plan)
      : plan_(plan), counts_(plan.size()), block_counts_(plan.size()) {}
  BlockRewriter(const BlockRewriter&) = delete;
  BlockRewriter& operator=(const BlockRewriter&) = delete;

  bool WholeLines() const { return plan_.WholeLines(); }

  // A block of whole lines through every pair (WholeLines only), every line
  // of the result ended by CR LF. The result is `block` itself or lies in
  // one of this rewriter's buffers, and holds until its next Rewrite or
  // TakeResult. Raises 5 for a line over the limit, or one that would be
  // after any pair, and where the block would grow past what one holds:
  // WriteLineByLine then tells.
  std::string_view Rewrite(std::string_view block);

  // Adds what the last Rewrite replaced to the counts: called once its
  // result is sure to be written, since a block that fails is done again
  // line by line, which counts for itself.
  void KeepCounts();

  // The replacements each pair made in the lines written so far:
  // WriteLineByLine's, and Rewrite's where kept.
  const std::vector<std::uint64_t>& counts() const { return counts_; }
  // Adds another rewriter's counts to these.
  void AddCounts(const std::vector<std::uint64_t>& counts);

  // Puts a result of Rewrite into `into`, which this rewriter no longer
  // touches: its own buffer where it can, a copy otherwise.
  void TakeResult(std::string_view result, Bytes& into);

  // The block line by line, each line written to the output file as soon
  // as it is rewritten, so that a failure leaves the lines before it
  // written. Raises 5 for a line too long, and what writing raises.
  void WriteLineByLine(std::string_view block);

 private:
  static constexpr std::size_t kUnmeasured = std::string_view::npos;
  enum class AtOnce { kNotCrLf, kUnchanged, kRewritten, kMightBeTooLong };

  // `block` through every stage, when each of its lines ends in CR LF;
  // nothing when a line ends otherwise. `longest` is the longest line, or
  // kUnmeasured: then the block is measured, by the first reading of it
  // where a stage has one.
  std::optional<std::string_view> RewriteBlock(std::string_view block,
                                               std::size_t longest);
  // `text` through the stage's pairs in one reading, into `out`; measures
  // the text as it reads it when `longest` is kUnmeasured. With `keep`,
  // leaves the replacements made in changes_.
  AtOnce RewriteAtOnce(const PairStage& stage, std::string_view text,
                       std::size_t& longest, Bytes& out, bool keep = false);
  // The same from the `count` places in found_.
  AtOnce RewriteFound(const PairStage& stage, std::string_view text,
                      std::size_t count, std::size_t& longest, Bytes& out,
                      bool keep);
  // `current` through the group's stages as far as they go together:
  // gives the stage from which the rest each read for themselves (the
  // group's end where none does), or nothing when a line does not end in
  // CR LF. RewriteGroup also frees the lists that keep too much room.
  std::optional<std::size_t> RewriteGroup(const StageGroup& group,
                                          std::string_view& current, int& in,
                                          int& at_once_in,
                                          std::size_t& longest);
  std::optional<std::size_t> ReadGroup(const StageGroup& group,
                                       std::string_view& current, int& in,
                                       int& at_once_in, std::size_t& longest);
  // After the group's stage `q` has rewritten its text into `text`.
  bool MoveLaterPlaces(const StageGroup& group, std::size_t q,
                       std::string_view text);
  // Notes that a later stage's list is to hold places.
  void Fill(std::uint32_t later);
  // One pair over `current` (held in texts_[in], or elsewhere for -1).
  void RewriteWithPair(std::size_t k, std::string_view& current, int& in,
                       std::size_t& longest);

  const PairPlan& plan_;
  // Where a result lies: the block itself, or one of the five buffers
  // below, all this rewriter's own. texts_ take the results of pairs
  // applied one at a time, at_once_ those of stages read at once, and
  // whole_ a block whose lines were ended by CR LF first.
  std::array<shiftjis::Text, 2> texts_;
  std::array<Bytes, 2> at_once_;
  Bytes whole_;
  // What the stages' scans find, one set for all of them.
  PairScan::Found found_;
  bool crlf_so_far_ = true;
  std::size_t most_grown_ = 0;  // what the block's rewriting may hold
  // By pair: kept, and of the block being rewritten; and by member of the
  // stage being read.
  std::vector<std::uint64_t> counts_;
  std::vector<std::uint64_t> block_counts_;
  std::vector<std::uint64_t> stage_counts_;
  std::vector<std::uint64_t> group_counts_;  // a composed run's room
  // The members replaced since a run of overlapping occurrences began.
  std::vector<std::uint16_t> logged_;
  // For a group: which of found_ the stage replaced, and where each
  // replacement was and where it is written.
  std::vector<std::uint32_t> replaced_;
  struct Change {
    std::uint32_t at;
    std::uint32_t end;      // of what was replaced
    std::uint32_t written;  // where the replacement is
    std::int32_t moved;     // how far the text after it has moved (within
                            // what a block's rewriting holds, MostGrown)
    std::uint16_t member;
  };
  std::vector<Change> changes_;
  // Where each later stage's members occur, in the text as it stands.
  struct Place {
    std::uint32_t at;
    std::uint16_t member;
    friend bool operator<(const Place& a, const Place& b) {
      return a.at != b.at ? a.at < b.at : a.member < b.member;
    }
  };
  std::vector<std::vector<Place>> lists_;
  std::vector<std::size_t> sizes_;  // of each before the places added
  // The later stages whose lists may hold places, and which those are.
  std::vector<std::uint32_t> filled_;
  std::vector<std::uint8_t> in_filled_;
  std::size_t places_ = 0;  // in all the lists
  std::size_t most_places_ = 0;
  PairScan::Found found_later_;
};

}  // namespace utility

#endif  // UTILITY_BLOCK_REWRITER_H_
