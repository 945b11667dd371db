/*
 * Runs the file system helpers on real files, directories and links in a temporary directory that
 * each test makes for itself. Failures are compared by their whole text, which is the operation,
 * the path and the reason, so a change of wording breaks these tests. IsNotExist is checked apart
 * from the text, on the error value itself.
 */
#include "lib/platform/fs.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cerrno>

#include "lib/platform/file_error.h"
#include "tests/support/temp_dir.h"

namespace vorlo::platform {
namespace {

using vorlo::testing::ModeOf;
using vorlo::testing::TempDir;

TEST(ErrnoText, UsesTheTableAndFallsBackToTheNumber) {
  EXPECT_EQ(ErrnoText(ENOENT), "no such file or directory");
  EXPECT_EQ(ErrnoText(EDQUOT), "disc quota exceeded");
  EXPECT_EQ(ErrnoText(ENAMETOOLONG), "file name too long");
  // EXDEV stands for a code without a text of its own; the number comes from the macro, so the
  // expectation holds whatever its value.
  EXPECT_EQ(ErrnoText(EXDEV), "errno " + std::to_string(EXDEV));
  EXPECT_EQ(FileError("open", "a b/c.yaml", EACCES).text, "open a b/c.yaml: permission denied");
}

TEST(MkdirAll, CreatesEveryMissingParentUnderTheMask) {
  TempDir dir;
  // The mask belongs to the whole process, so the old one is kept and put back before the checks.
  const mode_t old = ::umask(022);
  EXPECT_EQ(MkdirAll(dir.Join("a/b//c/"), 0755), std::nullopt);
  ::umask(027);
  EXPECT_EQ(MkdirAll(dir.Join("a/b/d"), 0755), std::nullopt);
  ::umask(old);
  // Mask 022 takes nothing from 0755, while 027 also clears the group's write bit and all bits for
  // others, which leaves 0750.
  EXPECT_EQ(ModeOf(dir.Join("a/b/c")), 0755u);
  EXPECT_EQ(ModeOf(dir.Join("a/b/d")), 0750u);
  EXPECT_EQ(MkdirAll(dir.Join("a/b"), 0755), std::nullopt) << "an existing directory is success";
}

TEST(MkdirAll, NamesTheFirstComponentThatFails) {
  TempDir dir;
  const std::string file = dir.WriteFile("file", "x");
  auto direct = MkdirAll(file, 0755);
  ASSERT_TRUE(direct.has_value());
  EXPECT_EQ(direct->text, "mkdir " + file + ": not a directory");

  // The error names the existing file that blocks the way, not the deeper path that was asked for.
  auto below = MkdirAll(file + "/sub/deeper", 0755);
  ASSERT_TRUE(below.has_value());
  EXPECT_EQ(below->text, "mkdir " + file + ": not a directory");

  auto empty = MkdirAll("", 0755);
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(empty->text, "mkdir : no such file or directory");
}

TEST(ReadFile, ReportsOpenAndReadFailuresWithThePathAsGiven) {
  TempDir dir;
  const std::string path = dir.WriteFile("song.yaml", "name: x\n");
  auto read = ReadFile(path);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read.value(), "name: x\n");

  auto missing = ReadFile(dir.Join("missing.yaml"));
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().text, "open " + dir.Join("missing.yaml") + ": no such file or directory");
  EXPECT_TRUE(IsNotExist(missing.error()));

  // A directory can be opened for reading and fails only at the read, hence "read" and not "open"
  // in the text.
  auto directory = ReadFile(dir.path());
  ASSERT_FALSE(directory.ok());
  EXPECT_EQ(directory.error().text, "read " + dir.path() + ": is a directory");
}

TEST(Stat, FollowsLinksAndTellsMissingApart) {
  TempDir dir;
  const std::string target = dir.WriteFile("target", "12345");
  ASSERT_EQ(::symlink(target.c_str(), dir.Join("link").c_str()), 0);
  ASSERT_EQ(::symlink(dir.Join("nowhere").c_str(), dir.Join("dangling").c_str()), 0);

  auto linked = Stat(dir.Join("link"));
  ASSERT_TRUE(linked.ok());
  // Five is the length of the target's content; the link's own size would be the length of the
  // path it holds.
  EXPECT_EQ(linked.value().size, 5);
  EXPECT_FALSE(linked.value().isDirectory);

  auto dangling = Stat(dir.Join("dangling"));
  ASSERT_FALSE(dangling.ok());
  EXPECT_TRUE(IsNotExist(dangling.error()));
  EXPECT_EQ(dangling.error().text, "stat " + dir.Join("dangling") + ": no such file or directory");

  // Here the lookup fails with ENOTDIR, whereas the dangling link gives ENOENT; only the latter
  // counts as not existing.
  auto throughFile = Stat(target + "/x");
  ASSERT_FALSE(throughFile.ok());
  EXPECT_FALSE(IsNotExist(throughFile.error())) << "a file used as a directory is not 'missing'";
}

}  // namespace
}  // namespace vorlo::platform
