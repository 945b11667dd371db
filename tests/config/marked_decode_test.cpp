#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "lib/config/decoding/song_decoder.h"
#include "tests/support/song_file.h"

namespace vorlo::config::detail {
namespace {

using vorlo::testing::Repeat;

// What a checker learns from a load, one fact a line: the load's outcome,
// the unknown keys it marks, and whether a song read past the faults is kept.
std::string Described(const MarkedSong& loaded) {
  std::string text = loaded.failure ? "error: " + LoadErrorText(*loaded.failure) + "\n" : "loaded\n";
  const auto keys = [&](const std::string& where, const std::vector<UnknownKey>& unknown) {
    for (const UnknownKey& key : unknown) {
      text += where + " key \"" + key.text + "\" at line " + std::to_string(key.span.line) + "\n";
    }
  };
  keys("song", loaded.marks.unknownKeys);
  for (size_t track = 0; track < loaded.marks.tracks.size(); ++track) {
    keys("track " + std::to_string(track + 1), loaded.marks.tracks[track].unknownKeys);
  }
  if (loaded.pastFaults) text += "read past the faults\n";
  return text;
}

// A list that aliasing drives well past its share of the decoding.
const std::string kAliasBomb = "p: &p [" + Repeat("a", 2000, ", ") + "]\ntracks:\n- pattern: *p\n";

struct MarkedCase {
  std::string name;
  std::string yaml;
  std::string described;
};

void PrintTo(const MarkedCase& c, std::ostream* os) { *os << c.name; }

class MarkedDecodeTest : public ::testing::TestWithParam<MarkedCase> {};

TEST_P(MarkedDecodeTest, TellsTheCheckerThis) {
  EXPECT_EQ(Described(DecodeMarkedSong(GetParam().yaml)), GetParam().described);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MarkedDecodeTest,
    ::testing::Values(
        // A key the holder has is not taken from the mapping it merges,
        // whatever kind of scalar it is, so it is marked once.
        MarkedCase{"MergedKeysTheHolderHas", "d: &d {1: x, colour: red}\ntracks:\n- 1: y\n  <<: *d\n",
                   "loaded\n"
                   "song key \"d\" at line 1\n"
                   "track 1 key \"1\" at line 3\n"
                   "track 1 key \"colour\" at line 1\n"},
        MarkedCase{"ReadPastAStop", "colour: red\nname: !!binary '#'\nbpm: x\n",
                   "error: yaml: !!binary value contains invalid base64 data\n"
                   "song key \"colour\" at line 1\n"
                   "read past the faults\n"},
        // Excessive aliasing cuts decoding short: nothing read is kept, but
        // a stop met before it stays the load's error.
        MarkedCase{"AliasingCutsTheReadShort", "colour: red\n" + kAliasBomb,
                   "error: yaml: document contains excessive aliasing\n"},
        MarkedCase{"StopBeforeAliasingStaysTheError", "colour: red\nname: !!binary '#'\n" + kAliasBomb,
                   "error: yaml: !!binary value contains invalid base64 data\n"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace vorlo::config::detail
