// The container's memory limit read from a cgroup tree made in the test's
// folder: the process's own files (proc/self/cgroup, mountinfo, status) and
// the mounted hierarchies' files, v1 and v2, limits on the process's cgroup
// and on its ancestors, no limit, and files that are missing or hold no
// number.
#include "common/container_memory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

namespace {

// A double that holds a power of two, so whole multiples of it are exact and the cases can compare
// with EXPECT_EQ: 512 * kMiB is exactly the 536870912 that a tree writes into memory.max.
constexpr double kMiB = 1048576.0;
// The mount's root, the fourth field, is "/": the mount shows the whole hierarchy, so a cgroup's
// path is simply appended to the mount point (/user.slice/app.scope is found at
// /sys/fs/cgroup/user.slice/app.scope). The file system type after the lone "-" tells v2 (cgroup2)
// from v1 (cgroup).
constexpr char kV2Mount[] = "30 23 0:26 / /sys/fs/cgroup rw,nosuid,nodev,noexec,relatime shared:4 - cgroup2 cgroup2 "
                            "rw,nsdelegate,memory_recursiveprot\n";
// In v1 each controller may have a mount of its own, and only the last field ("rw,memory") says
// which one this is. The cpu line in kOtherMounts has the same type and source, so a reader that
// went by the type alone would take the wrong folder.
constexpr char kV1Mount[] = "36 32 0:33 / /sys/fs/cgroup/memory rw,relatime shared:9 - cgroup cgroup rw,memory\n";
// Lines that must be passed over: a disk, sysfs and the v1 hierarchy of another controller. They
// stand before the cgroup mounts in the cases, so taking the first line or the first cgroup line
// fails; one case uses them alone, as a machine with no memory controller mounted.
constexpr char kOtherMounts[] =
    "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
    "23 22 0:21 / /sys rw,nosuid,nodev,noexec,relatime shared:2 - sysfs sysfs rw\n"
    "33 32 0:30 / /sys/fs/cgroup/cpu rw,relatime shared:5 - cgroup cgroup rw,cpu\n";
// The process holds 4 MiB of anonymous memory itself.
constexpr char kStatus[] = "Name:\tprogram\nVmRSS:\t   40960 kB\nRssAnon:\t    4096 kB\nRssFile:\t   36864 kB\n";
// ... and 2 MiB of shared memory beside it.
constexpr char kStatusWithShared[] =
    "Name:\tprogram\nVmRSS:\t   43008 kB\nRssAnon:\t    4096 kB\nRssFile:\t   36864 kB\nRssShmem:\t    2048 kB\n";

// Files of a tree, by their path under its root; a value of "<folder>"
// makes a folder there instead, which no read takes as a file's text.
using Tree = std::map<std::string, std::string>;

// Writes the tree under `root` and returns false at the first folder or file that cannot be made,
// leaving what was made before it. The tree's paths start with "/", so they are joined to `root`
// as they are, and the parents of each entry are made on the way.
bool makeTree(const QString& root, const Tree& tree) {
  for (const auto& [path, text] : tree) {
    const QString at = root + QString::fromStdString(path);
    if (text == "<folder>") {
      // Succeeds too where the folder is there already, so entries that share a parent may come in
      // any order.
      if (!QDir().mkpath(at)) return false;
      continue;
    }
    if (!QDir().mkpath(QFileInfo(at).path())) return false;
    QFile file(at);
    // Only a negative count is a failure: an empty text writes 0 bytes and still leaves an empty
    // file, which the case of garbage at every level needs. The file is closed, and its bytes
    // flushed, when `file` goes out of scope at the end of each round.
    if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), static_cast<qint64>(text.size())) < 0)
      return false;
  }
  return true;
}

