/*
 * Checks path joining and cleaning on tables of strings; no case creates a file or directory
 * first.
 */
#include <gtest/gtest.h>

#include <string>

#include "lib/platform/fs.h"

namespace vorlo::platform {
namespace {

// A ".." removes the name before it, is dropped at the root, and stays where nothing is left to
// remove: "a/b/../../.." uses up both names and keeps one "..".
TEST(JoinPath, PutsTheFileNameInTheCleanedDirectory) {
  const struct {
    const char* directory;
    const char* joined;
  } cases[] = {
      {".", "x.wav"},
      {"out", "out/x.wav"},
      {"out/", "out/x.wav"},
      {"./out//sub/", "out/sub/x.wav"},
      {"a/../b", "b/x.wav"},
      {"/", "/x.wav"},
      {"//a", "/a/x.wav"},
      {"/..", "/x.wav"},
      {"/a/../../b", "/b/x.wav"},
      {"../x", "../x/x.wav"},
      {"../../a/..", "../../x.wav"},
      {"a/b/../../..", "../x.wav"},
      {"", "x.wav"},
  };
  for (const auto& c : cases) EXPECT_EQ(JoinPath(c.directory, "x.wav"), c.joined) << c.directory;
}

// When every name cancels out, "." remains for a relative path and "/" for an absolute one.
TEST(CleanPath, NeverLeavesATrailingSlashOrAnEmptyPath) {
  const struct {
    const char* path;
    const char* cleaned;
  } cases[] = {
      {"", "."}, {".", "."}, {"a/", "a"}, {"a/..", "."}, {"/../", "/"}, {"..//.", ".."}, {"a//b/./c/", "a/b/c"},
  };
  for (const auto& c : cases) EXPECT_EQ(CleanPath(c.path), c.cleaned) << c.path;
}

}  // namespace
}  // namespace vorlo::platform
