#include "utility/parallel_pass.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "dos/file_services.h"
#include "error/error.h"
#include "utility/bytes.h"
#include "utility/line_ends.h"
#include "utility/run_values.h"

namespace utility {
namespace {

class Stretches {
 public:
  Stretches(const PairPlan& plan, unsigned threads, std::size_t stretch,
            EncodingGuess& guess)
      : plan_(plan),
        guess_(guess),
        threads_(threads),
        stretch_(stretch),
        done_(kJobsPerThread * threads, nullptr) {
    for (std::size_t n = 0; n < done_.size(); ++n) {
      jobs_.push_back(std::make_unique<Job>());
      // Made here, so reading allocates nothing.
      jobs_.back()->read.Reserve(ReadRoom());
      free_.push_back(jobs_.back().get());
    }
  }

  // As ParallelPass.
  void Run(BlockRewriter& pass) {
    std::vector<std::thread> threads;
    threads.reserve(threads_);
    for (unsigned n = 1; n < threads_; ++n) {
      try {
        threads.emplace_back([this] { Help(); });
      } catch (const std::exception&) {
        // No memory for another thread or its stack: fewer threads than
        // asked for do the same work.
        break;
      }
    }
    try {
      Work(pass);
    } catch (...) {
      Stop(std::current_exception());
    }
    for (std::thread& thread : threads) {
      thread.join();
    }
    if (failure_) {
      std::rethrow_exception(failure_);
    }
    for (const std::vector<std::uint64_t>& counts : helpers_counts_) {
      pass.AddCounts(counts);
    }
  }

 private:
  // Enough to keep every thread busy while one writes, with a part of them
  // handed back at a time.
  static constexpr unsigned kJobsPerThread = 3;
  // Read past a stretch at first: most lines end well within it.
  static constexpr std::size_t kFirstReadPast = 4096;

  // Room for the byte before a stretch, the stretch and the longest line
  // running on past it.
  std::size_t ReadRoom() const { return 1 + stretch_ + kLeastBlock; }

  struct Job {
    std::uint64_t stretch = 0;  // which, from 0 at the file's start
    Bytes read;                 // from the byte before the stretch on
    std::string_view lines;     // the lines that begin in the stretch
    Bytes output;
    std::string_view result;  // the lines rewritten
    bool failed = false;      // rewriting raised: done again line by line
    std::exception_ptr read_failure;  // what reading raised
    bool ends_input = false;          // no line begins after these
    EncodingGuess guess;              // of `lines`
  };

  // The lines that begin in the job's stretch: those that begin at a byte
  // of it, after an LF or at the file's start, each up to its LF, the last
  // maybe without one where the input ends. Read so, the stretches' lines
  // are the input's lines, each exactly once, in order.
  void ReadStretch(Job& job) const {
    const std::size_t before = job.stretch == 0 ? 0 : 1;
    const std::uint64_t from = job.stretch * stretch_ - before;
    char* const data = job.read.Reserve(ReadRoom());
    std::size_t want = before + stretch_ + kFirstReadPast;
    std::size_t got = dos::ReadInputAt(kInputFile, from, data, want);
    bool ended = got < want;
    const std::size_t stretch_end = before + stretch_;  // data's first past it
    // Where data[i] is an LF, a line begins at data[i + 1]: in the stretch
    // for i below `stretch_`.
    std::size_t begin = 0;
    if (before != 0) {
      const void* lf = std::memchr(data, '\n', std::min(got, stretch_));
      begin = lf == nullptr ? got : static_cast<const char*>(lf) + 1 - data;
    }
    if (begin >= got) {
      // No line begins here: one runs across the whole stretch, or the
      // input has ended.
      job.ends_input = ended && got <= stretch_end;
      return;
    }
    // The lines end at the first LF from the stretch's last byte on.
    std::size_t search = stretch_end - 1;
    for (;;) {
      const void* lf = search < got
                           ? std::memchr(data + search, '\n', got - search)
                           : nullptr;
      if (lf != nullptr) {
        const std::size_t end = static_cast<const char*>(lf) + 1 - data;
        job.lines = {data + begin, end - begin};
        job.ends_input = ended && end == got;
        return;
      }
      if (ended) {
        job.lines = {data + begin, got - begin};
        job.ends_input = true;
        return;
      }
      // The last line, from its start, shows its LF within kLeastBlock
      // bytes, or it is too long.
      const std::string_view head(data + begin, stretch_end - 1 - begin);
      const std::size_t last_lf = head.rfind('\n');
      const std::size_t last_line =
          last_lf == std::string_view::npos ? begin : begin + last_lf + 1;
      if (got >= last_line + kLeastBlock) {
        job.lines = {data + begin, got - begin};
        job.failed = true;  // the line-by-line redo raises its error
        return;
      }
      search = got;
      want = last_line + kLeastBlock - got;
      const std::size_t more =
          dos::ReadInputAt(kInputFile, from + got, data + got, want);
      ended = more < want;
      got += more;
    }
  }

