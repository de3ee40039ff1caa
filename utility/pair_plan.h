#ifndef UTILITY_PAIR_PLAN_H_
#define UTILITY_PAIR_PLAN_H_

// The plan of a run's pairs, made once from the pairs and a sample of the
// target and then only read, by every thread of the pass at once: each
// pair's finder, and the stages, consecutive pairs that one reading of a
// text applies, with the scan that reads for them. What a rewriting
// writes (the scans' lists, the buffers) belongs to the thread that
// rewrites (BlockRewriter), never to the plan.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shiftjis/text.h"
#include "utility/chain_composition.h"
#include "utility/pair_scan.h"
#include "utility/replace_all.h"
#include "utility/rewrite_occurrences.h"
#include "utility/run_values.h"
#include "utility/stage_images.h"
#include "utility/vector_unit.h"

namespace utility {

// Consecutive pairs applied in one reading of the text, or one pair (read
// by the scan too where that costs less than its finder).
struct PairStage {
  std::size_t first = 0;
  std::size_t end = 0;
  // For a run of pairs of one character each that feed one another: the
  // members are its characters, each replaced by what the run makes of it.
  std::unique_ptr<const ComposedRun> composed;
  // For more than one pair, or one read best by the scan.
  std::unique_ptr<PairScan> scan;
  std::vector<AtOnceMember> members;
  // What else a member's replacement counts for: the pairs of one
  // character applied to it at once.
  std::vector<StageImages::Share> shares;
  std::string replacements;     // the members' replacements, end to end
  std::size_t most_growth = 0;  // of any one member
  // Whether every member's replacement is as long as its search text.
  bool same_size = false;
  // Whether an occurrence of one member may begin at a later character of
  // another's; taken as so where asking costs too much.
  bool overlapping = true;
  std::size_t shortest_search = shiftjis::kMaxTextLength;
  // The group of stages this one begins (PairPlan::groups), or -1.
  int group = -1;
};

// Consecutive stages that begin one after the other because the earlier
// stages' replacements can make the later stages' search texts, none with
// occurrences that overlap: the first reads by its scan, the later stages'
// texts are found in one reading of the text the group begins with, and
// each stage after the first looks again only across what the stages
// before it wrote.
struct StageGroup {
  std::size_t first = 0;  // the stages first to end - 1
  std::size_t end = 0;
  // The search texts of the stages after the first, each stage's members
  // in order, and whose each one is.
  std::unique_ptr<PairScan> later;
  struct Owner {
    std::uint32_t stage;  // from the group's first
    std::uint16_t member;
  };
  std::vector<Owner> owners;
  // Where a member of a later stage may occur across a replacement that a
  // member of an earlier stage wrote: at `offset` from where it was
  // written. By the writing member, source_first[stage] + member (stages
  // from the group's first).
  struct Feed {
    std::uint32_t stage;
    std::uint16_t member;
    std::int32_t offset;
    std::string_view search;  // the member's
    bool inside;              // within what was written, so always there
  };
  std::vector<std::vector<Feed>> feeds;
  std::vector<std::size_t> source_first;
};

class PairPlan {
 public:
  // Pairs 0 to `last_pair` of `pairs`, which must outlive the plan, with
  // the bytes looked for first chosen by their counts in `sample`. With
  // `vector_unit` false every reading takes the plain path.
  PairPlan(const PairLists& pairs, int last_pair, std::string_view sample,
           bool vector_unit);
  PairPlan(const PairPlan&) = delete;
  PairPlan& operator=(const PairPlan&) = delete;

  // Whether blocks of whole lines can be rewritten at once: so when no text
  // of a pair holds a CR or an LF, since then no occurrence can run across
  // a line end and every line begins a character (an LF is no lead byte).
  bool WholeLines() const { return whole_lines_; }

  // One text through every pair, pair k + 1 working on pair k's result;
  // `spare` is the caller's room. Adds the replacements pair k made to
  // counts[k] (none with nullptr). Raises 5 for a text over the limit after
  // any pair.
  void Rewrite(shiftjis::Text& text, shiftjis::Text& spare,
               std::uint64_t* counts) const;

  // Whether a stage's reading costs much more per byte than most do: its
  // scan reads by keys (more texts begin otherwise than its nibbles tell
  // apart). More threads then pay for themselves.
  bool CostlyReading() const;

  std::size_t size() const { return finders_.size(); }
  const Finder& finder(std::size_t k) const { return finders_[k]; }
  std::string_view replacement(std::size_t k) const { return replacements_[k]; }
  // Empty unless WholeLines.
  const std::vector<PairStage>& stages() const { return stages_; }
  // The rewriting of a stage's occurrences: for one whose replacements are
  // as long as their search texts, the one that writes over a copy of the
  // text; where no occurrences can overlap, the one that keeps no runs.
  RewriteFunction rewrite_occurrences(const PairStage& stage) const {
    return rewrite_[stage.same_size][stage.overlapping];
  }
  // The same for a stage of a group, which also lists what it replaced.
  RewriteFunction keeping_rewrite(const PairStage& stage) const {
    return keeping_[stage.same_size];
  }
  const std::vector<StageGroup>& groups() const { return groups_; }
  bool vector_unit() const { return vector_unit_; }

 private:
  bool FitsAtOnce(std::size_t k) const;
  void MakeStages(const std::vector<bool>& scanned);
  void MakeGroups();

  const bool vector_unit_;
  RewriteFunction rewrite_[2][2];  // by in place, by overlapping
  RewriteFunction keeping_[2];     // by in place
  std::vector<Finder> finders_;
  std::vector<std::string_view> replacements_;
  bool whole_lines_ = true;
  std::vector<PairStage> stages_;
  std::vector<StageGroup> groups_;
};

}  // namespace utility

#endif  // UTILITY_PAIR_PLAN_H_