// A short memory.stat without the lists, so that anonymous memory has to come from the one figure
// given here: "anon" in v2, "total_rss" in v1. The other figures are decoys: the 12345 of v1's
// "rss" or the 900000000 of v2's "file" would show up in the result if they were counted.
std::string stat(double anonymousBytes, bool v1 = false) {
  // Cast to a whole number first, since std::to_string of a double writes six decimals
  // ("104857600.000000"), which is not the form of the kernel's files.
  const std::string bytes = std::to_string(static_cast<long long>(anonymousBytes));
  return v1 ? "cache 1000000\nrss 12345\nmapped_file 0\ntotal_cache 2000000\ntotal_rss " + bytes + "\n"
            : "anon " + bytes + "\nfile 900000000\nkernel 1000\n";
}

// A memory.stat as the kernel writes it, its lists in MiB: what cannot be
// reclaimed (the anonymous lists, which hold shared memory too, and the
// unevictable pages) beside file pages, which the libraries' fill. v1
// writes its own figures and the subtree's ("total_...") and its
// hierarchical limit; `anon` and `rss` name anonymous memory alone.
std::string listedStat(double inactiveAnon, double activeAnon, double unevictable, bool v1 = false,
                       const std::string& hierarchicalLimit = std::string()) {
  // Writes one set of the five lists. With `anonymous` false it gives the small figures of a
  // cgroup whose processes sit below it (1 MiB and 0), whatever the caller asked for. The file
  // lists are 300 and 500 MiB in both sets, so counting file pages by mistake adds 800 MiB to a
  // result.
  const auto lists = [&](const std::string& prefix, bool anonymous, double locked) {
    std::string text;
    const std::pair<const char*, double> figures[] = {{"inactive_anon", anonymous ? inactiveAnon : 1},
                                                      {"active_anon", anonymous ? activeAnon : 0},
                                                      {"inactive_file", 300},
                                                      {"active_file", 500},
                                                      {"unevictable", locked}};
    for (const auto& [name, mib] : figures)
      text += prefix + name + " " + std::to_string(static_cast<long long>(mib * kMiB)) + "\n";
    return text;
  };
  // v2's anon and v1's rss leave shared memory out.
  if (!v1) return "anon 1048576\nfile 838860800\nshmem 1048576\n" + lists("", true, unevictable);
  // The cgroup's own figures are small: its processes sit in a cgroup
  // below it.
  std::string text = "cache 839909376\nrss 1048576\n" + lists("", false, 0);
  // Reached for v1 only, as v2 has returned above: a limit passed with `v1` false is dropped, and
  // the case that wants such a line in a v2 file puts it in by hand.
  if (!hierarchicalLimit.empty()) text += "hierarchical_memory_limit " + hierarchicalLimit + "\n";
  // total_rss is 2 MiB here, unlike the sum of the lists in the cases, so a reader that preferred
  // it to the lists gives a different result. With 30, 10 and 2 MiB the lists come to 42 MiB, and
  // less the process's own 4 MiB the others hold 38 MiB.
  return text + "total_cache 943718400\ntotal_rss 2097152\n" + lists("total_", true, unevictable);
}

