#include "lib/audio/mix_memory.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/capture.h"
#include "tests/support/temp_dir.h"

namespace vorlo::audio {
namespace {

using testing::TempDir;

constexpr uint64_t MiB = uint64_t{1} << 20;
// What v1 shows for a group without a limit.
constexpr const char* v1NoLimit = "9223372036854771712\n";

// The files of a /proc and /sys tree, by their path under its root.
using Tree = std::map<std::string, std::string>;

void plant(const TempDir& dir, const Tree& tree) {
  for (const auto& [path, content] : tree) {
    std::filesystem::create_directories(std::filesystem::path(dir.Join(path)).parent_path());
    dir.WriteFile(path, content);
  }
}

std::string limits(const std::string& data, const std::string& addressSpace) {
  return "Limit                     Soft Limit           Hard Limit           Units     \n"
         "Max data size             " + data + "            unlimited            bytes     \n"
         "Max stack size            8388608              unlimited            bytes     \n"
         "Max address space         " + addressSpace + "            unlimited            bytes     \n";
}

struct FactsCase {
  const char* name;
  Tree tree;
  std::optional<uint64_t> share;  // MemoryForWholeMix, in bytes
};

class MemoryFactsTest : public ::testing::TestWithParam<FactsCase> {};

TEST_P(MemoryFactsTest, GiveTheShareOfAWholeMix) {
  const TempDir root;
  plant(root, GetParam().tree);
  EXPECT_EQ(MemoryForWholeMix(MemoryFacts{root.path()}), GetParam().share);
}

const Tree status = {{"proc/self/status", "Name:\tvorlo\nVmPeak:\t  300000 kB\nVmSize:\t  102400 kB\n"
                                          "VmData:\t   10240 kB\nVmRSS:\t    5000 kB\n"}};

Tree with(Tree tree, const Tree& more) {
  tree.insert(more.begin(), more.end());
  return tree;
}

INSTANTIATE_TEST_SUITE_P(
    Sources, MemoryFactsTest,
    ::testing::Values(
        FactsCase{"NothingKnown", {}, std::nullopt},
        FactsCase{"NoLimits", with(status, {{"proc/self/limits", limits("unlimited", "unlimited")}}),
                  std::nullopt},
        // RLIMIT_AS in bytes, less VmSize in kB.
        FactsCase{"AddressSpaceLessMapped",
                  with(status, {{"proc/self/limits", limits("unlimited", "1073741824")}}),
                  (1024 - 100) * MiB / 2},
        // RLIMIT_DATA against VmData, not VmSize.
        FactsCase{"DataLessData", with(status, {{"proc/self/limits", limits("536870912", "unlimited")}}),
                  (512 - 10) * MiB / 2},
        FactsCase{"AddressSpaceAllMapped",
                  with(status, {{"proc/self/limits", limits("unlimited", "104857600")}}), 0},
        FactsCase{"MemAvailableInKilobytes",
                  {{"proc/meminfo", "MemTotal:       24677376 kB\nMemFree:        19387040 kB\n"
                                    "MemAvailable:    2048000 kB\nBuffers:          10000 kB\n"}},
                  uint64_t{2048000} * 1024 / 2},
        FactsCase{"V2GroupLessUsage",
                  {{"proc/self/cgroup", "0::/a/b\n"},
                   {"sys/fs/cgroup/a/b/memory.max", "1000000000\n"},
                   {"sys/fs/cgroup/a/b/memory.current", "200000000\n"}},
                  400000000},
        FactsCase{"V2NoLimit",
                  {{"proc/self/cgroup", "0::/a\n"},
                   {"sys/fs/cgroup/a/memory.max", "max\n"},
                   {"sys/fs/cgroup/a/memory.current", "200000000\n"}},
                  std::nullopt},
        FactsCase{"V2ParentLower",
                  {{"proc/self/cgroup", "0::/a/b\n"},
                   {"sys/fs/cgroup/a/b/memory.max", "max\n"},
                   {"sys/fs/cgroup/a/b/memory.current", "50000000\n"},
                   {"sys/fs/cgroup/a/memory.max", "600000000\n"},
                   {"sys/fs/cgroup/a/memory.current", "100000000\n"}},
                  250000000},
        // A namespace's own root: the group named is not under the mount.
        FactsCase{"V2GroupNotUnderTheMount",
                  {{"proc/self/cgroup", "0::/outer/job\n"},
                   {"sys/fs/cgroup/memory.max", "300000000\n"},
                   {"sys/fs/cgroup/memory.current", "100000000\n"}},
                  100000000},
        FactsCase{"V1GroupLessUsage",
                  {{"proc/self/cgroup", "5:cpu,memory:/g\n4:pids:/g\n"},
                   {"sys/fs/cgroup/memory/g/memory.limit_in_bytes", "800000000\n"},
                   {"sys/fs/cgroup/memory/g/memory.usage_in_bytes", "100000000\n"}},
                  350000000},
        FactsCase{"V1NoLimit",
                  {{"proc/self/cgroup", "4:memory:/g\n"},
                   {"sys/fs/cgroup/memory/g/memory.limit_in_bytes", v1NoLimit},
                   {"sys/fs/cgroup/memory/g/memory.stat", "cache 0\nhierarchical_memory_limit 9223372036854771712\n"},
                   {"sys/fs/cgroup/memory/g/memory.usage_in_bytes", "100000000\n"}},
                  std::nullopt},
        FactsCase{"V1ParentLower",
                  {{"proc/self/cgroup", "4:memory:/a/b\n"},
                   {"sys/fs/cgroup/memory/a/b/memory.limit_in_bytes", v1NoLimit},
                   {"sys/fs/cgroup/memory/a/b/memory.usage_in_bytes", "50000000\n"},
                   {"sys/fs/cgroup/memory/a/memory.limit_in_bytes", "500000000\n"},
                   {"sys/fs/cgroup/memory/a/memory.usage_in_bytes", "100000000\n"}},
                  200000000},
        // A container's v1 mount: its own group as the root, unlimited there,
        // with the limit of a group above it in memory.stat.
        FactsCase{"V1LimitAboveTheContainer",
                  {{"proc/self/cgroup", "4:memory:/\n"},
                   {"sys/fs/cgroup/memory/memory.limit_in_bytes", v1NoLimit},
                   {"sys/fs/cgroup/memory/memory.stat",
                    "cache 1000\nrss 2000\nhierarchical_memory_limit 419430400\n"
                    "hierarchical_memsw_limit 9223372036854771712\ntotal_cache 1000\n"},
                   {"sys/fs/cgroup/memory/memory.usage_in_bytes", "19430400\n"}},
                  200000000},
        FactsCase{"LeastOfAll",
                  with(status, {{"proc/self/limits", limits("2147483648", "4294967296")},
                                {"proc/meminfo", "MemAvailable:    8000000 kB\n"},
                                {"proc/self/cgroup", "0::/a\n"},
                                {"sys/fs/cgroup/a/memory.max", "1500000000\n"},
                                {"sys/fs/cgroup/a/memory.current", "1000000000\n"}}),
                  250000000}),
    [](const auto& info) { return info.param.name; });

// A tree in which the least of the facts is MemAvailable: `bytes` of it.
Tree availableOnly(uint64_t bytes) { return {{"proc/meminfo", "MemAvailable: " + std::to_string(bytes / 1024) + " kB\n"}}; }

class MeasuredPathTest : public ::testing::Test {
 protected:
  void TearDown() override { SetMemoryRootForTests("/"); }
  TempDir root_;
};

// 16 bytes a frame: a share of 160 MB holds 10 million frames, not 11.
TEST_F(MeasuredPathTest, CountsTheShareInBytesOfFrames) {
  plant(root_, availableOnly(320000000));
  SetMemoryRootForTests(root_.path());
  EXPECT_EQ(ChosenMixPath(MixPath::measured, 10000000), MixPath::whole);
  EXPECT_EQ(ChosenMixPath(MixPath::measured, 10000001), MixPath::twoPass);
  EXPECT_EQ(ChosenMixPath(MixPath::whole, 10000001), MixPath::whole);
}

schema::Song twoBars() {
  return schema::Song{"s", 120, 2, 1, {schema::Track{"t", "sine", 0.5, 0, {"C4", "E4"}, true}}};
}

// Two bars at 120 BPM: 8 beats, 176400 frames, 2.8 MB of mix.
TEST_F(MeasuredPathTest, RenderChoosesByTheFramesOfTheMix) {
  const Generator generator = NewGenerator();
  for (const auto& [share, whole] : std::vector<std::pair<uint64_t, bool>>{{1 * MiB, false}, {3 * MiB, true}}) {
    const TempDir tree;
    plant(tree, availableOnly(2 * share));
    SetMemoryRootForTests(tree.path());
    const testing::LogCapture quiet;
    auto rendered = generator.Render(twoBars());
    ASSERT_TRUE(rendered.ok()) << rendered.error().text;
    EXPECT_EQ(rendered.value().wholeMix() != nullptr, whole) << "with a share of " << share << " bytes";
  }
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
TEST_F(MeasuredPathTest, TakesTwoPassesWhereTheMapIsRefused) {
  GTEST_SKIP() << "sanitizers reserve more address space than the limit allows";
}
#else
// The facts say nothing (every mix fits), while the system allows 1 GiB of
// address space: the 1.1 GB mix of 1000 bars cannot be mapped. Prints the
// path taken.
[[noreturn]] void renderWithTheMapRefused(const std::string& root) {
  SetMemoryRootForTests(root);
  const rlimit limit{1 << 30, 1 << 30};
  setrlimit(RLIMIT_AS, &limit);
  schema::Song song = twoBars();
  song.Length = 1000;
  auto rendered = NewGenerator().Render(song);
  std::cerr << (!rendered.ok() ? rendered.error().text : rendered.value().wholeMix() ? "whole" : "two passes");
  std::exit(0);
}

TEST_F(MeasuredPathTest, TakesTwoPassesWhereTheMapIsRefused) {
  EXPECT_EXIT(renderWithTheMapRefused(root_.path()), ::testing::ExitedWithCode(0), "two passes");
}
#endif

// The room each look at the group finds, in turn (the last one from then on),
// and how many looks were taken.
struct RoomSeen {
  std::vector<std::optional<uint64_t>> rooms;
  size_t looks = 0;
  std::optional<uint64_t> operator()() { return rooms[std::min(looks++, rooms.size() - 1)]; }
};

// 48 MiB of mix: three steps of commitment. The run needs room for what is
// still to commit, a quarter of the mix for the file and 64 MiB beside.
constexpr size_t samples = 48 * MiB / sizeof(double);
constexpr uint64_t needed = 48 * MiB + 12 * MiB + 64 * MiB;

size_t pageBytes() { return static_cast<size_t>(sysconf(_SC_PAGESIZE)); }

// The pages of `mix` the system holds in memory now.
size_t residentPages(const MixBuffer& mix) {
  std::vector<unsigned char> resident(mix.size() * sizeof(double) / pageBytes());
  void* start = const_cast<double*>(mix.begin());
  if (mincore(start, mix.size() * sizeof(double), resident.data()) != 0) ADD_FAILURE() << "mincore failed";
  return static_cast<size_t>(std::count_if(resident.begin(), resident.end(), [](unsigned char page) { return page & 1; }));
}

struct CommitCase {
  const char* name;
  std::vector<std::optional<uint64_t>> rooms;
  bool taken;
  size_t looks;
};

class CommitTest : public ::testing::TestWithParam<CommitCase> {};

TEST_P(CommitTest, TakesTheMixWhileTheGroupHasRoom) {
  RoomSeen room{GetParam().rooms};
  const std::optional<MixBuffer> mix = TakeMeasuredWholeMix(samples, std::ref(room));
  EXPECT_EQ(mix.has_value(), GetParam().taken);
  EXPECT_EQ(room.looks, GetParam().looks);
  if (mix) {
    EXPECT_EQ(mix->size(), samples);
    // Committed where a limit is watched; else left for the render to make.
    EXPECT_EQ(residentPages(*mix), GetParam().rooms[0] ? samples * sizeof(double) / pageBytes() : 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rooms, CommitTest,
    ::testing::Values(
        // No limit on the group: nothing to watch, pages made as rendered.
        CommitCase{"NoLimit", {std::nullopt}, true, 1},
        CommitCase{"RoomThroughout", {needed}, true, 3},
        // Each step's own pages leave the room for the rest.
        CommitCase{"RoomShrinkingByItsOwnSteps", {needed, needed - 16 * MiB, needed - 32 * MiB}, true, 3},
        CommitCase{"TooLittleAtTheStart", {needed - 1}, false, 1},
        // Another run took the room halfway.
        CommitCase{"TakenByAnotherRun", {needed, needed - 16 * MiB, needed - 32 * MiB - 1}, false, 3}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace vorlo::audio
