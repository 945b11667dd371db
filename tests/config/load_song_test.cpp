/*
 * Runs LoadSong on real paths in a temporary directory, covering a song that decodes, paths that
 * cannot be read and a file that reads but does not decode. Failures are compared by their whole
 * text.
 */
#include "lib/config/load_song.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace vorlo::config {
namespace {

TEST(LoadSongTest, ReadsAndDecodesTheFile) {
  testing::TempDir dir;
  auto song = LoadSong(dir.WriteFile("song.yaml", "name: Tune\nbpm: 90\n"));
  ASSERT_TRUE(song.ok()) << song.error().text;
  EXPECT_EQ(song.value().Name, "Tune");
  EXPECT_EQ(song.value().BPM, 90);
}

TEST(LoadSongTest, ReadFailuresPassThrough) {
  testing::TempDir dir;
  auto missing = LoadSong(dir.Join("none.yaml"));
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().text, "open " + dir.Join("none.yaml") + ": no such file or directory");
  // A directory fails at the read step, where the missing file above fails at the open step, so
  // the two messages start differently.
  auto directory = LoadSong(dir.path());
  ASSERT_FALSE(directory.ok());
  EXPECT_EQ(directory.error().text, "read " + dir.path() + ": is a directory");
}

TEST(LoadSongTest, DecodeFaultsPassThrough) {
  testing::TempDir dir;
  auto song = LoadSong(dir.WriteFile("bad.yaml", "bpm: '120'\n"));
  ASSERT_FALSE(song.ok());
  EXPECT_EQ(song.error().text, "yaml: unmarshal errors:\n  line 1: cannot unmarshal !!str `120` into int");
}

}  // namespace
}  // namespace vorlo::config
