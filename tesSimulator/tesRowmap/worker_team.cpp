#include "tesSimulator/tesRowmap/worker_team.h"

#include "tesSimulator/tesRowmap/free_cores.h"
#include "tesSimulator/tesRowmap/team_judge.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace tes::rowmapkernels {

namespace {

constexpr int kMaxParticipants = 64;
std::atomic<bool> teamAlways{false};
// How long a worker watches for the next pass before it sleeps: long enough
// for passes that follow each other directly, short enough that an idle
// worker does not take a busy machine's cores from others.
constexpr auto kSpinTime = std::chrono::microseconds(20);

inline void cpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  std::this_thread::yield();
#endif
}

// A participant's run of pieces in one word, so that owner and thieves claim
// with one compare-and-swap: the pass's generation (which keeps a worker that
// wakes late from claiming in a later pass), the next piece its owner takes
// and the end of the run, from whose back thieves take.
class RunCursor {
 public:
  static constexpr int kIndexBits = 20;  // more than the pieces of the longest int-sized vector
  static constexpr std::uint64_t kIndexMask = (std::uint64_t{1} << kIndexBits) - 1;
  static constexpr std::uint32_t kGenerationMask = (std::uint32_t{1} << (64 - 2 * kIndexBits)) - 1;

  void open(std::uint32_t generation, int begin, int end) {
    word_.store(pack(generation, begin, end), std::memory_order_relaxed);
  }

  // The owner's next piece, or -1 when the run is used up or the pass is over.
  int claimFront(std::uint32_t generation) {
    std::uint64_t word = word_.load(std::memory_order_relaxed);
    for (;;) {
      if (generationOf(word) != generation || nextOf(word) >= endOf(word)) return -1;
      if (word_.compare_exchange_weak(word, word + (std::uint64_t{1} << kIndexBits), std::memory_order_relaxed))
        return nextOf(word);
    }
  }

  // A thief's piece from the back of the run.
  int claimBack(std::uint32_t generation) {
    std::uint64_t word = word_.load(std::memory_order_relaxed);
    for (;;) {
      if (generationOf(word) != generation || nextOf(word) >= endOf(word)) return -1;
      if (word_.compare_exchange_weak(word, word - 1, std::memory_order_relaxed)) return endOf(word) - 1;
    }
  }

 private:
  static std::uint64_t pack(std::uint32_t generation, int next, int end) {
    return (std::uint64_t{generation} << (2 * kIndexBits)) | (static_cast<std::uint64_t>(next) << kIndexBits) |
           static_cast<std::uint64_t>(end);
  }
  static std::uint32_t generationOf(std::uint64_t word) {
    return static_cast<std::uint32_t>(word >> (2 * kIndexBits));
  }
  static int nextOf(std::uint64_t word) { return static_cast<int>((word >> kIndexBits) & kIndexMask); }
  static int endOf(std::uint64_t word) { return static_cast<int>(word & kIndexMask); }

  // One cache line per cursor: participants claim from their own run
  // without taking the line from each other.
  alignas(64) std::atomic<std::uint64_t> word_{0};
};

class PieceTeam {
 public:
  static PieceTeam& instance() {
    static PieceTeam team;
    return team;
  }

  ~PieceTeam() {
    {
      std::lock_guard<std::mutex> lock(sleepLock_);
      stopping_.store(true);
    }
    wake_.notify_all();
    for (std::thread& worker : workers_) worker.join();
  }

  TeamPassCounts passCounts() const {
    return {judgedPasses_.load(std::memory_order_relaxed), passesGiven_.load(std::memory_order_relaxed)};
  }

  // False when another thread has the team: the caller then runs alone.
  bool run(int pieces, int threads, void (*piece)(void*, int), void* context, TeamUse use) {
    std::unique_lock<std::mutex> caller(callerLock_, std::try_to_lock);
    if (!caller.owns_lock()) return false;
    if (use == TeamUse::WhenItPays && !teamAlways.load(std::memory_order_relaxed)) {
      const auto now = std::chrono::steady_clock::now();
      const int spare = spareCores(now);
      const bool team = judge_.teamTakes(pieces, now, spare > 0);
      judgedPasses_.fetch_add(1, std::memory_order_relaxed);
      if (!team) return false;
      passesGiven_.fetch_add(1, std::memory_order_relaxed);
      threads = std::min(threads, 1 + spare);
    }
    const int participants = std::min({threads, pieces, kMaxParticipants, 1 + startWorkers(threads - 1)});
    if (participants <= 1) return false;

    const std::uint32_t generation = (generation_.load(std::memory_order_relaxed) + 1) & RunCursor::kGenerationMask;
    piece_.store(piece, std::memory_order_relaxed);
    context_.store(context, std::memory_order_relaxed);
    participants_.store(participants, std::memory_order_relaxed);
    remaining_.store(pieces, std::memory_order_relaxed);
    for (int t = 0; t < participants; ++t)
      runs_[t].open(generation, static_cast<int>(static_cast<long>(pieces) * t / participants),
                    static_cast<int>(static_cast<long>(pieces) * (t + 1) / participants));
    // Sequentially consistent with the sleepers' count: either a worker going
    // to sleep sees the new pass, or this thread sees the sleeper and wakes it.
    generation_.store(generation);
    if (sleepers_.load() > 0) {
      { std::lock_guard<std::mutex> lock(sleepLock_); }
      wake_.notify_all();
    }

    work(0, generation, piece, context, participants);
    waitForPiecesInProgress();
    return true;
  }

 private:
  PieceTeam() : freeCores_(static_cast<int>(std::max(sysconf(_SC_NPROCESSORS_ONLN), 1L))) {}

