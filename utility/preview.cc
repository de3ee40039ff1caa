#include "utility/preview.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "dos/file_services.h"
#include "host/encoding.h"
#include "pc98/console.h"
#include "shiftjis/text.h"
#include "utility/line_ends.h"
#include "utility/pair_plan.h"
#include "utility/run_driver.h"
#include "utility/run_values.h"
#include "utility/standard_error.h"

namespace utility {
namespace {

using shiftjis::Text;

constexpr int kTargetFile = kInputFile;
constexpr int kResultFile = kOutputFile;
constexpr std::uint64_t kContext = 3;  // lines around a change, as diff -u

// ペア
constexpr char kPairWordJapanese[] = "\x83\x79\x83\x41";
// 件
constexpr char kReplacedWordJapanese[] = "\x8C\x8F";
// 置換後
constexpr char kRewrittenJapanese[] = "\x92u\x8A\xB7\x8C\xE3";

void Out(std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

// The lines of an input file from an offset on, read a stretch at a time.
class LineReader {
 public:
  LineReader(int file, std::uint64_t at) : file_(file), base_(at) {}

  // The next `lines` lines, each with its LF (the file's last maybe
  // without); fewer at the end of the input, and empty after it. Valid
  // until the next call.
  std::string_view Take(std::uint64_t lines) {
    std::size_t scan = begin_;
    for (std::uint64_t found = 0; found < lines;) {
      const void* lf = std::memchr(buffer_.data() + scan, '\n', end_ - scan);
      if (lf != nullptr) {
        scan = static_cast<const char*>(lf) + 1 - buffer_.data();
        ++found;
        continue;
      }
      if (ended_) {
        scan = end_;
        break;
      }
      scan -= begin_;
      Refill();
    }
    const std::string_view taken(buffer_.data() + begin_, scan - begin_);
    begin_ = scan;
    return taken;
  }

  std::uint64_t at() const { return base_ + begin_; }

  // Reads on from `offset`: from what is read already where it holds it,
  // since the places a diff goes back to are mostly right behind.
  void MoveTo(std::uint64_t offset) {
    if (offset >= base_ && offset <= base_ + end_) {
      begin_ = static_cast<std::size_t>(offset - base_);
      return;
    }
    base_ = offset;
    begin_ = end_ = 0;
    ended_ = false;
  }

 private:
  static constexpr std::size_t kRead = 256 * 1024;

  // Keeps what is not taken yet, at the front, and reads on after it.
  void Refill() {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    base_ += begin_;
    end_ -= begin_;
    begin_ = 0;
    if (buffer_.size() < end_ + kRead) {
      buffer_.resize(end_ + kRead);
    }
    const std::size_t got =
        dos::ReadInputAt(file_, base_ + end_, buffer_.data() + end_, kRead);
    end_ += got;
    ended_ = got < kRead;
  }

  int file_;
  std::uint64_t base_;  // the offset of buffer_[0]
  std::string buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool ended_ = false;
};

// A place in both files: the offset and the number (from 1) of the next
// line of each.
struct Place {
  std::uint64_t old_at = 0;
  std::uint64_t new_at = 0;
  std::uint64_t old_line = 1;
  std::uint64_t new_line = 1;
  bool operator==(const Place&) const = default;
};

std::uint64_t LinesIn(std::string_view text) {
  const auto lfs =
      static_cast<std::uint64_t>(std::count(text.begin(), text.end(), '\n'));
  return lfs + (!text.empty() && text.back() != '\n');
}

// A line of the target and what the pass wrote for it.
struct Step {
  std::string_view old_text;
  std::string_view new_text;
  bool equal = false;
};

// The two files in step from a place on. The pass writes each line of the
// target as one line, unless a pair text holds a line end: then a line
// becomes as many lines as its rewritten text holds LFs, plus one, and
// `plan` rewrites it again to tell how many.
class Walker {
 public:
  Walker(const Place& from, const PairPlan* plan)
      : place_(from),
        old_(kTargetFile, from.old_at),
        new_(kResultFile, from.new_at),
        plan_(plan) {}

  const Place& place() const { return place_; }

  void MoveTo(const Place& place) {
    place_ = place;
    old_.MoveTo(place.old_at);
    new_.MoveTo(place.new_at);
  }

  // False after the end of both.
  bool Next(Step& step) {
    step.old_text = old_.Take(1);
    step.new_text = new_.Take(step.old_text.empty() ? 1 : LinesFor(step));
    if (step.old_text.empty() && step.new_text.empty()) {
      return false;
    }
    step.equal = step.old_text == step.new_text;
    place_ = {old_.at(), new_.at(), place_.old_line + !step.old_text.empty(),
              place_.new_line + LinesIn(step.new_text)};
    return true;
  }

 private:
  std::uint64_t LinesFor(const Step& step) {
    if (plan_ == nullptr) {
      return 1;
    }
    std::string_view content = step.old_text;
    if (content.back() == '\n') {
      content.remove_suffix(1);
      if (!content.empty() && content.back() == '\r') {
        content.remove_suffix(1);
      }
    }
    text_.assign(content);
    plan_->Rewrite(text_, spare_, nullptr);
    return 1 + static_cast<std::uint64_t>(
                   std::count(text_.begin(), text_.end(), '\n'));
  }

  Place place_;
  LineReader old_;
  LineReader new_;
  const PairPlan* plan_;
  Text text_, spare_;
};

// Each line of `lines` after `mark`, in the host's codeset; a last line
// without its LF as diff shows it.
void PutLines(char mark, std::string_view lines) {
  std::string out;
  for (std::size_t at = 0; at < lines.size();) {
    std::size_t end = lines.find('\n', at);
    const bool ended = end != std::string_view::npos;
    end = ended ? end : lines.size();
    std::size_t content_end = end;
    if (ended && content_end > at && lines[content_end - 1] == '\r') {
      --content_end;
    }
    out.assign(1, mark);
    out += host::ToHost(lines.substr(at, content_end - at), "?");
    out += lines.substr(content_end, end - content_end);  // a CR
    out += ended ? "\n" : "\n\\ No newline at end of file\n";
    Out(out);
    at = end + 1;
  }
}

// As diff -u writes a range: its first line and its length, the length
// left out when it is 1, and a range of no lines named by the line before.
std::string Range(std::uint64_t first, std::uint64_t count) {
  if (count == 1) {
    return std::to_string(first);
  }
  return std::to_string(count == 0 ? first - 1 : first) + "," +
         std::to_string(count);
}

class DiffWriter {
 public:
  explicit DiffWriter(const PairPlan* plan)
      : plan_(plan),
        walker_(Place{}, plan),
        old_lines_(kTargetFile, 0),
        new_lines_(kResultFile, 0) {}

  // Finds each hunk, then writes it from a walk of its own, so that no
  // hunk is ever held, however long. True when any was written.
  bool Write() {
    Walker scout(Place{}, plan_);
    Place back[kContext + 1];  // before this step and the ones before it
    std::uint64_t equal_run = 0;
    std::uint64_t equal_after = 0;  // since the open hunk's last change
    bool open = false;
    Place start, end;
    Step step;
    for (;;) {
      std::copy_backward(back, back + kContext, back + kContext + 1);
      back[0] = scout.place();
      if (!scout.Next(step)) {
        if (open) {
          WriteHunk(start, equal_after >= kContext ? end : back[0]);
        }
        break;
      }
      if (step.equal) {
        ++equal_run;
        if (open && ++equal_after == kContext) {
          end = scout.place();
        }
        // Changes closer than twice the context share a hunk.
        if (open && equal_after > 2 * kContext) {
          WriteHunk(start, end);
          open = false;
        }
        continue;
      }
      if (!open) {
        start = back[std::min(equal_run, kContext)];
        open = true;
      }
      equal_run = 0;
      equal_after = 0;
    }
    return any_;
  }

 private:
  void WriteHunk(const Place& from, const Place& to) {
    if (!any_) {
      // As the file system knows it, so that patch finds the file.
      const std::string name = dos::HostPath(TargetName);
      Out("--- " + name + "\n+++ " + name + " (" +
          host::ToHost(JapaneseLocale() ? kRewrittenJapanese : "rewritten",
                       "?") +
          ")\n");
      any_ = true;
    }
    Out("@@ -" + Range(from.old_line, to.old_line - from.old_line) + " +" +
        Range(from.new_line, to.new_line - from.new_line) + " @@\n");
    // A run of changed lines is written as diff writes it, the old lines
    // and then the new, each read again from where the run begins.
    Walker& walker = walker_;
    walker.MoveTo(from);
    Place run;
    bool in_run = false;
    Step step;
    for (;;) {
      const Place here = walker.place();
      if (here == to || !walker.Next(step)) {
        if (in_run) {
          WriteRun(run, here);
        }
        return;
      }
      if (!step.equal) {
        if (!in_run) {
          run = here;
          in_run = true;
        }
        continue;
      }
      if (in_run) {
        WriteRun(run, here);
        in_run = false;
      }
      PutLines(' ', step.old_text);
    }
  }

  void WriteRun(const Place& from, const Place& to) {
    old_lines_.MoveTo(from.old_at);
    for (std::uint64_t n = from.old_line; n < to.old_line; ++n) {
      PutLines('-', old_lines_.Take(1));
    }
    new_lines_.MoveTo(from.new_at);
    for (std::uint64_t n = from.new_line; n < to.new_line; ++n) {
      PutLines('+', new_lines_.Take(1));
    }
  }

  const PairPlan* plan_;
  // The hunk's walk and the runs' readings, each behind the one before.
  Walker walker_;
  LineReader old_lines_;
  LineReader new_lines_;
  bool any_ = false;
};

// A pair text on a line of its own.
Text Shown(const Text& text) {
  Text shown = "\"";
  for (char byte : text) {
    shown += byte == '\r' ? "\\r" : byte == '\n' ? "\\n" : Text(1, byte);
  }
  return shown + "\"";
}

[[noreturn]] void EndPreview(bool changed) {
  const bool shown = std::fflush(stdout) == 0 && !std::ferror(stdout);
  EndRunWithStatus(!shown ? 2 : changed ? 1 : 0);
}

}  // namespace

void ShowPairCounts(const std::vector<std::uint64_t>& counts) {
  pc98::Console().Flush();
  const bool japanese = JapaneseLocale();
  for (std::size_t k = 0; k < counts.size(); ++k) {
    const Text line = Text(japanese ? kPairWordJapanese : "pair") + " " +
                      std::to_string(k + 1) + ": " +
                      Shown(PairTable.SearchTexts[k]) + " -> " +
                      Shown(PairTable.ReplacementTexts[k]) + ": " +
                      std::to_string(counts[k]) + " " +
                      (japanese ? kReplacedWordJapanese : "replaced") + "\n";
    Out(host::ToHost(line, "?"));
  }
}

namespace {

// The diff of the target against `result`, then the counts where given;
// ends the run.
[[noreturn]] void Preview(const char* result,
                          const std::vector<std::uint64_t>* counts) {
  pc98::Console().Flush();
  dos::OpenInput(kTargetFile, TargetName);
  dos::OpenInput(kResultFile, result);
  if (counts == nullptr) {
    const bool changed = DiffWriter(nullptr).Write();
    EndPreview(changed);
  }
  // Read through the open file from here on.
  dos::DeleteFile(result);
  std::unique_ptr<PairPlan> plan;
  for (int k = 0; k <= LastPair; ++k) {
    if (HoldsLineEnd(PairTable.SearchTexts[k]) ||
        HoldsLineEnd(PairTable.ReplacementTexts[k])) {
      plan = std::make_unique<PairPlan>(PairTable, LastPair, "", true);
      break;
    }
  }
  const bool changed = DiffWriter(plan.get()).Write();
  if (changed) {
    ShowPairCounts(*counts);
  }
  EndPreview(changed);
}

}  // namespace

void ShowPreview(const std::vector<std::uint64_t>& counts) {
  Preview(kTemporaryFileName, &counts);
}

void ShowRestorePreview() {
  Preview(kBackupFileName, nullptr);
}

}  // namespace utility
