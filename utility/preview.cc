#include "utility/preview.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dos/file_services.h"
#include "host/encoding.h"
#include "pc98/console.h"
#include "shiftjis/text.h"
#include "utility/error_texts.h"
#include "utility/line_ends.h"
#include "utility/pair_plan.h"
#include "utility/run_driver.h"
#include "utility/run_values.h"

namespace utility {
namespace {

using shiftjis::Text;

constexpr int kTargetFile = kInputFile;
constexpr int kResultFile = kOutputFile;
constexpr std::uint64_t kContext = 3;  // lines around a change, as diff -u

// Standard output, gathered here and written in large pieces.
class Sink {
 public:
  // Room for `size` bytes, where the next are written.
  char* Room(std::size_t size) {
    if (used_ + size > buffer_.size()) {
      Flush();
      if (size > buffer_.size()) {
        buffer_.resize(size);
      }
    }
    return buffer_.data() + used_;
  }
  void Advance(std::size_t size) { used_ += size; }
  void Flush() {
    std::fwrite(buffer_.data(), 1, used_, stdout);
    used_ = 0;
  }

 private:
  std::string buffer_ = std::string(1024 * 1024, '\0');
  std::size_t used_ = 0;
};

Sink& Output() {
  static Sink sink;
  return sink;
}

void Out(std::string_view bytes) {
  std::memcpy(Output().Room(bytes.size()), bytes.data(), bytes.size());
  Output().Advance(bytes.size());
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

// Shift JIS in the host's codeset as ToHost gives it with "?" for what has
// no form there, a character at a time from a table made of ToHost's own
// results: a diff may be several times the target, and converting it a
// line at a time would cost many times the pass.
class HostText {
 public:
  HostText() : as_is_(host::HostIsShiftJis()) {
    std::fill(std::begin(lead_index_), std::end(lead_index_), -1);
    if (as_is_) {
      return;
    }
    for (int byte = 0; byte < 256; ++byte) {
      const char one = static_cast<char>(byte);
      single_[byte] = Form(host::ToHost(std::string_view(&one, 1), "?"));
      if (shiftjis::IsLeadByte(static_cast<unsigned char>(byte))) {
        lead_index_[byte] = static_cast<int>(pairs_.size() / 256);
        for (int second = 0; second < 256; ++second) {
          const char two[] = {one, static_cast<char>(second)};
          pairs_.push_back(Form(host::ToHost(std::string_view(two, 2), "?")));
        }
      }
    }
  }

  // A form is at most this many bytes, and one is written for each byte or
  // two of the text: four times its size, and the room of one more form, is
  // always room enough.
  static constexpr std::size_t kFormRoom = 8;
  static constexpr std::size_t kMostGrowth = 4;

  // Writes the text at `out`; gives the end of what it wrote.
  char* Write(std::string_view sjis, char* out) const {
    if (as_is_) {
      std::memcpy(out, sjis.data(), sjis.size());
      return out + sjis.size();
    }
    for (std::size_t at = 0; at < sjis.size();) {
      const auto byte = static_cast<unsigned char>(sjis[at]);
      const int lead = lead_index_[byte];
      const Form* form = &single_[byte];
      if (lead >= 0 && at + 1 < sjis.size()) {
        form = &pairs_[static_cast<std::size_t>(lead) * 256 +
                       static_cast<unsigned char>(sjis[at + 1])];
        ++at;
      }
      // The form's whole room, since most forms are short.
      std::memcpy(out, form->bytes, kFormRoom);
      out += form->size;
      ++at;
    }
    return out;
  }

 private:
  struct Form {
    Form() = default;
    explicit Form(const std::string& text)
        : size(static_cast<unsigned char>(
              std::min<std::size_t>(text.size(), kMostGrowth))) {
      std::memcpy(bytes, text.data(), size);
    }
    char bytes[kFormRoom] = {};
    unsigned char size = 0;
  };

  bool as_is_;
  Form single_[256];
  int lead_index_[256];  // the first of its pairs_ / 256, -1 for none
  std::vector<Form> pairs_;
};

// Each line of `lines` after `mark`, in the host's codeset; a last line
// without its LF as diff shows it.
void PutLines(char mark, std::string_view lines) {
  static const HostText host_text;
  static constexpr std::string_view kNoLineEnd =
      "\n\\ No newline at end of file\n";
  for (std::size_t at = 0; at < lines.size();) {
    std::size_t end = lines.find('\n', at);
    const bool ended = end != std::string_view::npos;
    end = ended ? end : lines.size();
    std::size_t content_end = end;
    if (ended && content_end > at && lines[content_end - 1] == '\r') {
      --content_end;
    }
    const std::size_t content = content_end - at;
    char* const begin =
        Output().Room(1 + content * HostText::kMostGrowth +
                      HostText::kFormRoom + 1 + kNoLineEnd.size());
    char* out = begin;
    *out++ = mark;
    out = host_text.Write(lines.substr(at, content), out);
    if (content_end < end) {
      *out++ = '\r';
    }
    if (ended) {
      *out++ = '\n';
    } else {
      out = std::copy(kNoLineEnd.begin(), kNoLineEnd.end(), out);
    }
    Output().Advance(static_cast<std::size_t>(out - begin));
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
          host::ToHost(InLocale(messages::kRewritten), "?") + ")\n");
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
  Output().Flush();
  const bool shown = std::fflush(stdout) == 0 && !std::ferror(stdout);
  EndRunWithStatus(!shown ? 2 : changed ? 1 : 0);
}

}  // namespace

void ShowPairCounts(const std::vector<std::uint64_t>& counts) {
  pc98::Console().Flush();
  const Text pair = InLocale(messages::kPairWord);
  const Text replaced = InLocale(messages::kReplacedWord);
  for (std::size_t k = 0; k < counts.size(); ++k) {
    const Text line = pair + " " + std::to_string(k + 1) + ": " +
                      Shown(PairTable.SearchTexts[k]) + " -> " +
                      Shown(PairTable.ReplacementTexts[k]) + ": " +
                      std::to_string(counts[k]) + " " + replaced + "\n";
    Out(host::ToHost(line, "?"));
  }
  Output().Flush();
}

namespace {

// The diff of the target against `result`, then the counts where given;
// ends the run.
[[noreturn]] void Preview(const char* result,
                          const std::vector<std::uint64_t>* counts) {
  pc98::Console().Flush();
  // Byte for byte, as the real run would leave the file.
  dos::OpenInput(kTargetFile, TargetName, dos::TextEnd::kWholeFile);
  dos::OpenInput(kResultFile, result, dos::TextEnd::kWholeFile);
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