// Each case is a tree and what must be read from it. What others hold is the memory.stat figure of
// the limiting cgroup less the process's own RssAnon and RssShmem: 60 + 20 + 4 MiB less 4 + 2 MiB
// gives 78 MiB. The limiting cgroup is the one with the least room, not the smallest limit: 512
// MiB with nothing held by others leaves more than a parent's 1024 MiB of which 800 MiB are held,
// so the parent's is expected.
TEST(ContainerMemory, IsReadFromTheProcessCgroupAndItsAncestorsInEitherVersion) {
  const std::string v2Cgroup = "0::/user.slice/app.scope\n";
  const std::string v2Own = "/sys/fs/cgroup/user.slice/app.scope/";
  const std::string v2Parent = "/sys/fs/cgroup/user.slice/";
  // The memory controller's line is neither first nor last, and the v2 line "0::/" names another
  // path, so the line must be chosen by its controller.
  const std::string v1Cgroup = "5:cpu,cpuacct:/docker/abc\n4:memory:/docker/abc\n0::/\n";
  const std::string v1Own = "/sys/fs/cgroup/memory/docker/abc/";
  const std::string v1Parent = "/sys/fs/cgroup/memory/docker/";
  const std::string v2Mounts = std::string(kOtherMounts) + kV2Mount;
  // Has a v2 mount as well, as on a system that runs both versions side by side; the memory files
  // are still expected from the v1 mount.
  const std::string v1Mounts = std::string(kOtherMounts) + kV1Mount +
                               "42 32 0:39 / /sys/fs/cgroup/unified rw,relatime - cgroup2 cgroup2 rw\n";
  const struct {
    const char* name;
    Tree tree;
    double limit;         // HUGE_VAL: none
    double heldByOthers;  // what the rest of the limiting cgroup holds
    // The name expected for the source of the limit, without its folder; empty where there is no
    // limit.
    std::string limitFile;
  } cases[] = {
      {"v2, a limit on the process's cgroup, others hold 100 MiB less the process's 4 MiB",
       {{"/proc/self/cgroup", v2Cgroup},
        {"/proc/self/mountinfo", v2Mounts},
        {"/proc/self/status", kStatus},
        {v2Own + "memory.max", "536870912\n"},
        {v2Own + "memory.stat", stat(100 * kMiB)},
        {v2Parent + "memory.max", "max\n"}},
       512 * kMiB, 96 * kMiB, "memory.max"},
      {"v2, \"max\" on the process's cgroup, the limit on its parent",
       {{"/proc/self/cgroup", v2Cgroup},
        {"/proc/self/mountinfo", v2Mounts},
        {"/proc/self/status", kStatus},
        {v2Own + "memory.max", "max\n"},
        {v2Own + "memory.stat", stat(4 * kMiB)},
        {v2Parent + "memory.max", "1073741824\n"},
        {v2Parent + "memory.stat", stat(204 * kMiB)}},
       1024 * kMiB, 200 * kMiB, "memory.max"},
      {"v2, a looser limit on the parent that its other cgroups have filled",
       {{"/proc/self/cgroup", v2Cgroup},
        {"/proc/self/mountinfo", v2Mounts},
        {"/proc/self/status", kStatus},
        {v2Own + "memory.max", "536870912\n"},
        {v2Own + "memory.stat", stat(4 * kMiB)},
        {v2Parent + "memory.max", "1073741824\n"},
        {v2Parent + "memory.stat", stat(804 * kMiB)}},
       1024 * kMiB, 800 * kMiB, "memory.max"},
      {"v2, \"max\" at every level", {{"/proc/self/cgroup", v2Cgroup},
        {"/proc/self/mountinfo", v2Mounts},
        {v2Own + "memory.max", "max\n"},
        {v2Parent + "memory.max", "max\n"}},
       HUGE_VAL, 0, ""},
      {"v2, the process in the root cgroup, which has no memory.max",
       {{"/proc/self/cgroup", "0::/\n"}, {"/proc/self/mountinfo", v2Mounts}, {"/sys/fs/cgroup/memory.stat", stat(1e9)}},
       HUGE_VAL, 0, ""},
      {"v2, no memory.stat: nothing counted as held by others",
       {{"/proc/self/cgroup", v2Cgroup}, {"/proc/self/mountinfo", v2Mounts}, {v2Own + "memory.max", "268435456"}},
       256 * kMiB, 0, "memory.max"},
      {"v1, total_rss counted, not rss",
       {{"/proc/self/cgroup", v1Cgroup},
        {"/proc/self/mountinfo", v1Mounts},
        {"/proc/self/status", kStatus},
        {v1Own + "memory.limit_in_bytes", "268435456\n"},
        {v1Own + "memory.stat", stat(36 * kMiB, true)},
        {v1Parent + "memory.limit_in_bytes", "9223372036854771712\n"},
        {"/sys/fs/cgroup/memory/memory.limit_in_bytes", "9223372036854771712\n"}},
       256 * kMiB, 32 * kMiB, "memory.limit_in_bytes"},
      {"v2, what cannot be reclaimed: the anonymous lists (shared memory in them) and unevictable pages, not file "
       "pages; the process's own anonymous and shared memory left out",
       {{"/proc/self/cgroup", v2Cgroup},
        {"/proc/self/mountinfo", v2Mounts},
        {"/proc/self/status", kStatusWithShared},
        {v2Own + "memory.max", "536870912\n"},
        {v2Own + "memory.stat", listedStat(60, 20, 4)}},
       512 * kMiB, 78 * kMiB, "memory.max"},
      {"v1, the lists of the cgroup's subtree (total_...), not its own",
       {{"/proc/self/cgroup", v1Cgroup},
        {"/proc/self/mountinfo", v1Mounts},
        {"/proc/self/status", kStatus},
        {v1Own + "memory.limit_in_bytes", "268435456\n"},
        {v1Own + "memory.stat", listedStat(30, 10, 2, true)}},
       256 * kMiB, 38 * kMiB, "memory.limit_in_bytes"},
      {"v1, a limit on an ancestor the mount does not show: the hierarchical limit in memory.stat",
       {{"/proc/self/cgroup", v1Cgroup},
        {"/proc/self/mountinfo",
         std::string(kOtherMounts) + "36 32 0:33 /docker/abc /sys/fs/cgroup/memory ro - cgroup cgroup rw,memory\n"},
        {"/proc/self/status", kStatus},
        {"/sys/fs/cgroup/memory/memory.limit_in_bytes", "9223372036854771712\n"},
        {"/sys/fs/cgroup/memory/memory.stat", listedStat(10, 0, 0, true, "314572800")}},
       300 * kMiB, 6 * kMiB, "hierarchical_memory_limit in memory.stat"},
      {"v1, the hierarchical limit below the cgroup's own",
       {{"/proc/self/cgroup", v1Cgroup},
        {"/proc/self/mountinfo", v1Mounts},
        {v1Own + "memory.limit_in_bytes", "536870912\n"},
        {v1Own + "memory.stat", listedStat(10, 0, 0, true, "268435456")},
        {v1Parent + "memory.limit_in_bytes", "9223372036854771712\n"}},
       256 * kMiB, 10 * kMiB, "hierarchical_memory_limit in memory.stat"},
      {"v1, the hierarchical limit that is the cgroup's own: its file named",
       {{"/proc/self/cgroup", v1Cgroup},
        {"/proc/self/mountinfo", v1Mounts},
        {v1Own + "memory.limit_in_bytes", "268435456\n"},
        {v1Own + "memory.stat", listedStat(10, 0, 0, true, "268435456")}},
       256 * kMiB, 10 * kMiB, "memory.limit_in_bytes"},
      {"v1, a hierarchical limit of \"unlimited\"",
       {{"/proc/self/cgroup", v1Cgroup},
        {"/proc/self/mountinfo", v1Mounts},
        {v1Own + "memory.limit_in_bytes", "9223372036854771712\n"},
        {v1Own + "memory.stat", listedStat(10, 0, 0, true, "9223372036854771712")}},
       HUGE_VAL, 0, ""},
      {"v2 has no hierarchical limit in memory.stat: a line of that name is not read",
       {{"/proc/self/cgroup", v2Cgroup},
        {"/proc/self/mountinfo", v2Mounts},
        {v2Own + "memory.max", "max\n"},
        {v2Own + "memory.stat", "hierarchical_memory_limit 1000000\n" + listedStat(10, 0, 0)}},
       HUGE_VAL, 0, ""},
      {"v1, unlimited: the largest page count in bytes",
       {{"/proc/self/cgroup", v1Cgroup},
        {"/proc/self/mountinfo", v1Mounts},
        {v1Own + "memory.limit_in_bytes", "9223372036854771712\n"},
        {"/sys/fs/cgroup/memory/memory.limit_in_bytes", "9223372036854771712\n"}},
       HUGE_VAL, 0, ""},
      {"v1, the limit on an ancestor",
       {{"/proc/self/cgroup", v1Cgroup},
        {"/proc/self/mountinfo", v1Mounts},
        {v1Own + "memory.limit_in_bytes", "9223372036854771712\n"},
        {v1Parent + "memory.limit_in_bytes", "2147483648\n"}},
       2048 * kMiB, 0, "memory.limit_in_bytes"},
      {"v1, the mount shows the process's cgroup as its root",
       {{"/proc/self/cgroup", v1Cgroup},
        {"/proc/self/mountinfo",
         std::string(kOtherMounts) + "36 32 0:33 /docker/abc /sys/fs/cgroup/memory ro - cgroup cgroup rw,memory\n"},
        {"/sys/fs/cgroup/memory/memory.limit_in_bytes", "104857600\n"}},
       100 * kMiB, 0, "memory.limit_in_bytes"},
      {"v1, a mount of another part of the hierarchy does not show the process's cgroup",
       {{"/proc/self/cgroup", v1Cgroup},
        {"/proc/self/mountinfo",
         std::string(kOtherMounts) + "36 32 0:33 /other /sys/fs/cgroup/memory ro - cgroup cgroup rw,memory\n"},
        {"/sys/fs/cgroup/memory/memory.limit_in_bytes", "104857600\n"}},
       HUGE_VAL, 0, ""},
      {"v1 and v2 side by side, the memory controller on v1",
       {{"/proc/self/cgroup", "4:memory:/job\n0::/job\n"},
        {"/proc/self/mountinfo", v1Mounts},
        {"/sys/fs/cgroup/memory/job/memory.limit_in_bytes", "1000000000\n"},
        {"/sys/fs/cgroup/unified/job/cgroup.procs", "1\n"}},
       1e9, 0, "memory.limit_in_bytes"},
      {"a mount point with a blank, escaped in mountinfo",
       {{"/proc/self/cgroup", "0::/job\n"},
        {"/proc/self/mountinfo", std::string(kOtherMounts) + "30 23 0:26 / /cgroup\\040tree rw - cgroup2 cgroup2 rw\n"},
        {"/cgroup tree/job/memory.max", "300000000\n"}},
       3e8, 0, "memory.max"},
      // A cgroup's name holds no line end: proc/self/cgroup writes names
      // as they are, a line each.
      {"every character mountinfo escapes (blank, tab, line end, backslash) in the mount point and its root",
       {{"/proc/self/cgroup", "0::/a b\tc\\e/job\n"},
        {"/proc/self/mountinfo", std::string(kOtherMounts) +
                                     "30 23 0:26 /a\\040b\\011c\\134e /cg\\134\\011\\012\\040tree rw - cgroup2 "
                                     "cgroup2 rw\n"},
        {"/cg\\\t\n tree/job/memory.max", "max\n"},
        {"/cg\\\t\n tree/memory.max", "400000000\n"}},
       4e8, 0, "memory.max"},
      {"a mount whose root is a sibling of the process's cgroup with a longer name (/job against /jobs) shows "
       "not the process's cgroup; the next mount does",
       {{"/proc/self/cgroup", "0::/jobs/run\n"},
        {"/proc/self/mountinfo", std::string(kOtherMounts) +
                                     "29 23 0:26 /job /job-tree rw - cgroup2 cgroup2 rw\n"
                                     "30 23 0:26 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n"},
        {"/job-trees/run/memory.max", "100000000\n"},
        {"/job-trees/memory.max", "100000000\n"},
        {"/sys/fs/cgroup/jobs/run/memory.max", "500000000\n"}},
       5e8, 0, "memory.max"},
      {"garbage in the process's limit: its parent's counts",
       {{"/proc/self/cgroup", v2Cgroup},
        {"/proc/self/mountinfo", v2Mounts},
        {v2Own + "memory.max", "lots\n"},
        {v2Parent + "memory.max", "700000000\n"}},
       7e8, 0, "memory.max"},
      {"garbage at every level: a negative number, a number with a unit, an empty file",
       {{"/proc/self/cgroup", v2Cgroup},
        {"/proc/self/mountinfo", v2Mounts},
        {v2Own + "memory.max", "-1\n"},
        {v2Parent + "memory.max", "512M\n"},
        {"/sys/fs/cgroup/memory.max", ""}},
       HUGE_VAL, 0, ""},
      {"an unreadable limit (a folder in its place): its parent's counts",
       {{"/proc/self/cgroup", v2Cgroup},
        {"/proc/self/mountinfo", v2Mounts},
        {v2Own + "memory.max", "<folder>"},
        {v2Parent + "memory.max", "800000000\n"},
        {v2Parent + "memory.stat", "anon many\n"}},
       8e8, 0, "memory.max"},
      {"no cgroup file", {{"/proc/self/mountinfo", v2Mounts}, {v2Own + "memory.max", "1000"}}, HUGE_VAL, 0, ""},
      {"no mountinfo", {{"/proc/self/cgroup", v2Cgroup}, {v2Own + "memory.max", "1000"}}, HUGE_VAL, 0, ""},
      {"garbage in the cgroup and mountinfo files",
       {{"/proc/self/cgroup", "nonsense\n::\n4:memory\n0::relative/path\n"},
        {"/proc/self/mountinfo", "- cgroup2\n1 2 3\n30 23 0:26 / /sys/fs/cgroup rw - \n"},
        {v2Own + "memory.max", "1000"}},
       HUGE_VAL, 0, ""},
      {"no hierarchy of the memory controller mounted",
       {{"/proc/self/cgroup", v1Cgroup}, {"/proc/self/mountinfo", kOtherMounts}, {v1Own + "memory.limit_in_bytes", "1000"}},
       HUGE_VAL, 0, ""},
  };
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  int index = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A numbered folder for each case, so that no file of an earlier tree is found by a later one:
    // a leftover memory.max would turn a case without a limit into one with a limit.
    const QString root = folder.filePath(QString::number(index++));
    ASSERT_TRUE(makeTree(root, c.tree));
    // `root` stands in for "/": the proc files and the mount points named in mountinfo are all
    // looked up below it, so the limits of the machine that runs the test do not enter the result.
    const tes::ContainerMemory read = tes::readContainerMemory(root.toStdString());
    EXPECT_EQ(read.isLimited(), std::isfinite(c.limit));
    // Holds for the cases without a limit too, as infinity equals infinity; a NaN would fail here.
    EXPECT_EQ(read.limit, c.limit);
    EXPECT_EQ(read.heldByOthers, c.heldByOthers);
    EXPECT_EQ(read.limitFile, c.limitFile);
  }
}