  // Reads and rewrites the job's stretch; what fails is kept for its turn.
  void Prepare(Job& job, BlockRewriter& pass) const {
    job.lines = {};
    job.result = {};
    job.failed = false;
    job.read_failure = nullptr;
    job.ends_input = false;
    job.guess = EncodingGuess();
    try {
      ReadStretch(job);
    } catch (const error::Error&) {
      job.read_failure = std::current_exception();
      return;
    }
    job.guess.Feed(job.lines);
    if (job.failed || job.lines.empty()) {
      return;
    }
    try {
      job.result = pass.Rewrite(job.lines);
      if (job.result.data() != job.lines.data()) {
        // The pass goes on to other stretches before this one is written.
        pass.TakeResult(job.result, job.output);
        job.result = job.output.View();
      }
      pass.KeepCounts();
    } catch (const std::exception&) {
      // A text too long, or no memory: line by line tells, or needs less.
      job.failed = true;
    }
  }

  // What the job's turn to write does; false when the pass ends with it,
  // with `failure` set when it fails.
  bool WriteJob(const Job& job, BlockRewriter& pass,
                std::exception_ptr& failure) {
    if (job.read_failure) {
      failure = job.read_failure;
      return false;
    }
    try {
      if (job.failed) {
        pass.WriteLineByLine(job.lines);
      } else if (!job.result.empty()) {
        dos::Write(kOutputFile, job.result);
      }
    } catch (...) {
      failure = std::current_exception();
      return false;
    }
    // The lines of every stretch before the last end in an LF, between
    // characters in any reading: the joins are exact.
    guess_.Join(job.guess);
    return !job.ends_input;
  }

  // Ends the pass, with `failure` unless it has ended already; every thread
  // leaves its work. With the lock held.
  void Finish(std::exception_ptr failure) {
    if (!finished_) {
      failure_ = std::move(failure);
      finished_ = true;
    }
    wake_.notify_all();
  }

  // What a thread of the pass does when the work itself fails (no memory,
  // no thread resources) outside any stretch's turn: the pass ends with it,
  // since the stretch it held would never be written.
  void Stop(std::exception_ptr failure) {
    std::lock_guard hold(mutex_);
    Finish(std::move(failure));
  }

  // The work of a thread other than the caller's, with a rewriter of its
  // own over the shared plan.
  void Help() {
    std::optional<BlockRewriter> own;
    try {
      own.emplace(plan_);
    } catch (const std::exception&) {
      return;  // the others do its part
    }
    try {
      Work(*own);
      std::lock_guard hold(mutex_);
      helpers_counts_.push_back(own->counts());
    } catch (...) {
      Stop(std::current_exception());
    }
  }

  // Wakes the threads that wait for a free job. It costs the waker a
  // system call, so it is done when several jobs are free, or before the
  // turn to write is given up.
  void WakeWaiting() {
    if (waiting_ > 0) {
      wake_.notify_all();
    }
  }

  // With the turn to write: writes the stretches that are done, in order,
  // then gives the turn up.
  void WriteInTurn(std::unique_lock<std::mutex>& lock, BlockRewriter& pass) {
    while (!finished_) {
      Job*& slot = done_[next_to_write_ % done_.size()];
      if (slot == nullptr) {
        break;  // not done yet
      }
      Job* job = std::exchange(slot, nullptr);
      ++next_to_write_;
      lock.unlock();
      std::exception_ptr failure;
      const bool more = WriteJob(*job, pass, failure);
      lock.lock();
      free_.push_back(job);
      if (!more) {
        Finish(std::move(failure));
        break;
      }
      if (free_.size() == done_.size() / 2) {
        WakeWaiting();
      }
    }
    writing_ = false;
    if (!free_.empty()) {
      WakeWaiting();
    }
  }

  void Work(BlockRewriter& pass) {
    std::unique_lock lock(mutex_);
    for (;;) {
      ++waiting_;
      wake_.wait(lock, [&] { return finished_ || !free_.empty(); });
      --waiting_;
      if (finished_) {
        return;
      }
      Job* job = free_.back();
      free_.pop_back();
      // The stretches not yet written are fewer than the jobs: each has a
      // place of its own in done_.
      job->stretch = next_stretch_++;
      lock.unlock();
      Prepare(*job, pass);
      lock.lock();
      done_[job->stretch % done_.size()] = job;
      if (!writing_) {
        writing_ = true;
        WriteInTurn(lock, pass);
      }
    }
  }

  const PairPlan& plan_;
  EncodingGuess& guess_;  // joined in turn, by the thread that writes
  const unsigned threads_;
  const std::size_t stretch_;
  std::vector<std::unique_ptr<Job>> jobs_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<Job*> free_;
  std::vector<Job*> done_;  // by stretch, modulo its size
  std::uint64_t next_stretch_ = 0;
  std::uint64_t next_to_write_ = 0;
  unsigned waiting_ = 0;  // threads waiting for a free job
  bool writing_ = false;  // some thread has the turn to write
  bool finished_ = false;
  std::exception_ptr failure_;
  // What the other threads' rewriters replaced, each when it is done.
  std::vector<std::vector<std::uint64_t>> helpers_counts_;
};

}  // namespace

void ParallelPass(const PairPlan& plan, BlockRewriter& pass, unsigned threads,
                  std::size_t stretch, EncodingGuess& guess) {
  Stretches(plan, threads, stretch, guess).Run(pass);
}

}  // namespace utility