  // How many workers may join the caller on cores no other work uses now
  // (at most kMaxParticipants).
  int spareCores(std::chrono::steady_clock::time_point now) {
    if (freeCores_.countDue(now)) {
      const int awake = static_cast<int>(workers_.size()) - sleepers_.load(std::memory_order_relaxed);
      freeCores_.record(now, runnableTasksNow(), 1 + std::max(awake, 0));
    }
    return std::min(freeCores_.spareCores(), kMaxParticipants);
  }

  // Starts workers until there are `wanted` (or as many as the system gives);
  // answers how many there are.
  int startWorkers(int wanted) {
    wanted = std::min(wanted, kMaxParticipants - 1);
    while (static_cast<int>(workers_.size()) < wanted) {
      const int index = static_cast<int>(workers_.size()) + 1;
      try {
        workers_.emplace_back([this, index] { workerLoop(index); });
      } catch (const std::system_error&) {
        break;
      }
    }
    return static_cast<int>(workers_.size());
  }

  void workerLoop(int index) {
    std::uint32_t seen = generation_.load();
    bool spin = false;
    for (;;) {
      const std::uint32_t generation = waitForPass(seen, spin);
      if (stopping_.load()) return;
      seen = generation;
      // A pass that finished before this worker woke has nothing left to
      // claim; the run cursors tell, so a stale read below is harmless.
      const int participants = participants_.load(std::memory_order_relaxed);
      const int done = index < participants ? work(index, generation, piece_.load(std::memory_order_relaxed),
                                                   context_.load(std::memory_order_relaxed), participants)
                                            : 0;
      // A worker that came too late for any piece does not get its core in
      // time: watching for the next pass would only take the core from others.
      spin = done > 0;
    }
  }

  std::uint32_t waitForPass(std::uint32_t seen, bool spinFirst) {
    const auto until = std::chrono::steady_clock::now() + (spinFirst ? kSpinTime : std::chrono::microseconds(0));
    for (int spin = 0;; ++spin) {
      const std::uint32_t generation = generation_.load(std::memory_order_acquire);
      if (generation != seen || stopping_.load(std::memory_order_relaxed)) return generation;
      if ((spin & 63) == 63 && std::chrono::steady_clock::now() > until) break;
      cpuRelax();
    }
    sleepers_.fetch_add(1);
    std::unique_lock<std::mutex> lock(sleepLock_);
    wake_.wait(lock, [&] { return generation_.load() != seen || stopping_.load(); });
    sleepers_.fetch_sub(1);
    return generation_.load(std::memory_order_acquire);
  }

  // A piece is claimed only while its pass is open, and a pass stays open
  // until its last claimed piece is done, so the piece and context read by
  // a worker are the ones of the pass whose piece it claimed.
  // Answers how many pieces this participant ran.
  int work(int self, std::uint32_t generation, void (*piece)(void*, int), void* context, int participants) {
    int done = 0;
    for (int p; (p = runs_[self].claimFront(generation)) >= 0; ++done) finishPiece(piece, context, p);
    for (int k = 1; k < participants; ++k) {
      RunCursor& other = runs_[(self + k) % participants];
      for (int p; (p = other.claimBack(generation)) >= 0; ++done) finishPiece(piece, context, p);
    }
    return done;
  }

  void finishPiece(void (*piece)(void*, int), void* context, int p) {
    piece(context, p);
    if (remaining_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      { std::lock_guard<std::mutex> lock(finishLock_); }
      finished_.notify_one();
    }
  }

  // Every piece is claimed by now; some may still be in a worker's hands.
  void waitForPiecesInProgress() {
    const auto until = std::chrono::steady_clock::now() + kSpinTime;
    for (int spin = 0; remaining_.load(std::memory_order_acquire) > 0; ++spin) {
      if ((spin & 63) == 63 && std::chrono::steady_clock::now() > until) {
        std::unique_lock<std::mutex> lock(finishLock_);
        finished_.wait(lock, [&] { return remaining_.load(std::memory_order_acquire) == 0; });
        return;
      }
      cpuRelax();
    }
  }

  std::mutex callerLock_;
  std::vector<std::thread> workers_;
  TeamJudge judge_;  // used by the caller only
  FreeCoreWatch freeCores_;  // likewise
  std::atomic<long> judgedPasses_{0}, passesGiven_{0};

  // Watched by waiting workers; kept apart from the lines that change while
  // a pass runs.
  alignas(64) std::atomic<std::uint32_t> generation_{0};
  std::atomic<void (*)(void*, int)> piece_{nullptr};
  std::atomic<void*> context_{nullptr};
  std::atomic<int> participants_{0};
  alignas(64) std::atomic<int> remaining_{0};
  RunCursor runs_[kMaxParticipants];

  alignas(64) std::atomic<bool> stopping_{false};
  std::atomic<int> sleepers_{0};
  std::mutex sleepLock_;
  std::condition_variable wake_;
  std::mutex finishLock_;
  std::condition_variable finished_;
};

}  // namespace

TeamPassCounts teamPassCounts() { return PieceTeam::instance().passCounts(); }

void setTeamAlways(bool always) { teamAlways.store(always, std::memory_order_relaxed); }

void runOnTeam(int pieces, int threads, void (*piece)(void* context, int p), void* context, TeamUse use) {
  if (threads > 1 && pieces > 1 && PieceTeam::instance().run(pieces, threads, piece, context, use)) return;
  for (int p = 0; p < pieces; ++p) piece(context, p);
}

}  // namespace tes::rowmapkernels
