#pragma once
// The worker threads that share the integrator's passes over long vectors.

namespace tes::rowmapkernels {

// Calls piece(context, p) for every p in [0, pieces), each exactly once, on
// the calling thread and up to threads - 1 workers, and returns when all are
// done. Participant t first works through its own run of pieces, the same run
// in every pass (so its share of the vectors stays in its cache), then takes
// what is still unclaimed from the back of the others' runs. The caller never
// waits for a worker that has not started: on a busy machine it simply does
// the work itself. Whether the team or the caller alone takes the passes
// is decided from measured time: the passes run in windows, alone and with
// the team, and the team keeps them only while its windows are faster by a
// margin, caller's work between the passes included (on a busy machine, or
// with memory shared with other work, the team may gain nothing). The team
// takes only cores no other work runs on (counted on the whole machine every
// few milliseconds): where every core is busy, the caller runs alone. Workers
// spin only briefly between passes, then sleep; one that came too late for
// any piece sleeps at once.
//
// One caller at a time uses the workers; a second thread that calls while
// they are busy runs its pieces alone.
//
// With TeamUse::Always every pass is offered to the team (tests of the
// hand-over between passes).
enum class TeamUse { WhenItPays, Always };
// With true, every pass is offered to the team as with TeamUse::Always, from
// any caller (tests that results match on any number of threads whatever the
// judge would choose); false restores the judge.
void setTeamAlways(bool always);

// How many passes the judge has decided on since the start, and how many of
// them it gave the team (benchmarks print what the judge chose).
struct TeamPassCounts {
  long judged = 0;
  long byTeam = 0;
};
TeamPassCounts teamPassCounts();

void runOnTeam(int pieces, int threads, void (*piece)(void* context, int p), void* context,
               TeamUse use = TeamUse::WhenItPays);

}  // namespace tes::rowmapkernels
