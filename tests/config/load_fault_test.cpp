/*
 * Checks the text made from a decoding fault in both of its forms. Each case decodes one faulty
 * document through DecodeMarkedSong, compares the default and the escaped text of its failure,
 * then decodes the same document through DecodeSong to check that both entry points word the
 * failure alike.
 */
#include "lib/config/faults/load_fault.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "lib/config/decoding/song_decoder.h"

namespace vorlo::config::detail {
namespace {

// A fault keeps the song's text as it is written; its text is made when it
// is shown, escaped for a report or as written for vorlo's log.
struct ShownCase {
  std::string name;
  std::string yaml;
  std::string asWritten;
  std::string escaped;
};

void PrintTo(const ShownCase& c, std::ostream* out) { *out << c.name; }

class FaultTextTest : public ::testing::TestWithParam<ShownCase> {};

TEST_P(FaultTextTest, ShowsTheSongsTextAsAsked) {
  const ShownCase& c = GetParam();
  const MarkedSong marked = DecodeMarkedSong(c.yaml);
  // Asserted rather than expected because the next lines dereference the optional.
  ASSERT_TRUE(marked.failure.has_value());
  EXPECT_EQ(LoadErrorText(*marked.failure), c.asWritten);
  EXPECT_EQ(LoadErrorText(*marked.failure, SongText::Escaped), c.escaped);
  auto plain = DecodeSong(c.yaml);
  ASSERT_FALSE(plain.ok());
  EXPECT_EQ(LoadErrorText(plain.error()), c.asWritten);
}

// The cut counts bytes before escaping: a tab and 23456789abc make 12 bytes, so both forms keep
// the first seven, the tab and 234567, though the escaped tab then takes two characters.
INSTANTIATE_TEST_SUITE_P(
    Kinds, FaultTextTest,
    ::testing::Values(
        ShownCase{"TagMismatch", "bpm: !!int \"1\\e\"\n", "yaml: cannot decode !!str `1\x1b` as a !!int",
                  "yaml: cannot decode !!str `1\\x1b` as a !!int"},
        ShownCase{"WrongTypeCutInTheSongsOwnBytes", "bpm: \"\\t23456789abc\"\n",
                  "yaml: unmarshal errors:\n  line 1: cannot unmarshal !!str `\t234567...` into int",
                  "yaml: unmarshal errors:\n  line 1: cannot unmarshal !!str `\\t234567...` into int"},
        ShownCase{"RepeatedKeyIsAlwaysQuoted", "\"a\\tb\": 1\n\"a\\tb\": 2\n",
                  "yaml: unmarshal errors:\n  line 2: mapping key \"a\\tb\" already defined at line 1",
                  "yaml: unmarshal errors:\n  line 2: mapping key \"a\\tb\" already defined at line 1"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace vorlo::config::detail