// Sets the fields by hand and reads no tree, so only the wording and the arithmetic of room() are
// tested: 512e6 less 212e6 leaves 300e6.
TEST(ContainerMemory, NamesItsSourceWithTheLimitAndWhatOthersHold) {
  // The caller chooses the unit, here millions of bytes, not MiB. The cast cuts the fraction off,
  // so 0.4e6 bytes come out as "0 MB".
  const auto megabytes = [](double bytes) { return std::to_string(static_cast<long long>(bytes / 1e6)) + " MB"; };
  tes::ContainerMemory memory;
  memory.limit = 512e6;
  memory.limitFile = "memory.max";
  // Nothing has been set as held by others yet, and the message then ends after the limit.
  EXPECT_EQ(memory.source(megabytes), "memory.max of the process's cgroup: 512 MB");
  memory.heldByOthers = 212e6;
  memory.limitFile = "memory.limit_in_bytes";
  EXPECT_EQ(memory.room(), 300e6);
  EXPECT_EQ(memory.source(megabytes), "memory.limit_in_bytes of the process's cgroup: 512 MB, of which its other "
                                      "processes hold 212 MB");
  // Less than the unit the message counts in: nothing to name.
  memory.heldByOthers = 0.4e6;
  // The limit's file name stays as set above; only the clause about the other processes goes,
  // though the amount held is not zero.
  EXPECT_EQ(memory.source(megabytes), "memory.limit_in_bytes of the process's cgroup: 512 MB");
}

}  // namespace
