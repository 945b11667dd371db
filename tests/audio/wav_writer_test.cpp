#include "lib/audio/wav_writer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <limits>
#include <new>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/capture.h"
#include "tests/support/mix_peak.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wav_file.h"

// The sizes of the write calls made to files while `recordWrites` is set.
// Defining write here puts it in front of the C library's for every caller
// in this test binary, so the writer's calls can be counted.
namespace {
bool recordWrites = false;
std::vector<size_t> recordedWrites;
}  // namespace

extern "C" ssize_t write(int fd, const void* buf, size_t count) {
  if (recordWrites && fd > STDERR_FILENO) recordedWrites.push_back(count);
  return ::syscall(SYS_write, fd, buf, count);
}

namespace vorlo::audio {
namespace {

using vorlo::testing::ReadWholeFile;
using vorlo::testing::TempDir;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Normalisation the plain way: one scan for the peak in buffer order, one
// factor, one multiplication per sample.
std::vector<double> NormalizedByFormula(std::vector<double> buffer) {
  const double maxVal = testing::ScannedPeak(buffer);
  if (buffer.empty() || maxVal < 0.0001) return buffer;
  const double scale = 0.9 / maxVal;
  for (double& sample : buffer) sample *= scale;
  return buffer;
}

int16_t ConvertedByFormula(double sample) {
  if (sample > 1) sample = 1;
  else if (sample < -1) sample = -1;
  return std::isnan(sample) ? 0 : static_cast<int16_t>(sample * 32767);
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void ExpectSameBits(const std::vector<double>& actual, const std::vector<double>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i) {
    EXPECT_TRUE(SameBits(actual[i], expected[i]))
        << "sample " << i << " of " << actual.size() << ": " << actual[i] << " vs " << expected[i];
  }
}

std::vector<int16_t> DataSamples(const std::string& bytes) { return testing::ParseWav(bytes).samples; }

std::vector<double> RandomMix(std::mt19937_64& rng, size_t n, double range) {
  std::uniform_real_distribution<double> dist(-range, range);
  std::vector<double> mix(n);
  for (double& sample : mix) sample = dist(rng);
  return mix;
}

// A mix holding `samples`, as the renderer hands one over: with its peak
// told when `noted`, otherwise to be searched.
MixBuffer MixOf(const std::vector<double>& samples, bool noted = false) {
  MixBuffer mix(samples.size());
  std::copy(samples.begin(), samples.end(), mix.changeSamples().begin());
  if (noted) mix.notePeak(testing::ScannedPeak(samples));
  return mix;
}

std::vector<double> SamplesOf(const MixBuffer& mix) { return {mix.begin(), mix.end()}; }

// Normalize on a mix of these samples, which searches for the peak.
void Normalize(std::vector<double>& samples) {
  MixBuffer mix = MixOf(samples);
  vorlo::audio::Normalize(mix);
  samples = SamplesOf(mix);
}

struct NormalizeCase {
  const char* name;
  std::vector<double> input;
  std::vector<double> expected;
};

void PrintTo(const NormalizeCase& c, std::ostream* os) { *os << c.name; }

class NormalizeCases : public ::testing::TestWithParam<NormalizeCase> {};

TEST_P(NormalizeCases, ScalesToThePeak) {
  std::vector<double> buffer = GetParam().input;
  Normalize(buffer);
  const std::vector<double>& expected = GetParam().expected;
  ASSERT_EQ(buffer.size(), expected.size());
  for (size_t i = 0; i < buffer.size(); ++i) {
    if (std::isnan(expected[i])) {
      EXPECT_TRUE(std::isnan(buffer[i])) << "sample " << i;
    } else {
      EXPECT_DOUBLE_EQ(buffer[i], expected[i]) << "sample " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Mixes, NormalizeCases,
    ::testing::Values(NormalizeCase{"Empty", {}, {}},
                      NormalizeCase{"Loud", {2.0, -2.0, 1.0}, {0.9, -0.9, 0.45}},
                      NormalizeCase{"NegativePeak", {-0.5, 0.25}, {-0.9, 0.45}},
                      NormalizeCase{"PeakAtThreshold", {0.0001, -0.00005}, {0.9, -0.45}},
                      NormalizeCase{"PeakBelowThreshold", {0.0000999, -0.00005}, {0.0000999, -0.00005}},
                      NormalizeCase{"Silence", {0.0, 0.0, -0.0}, {0.0, 0.0, -0.0}},
                      NormalizeCase{"NaNIsNeverThePeak", {kNaN, 0.5, -0.25}, {kNaN, 0.9, -0.45}},
                      NormalizeCase{"InfinityZeroesTheRest", {0.5, kInf, -0.25}, {0.0, kNaN, -0.0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NormalizeTest, MatchesOneScanInBufferOrderBitForBit) {
  std::mt19937_64 rng(7);
  // The peak at every position of every short length, so each lane and each
  // leftover sample gets to hold it.
  for (size_t n = 1; n <= 40; ++n) {
    for (size_t peakAt = 0; peakAt < n; ++peakAt) {
      std::vector<double> mix = RandomMix(rng, n, 0.5);
      mix[peakAt] = (peakAt % 2 == 0) ? 3.0 : -3.0;
      std::vector<double> actual = mix;
      Normalize(actual);
      ExpectSameBits(actual, NormalizedByFormula(mix));
    }
  }
  // Longer mixes with NaNs scattered over them, loud and below the threshold.
  for (double range : {5.0, 0.00009}) {
    for (size_t n : {1000u, 8193u}) {
      std::vector<double> mix = RandomMix(rng, n, range);
      for (size_t i = 3; i < n; i += 97) mix[i] = kNaN;
      std::vector<double> actual = mix;
      Normalize(actual);
      ExpectSameBits(actual, NormalizedByFormula(mix));
    }
  }
}

// Mixes of several MiB are normalised on several threads; every value must
// still be the one the single scan and the single multiplication give.
TEST(NormalizeTest, LongMixesMatchOneScanBitForBit) {
  std::mt19937_64 rng(11);
  for (size_t n : {size_t{1} << 20, (size_t{3} << 20) + 5}) {
    std::vector<double> mix = RandomMix(rng, n, 0.5);
    for (size_t i = 1; i < n; i += 4099) mix[i] = kNaN;
    // The peak in the first, a middle and the last share in turn.
    for (size_t peakAt : {size_t{0}, n / 2 + 1, n - 1}) {
      std::vector<double> withPeak = mix;
      withPeak[peakAt] = -7.0;
      std::vector<double> actual = withPeak;
      Normalize(actual);
      ExpectSameBits(actual, NormalizedByFormula(withPeak));
    }
  }
}

class WriteWAVTest : public ::testing::Test {
 protected:
  void SetUp() override { previousMask_ = ::umask(022); }
  void TearDown() override {
    ::umask(previousMask_);
    recordWrites = false;
  }

  // Writes `mix` to a fresh file and returns its bytes, keeping the write
  // calls in `writes`.
  std::string WriteAndRead(std::vector<double>& mix, const std::string& name = "out.wav") {
    const std::string path = dir_.Join(name);
    recordedWrites.clear();
    recordWrites = true;
    MaybeError error = WriteWAV(path, mix);
    recordWrites = false;
    writes = recordedWrites;
    EXPECT_FALSE(error.has_value()) << error->text;
    return ReadWholeFile(path);
  }

  // WriteWAV on a mix of these samples, which searches for the peak; `samples`
  // then holds what the mix holds.
  MaybeError WriteWAV(const std::string& path, std::vector<double>& samples) {
    MixBuffer mix = MixOf(samples);
    MaybeError error = generator_.WriteWAV(path, mix);
    samples = SamplesOf(mix);
    return error;
  }

  TempDir dir_;
  Generator generator_ = NewGenerator();
  std::vector<size_t> writes;

 private:
  mode_t previousMask_ = 0;
};

TEST_F(WriteWAVTest, HeaderForTwoSecondsOfStereo) {
  std::mt19937_64 rng(1);
  std::vector<double> mix = RandomMix(rng, 176400, 1.5);
  const std::string bytes = WriteAndRead(mix);
  ASSERT_EQ(bytes.size(), 352844u);
  EXPECT_EQ(bytes.substr(0, 44), testing::TwoSecondHeader());

  std::vector<size_t> expectedWrites{44};
  expectedWrites.insert(expectedWrites.end(), 21, 16384);
  expectedWrites.push_back(8736);
  EXPECT_EQ(writes, expectedWrites);
}

struct BlockCase {
  const char* name;
  size_t samples;
  std::vector<size_t> writes;
};

void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.name; }

class WriteWAVBlocks : public WriteWAVTest, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(WriteWAVBlocks, OneWriteForTheHeaderAndOnePerBlock) {
  std::vector<double> mix(GetParam().samples, 0.25);
  const std::string bytes = WriteAndRead(mix);
  const uint32_t dataSize = static_cast<uint32_t>(2 * GetParam().samples);
  EXPECT_EQ(bytes.size(), 44 + dataSize);
  const testing::WavFile wav = testing::ParseWav(bytes);
  EXPECT_EQ(wav.fileSize, 36 + dataSize);
  EXPECT_EQ(wav.dataSize, dataSize);
  EXPECT_EQ(writes, GetParam().writes);
}

INSTANTIATE_TEST_SUITE_P(Sizes, WriteWAVBlocks,
                         ::testing::Values(BlockCase{"Empty", 0, {44}}, BlockCase{"OddCount", 3, {44, 6}},
                                           BlockCase{"OneFullBlock", 8192, {44, 16384}},
                                           BlockCase{"OneFrameMore", 8194, {44, 16384, 4}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SamplesCase {
  const char* name;
  std::vector<double> input;
  std::vector<int16_t> written;
};

void PrintTo(const SamplesCase& c, std::ostream* os) { *os << c.name; }

class WriteWAVSamples : public WriteWAVTest, public ::testing::WithParamInterface<SamplesCase> {};

TEST_P(WriteWAVSamples, NormalisesThenConverts) {
  std::vector<double> mix = GetParam().input;
  const std::string bytes = WriteAndRead(mix);
  EXPECT_EQ(DataSamples(bytes), GetParam().written);
  // The caller is left holding the normalised mix.
  ExpectSameBits(mix, NormalizedByFormula(GetParam().input));
}

INSTANTIATE_TEST_SUITE_P(
    Mixes, WriteWAVSamples,
    ::testing::Values(SamplesCase{"Loud", {2.0, -2.0, 1.0}, {29490, -29490, 14745}},
                      SamplesCase{"NegativePeak", {-0.5, 0.25}, {-29490, 14745}},
                      SamplesCase{"BelowThresholdUnscaled", {0.0000999, -0.0000999, 0.00004}, {3, -3, 1}},
                      SamplesCase{"Silence", {0.0, -0.0, 0.0, 0.0}, {0, 0, 0, 0}},
                      SamplesCase{"NaNWrittenAsZero", {kNaN, 0.5, -1.0}, {0, 14745, -29490}},
                      SamplesCase{"InfinityGivesZeros", {0.5, -kInf, 0.25}, {0, 0, 0}},
                      // Long enough that every value passes through the bulk path too.
                      SamplesCase{"LongerThanEight",
                                  {kNaN, 2.0, -2.0, 1.0, -1.0, 0.5, -0.5, 0.0, 1.0, kNaN, -2.0},
                                  {0, 29490, -29490, 14745, -14745, 7372, -7372, 0, 14745, 0, -29490}}),
    [](const auto& info) { return std::string(info.param.name); });

// Long enough to be converted on several threads, in more chunks than the
// writer holds at once.
TEST_F(WriteWAVTest, LongMixIsScaledOnceAndWrittenInOrder) {
  std::mt19937_64 rng(13);
  std::vector<double> mix = RandomMix(rng, (size_t{5} << 20) + 6, 4.0);
  for (size_t i = 5; i < mix.size(); i += 10007) mix[i] = kNaN;
  mix[mix.size() - 2] = 9.0;
  const std::vector<double> normalized = NormalizedByFormula(mix);
  const std::vector<int16_t> written = DataSamples(WriteAndRead(mix));
  ExpectSameBits(mix, normalized);
  ASSERT_EQ(written.size(), normalized.size());
  size_t wrong = 0;
  for (size_t i = 0; i < normalized.size(); ++i) wrong += written[i] != ConvertedByFormula(normalized[i]);
  EXPECT_EQ(wrong, 0u);
  EXPECT_EQ(writes.size(), 1 + (mix.size() + 8191) / 8192);
}

// A mix that tells its peak spares both normalisations their search; the
// samples, the peak the mix tells afterwards and the file must be those of
// the mix whose peak is searched for.
TEST_F(WriteWAVTest, KnownPeakGivesTheSameNormalisationAndFile) {
  std::mt19937_64 rng(17);
  const std::vector<std::vector<double>> mixes{
      {},
      {2.0, -2.0, 1.0},
      {0.0000999, -0.00005},
      {0.0001, -0.00005},
      {0.0, -0.0},
      {kNaN, 0.5, -0.25},
      {0.5, kInf, -0.25, kNaN},
      RandomMix(rng, 9000, 0.3),
      RandomMix(rng, (size_t{5} << 20) + 2, 3.0)};
  for (const std::vector<double>& original : mixes) {
    const std::vector<double> once = NormalizedByFormula(original);
    const std::vector<double> twice = NormalizedByFormula(once);
    std::string files[2];
    for (bool noted : {false, true}) {
      MixBuffer mix = MixOf(original, noted);
      Normalize(mix);
      ExpectSameBits(SamplesOf(mix), once);
      ASSERT_TRUE(mix.knownPeak().has_value());
      EXPECT_TRUE(SameBits(*mix.knownPeak(), testing::ScannedPeak(once))) << original.size();
      const std::string path = dir_.Join(noted ? "noted.wav" : "searched.wav");
      ASSERT_FALSE(generator_.WriteWAV(path, mix).has_value());
      ExpectSameBits(SamplesOf(mix), twice);
      ASSERT_TRUE(mix.knownPeak().has_value());
      EXPECT_TRUE(SameBits(*mix.knownPeak(), testing::ScannedPeak(twice))) << original.size();
      files[noted] = ReadWholeFile(path);
    }
    EXPECT_EQ(files[true], files[false]) << original.size();
  }
}

// Whatever stops WriteWAV, the caller holds what the normalisations made:
// Normalize's alone when the file cannot be created, both when a write fails.
TEST_F(WriteWAVTest, NormalisationSurvivesAFailedWrite) {
  std::mt19937_64 rng(19);
  const std::vector<double> original = RandomMix(rng, (size_t{1} << 20) + 2, 3.0);
  const std::vector<double> once = NormalizedByFormula(original);
  const std::vector<double> twice = NormalizedByFormula(once);
  for (const auto& [path, expected] : {std::pair{dir_.path(), once}, std::pair{std::string("/dev/full"), twice}}) {
    MixBuffer mix = MixOf(original, true);
    Normalize(mix);
    ASSERT_TRUE(generator_.WriteWAV(path, mix).has_value()) << path;
    ExpectSameBits(SamplesOf(mix), expected);
  }
}

TEST_F(WriteWAVTest, ConversionTruncatesTowardZero) {
  // A peak of exactly 0.9 gives a factor of exactly 1, so these values reach
  // the conversion unchanged.
  const std::pair<double, int16_t> edges[] = {
      {0.9, 29490},
      {-0.9, -29490},
      {0.5, 16383},
      {-0.5, -16383},
      {1.0 / 32767, 1},
      {-1.0 / 32767, -1},
      {std::nextafter(1.0 / 32767, 0.0), 0},
      {std::nextafter(-1.0 / 32767, 0.0), 0},
      {2.0 / 32767, 2},
      {std::nextafter(3.0 / 32767, 0.0), 2},
      {-0.0, 0},
      {kNaN, 0},
      {1e-300, 0},
  };
  std::mt19937_64 rng(3);
  for (size_t offset : {0u, 5u}) {  // edges at the start and in the leftover tail
    std::vector<double> mix = RandomMix(rng, 64 + offset, 0.89);
    const size_t at = offset == 0 ? 0 : mix.size() - std::size(edges);
    for (size_t i = 0; i < std::size(edges); ++i) mix[at + i] = edges[i].first;
    const std::vector<double> original = mix;
    const std::vector<int16_t> written = DataSamples(WriteAndRead(mix));
    ASSERT_EQ(written.size(), original.size());
    for (size_t i = 0; i < std::size(edges); ++i) {
      EXPECT_EQ(written[at + i], edges[i].second) << "edge " << i << " = " << edges[i].first;
    }
    for (size_t i = 0; i < original.size(); ++i) {
      EXPECT_EQ(written[i], ConvertedByFormula(original[i])) << "sample " << i << " = " << original[i];
    }
  }
}

TEST_F(WriteWAVTest, NewFileModeFollowsTheMask) {
  for (mode_t mask : {mode_t{022}, mode_t{0}, mode_t{077}}) {
    ::umask(mask);
    std::vector<double> mix{0.5, -0.5};
    const std::string name = "mask" + std::to_string(mask) + ".wav";
    WriteAndRead(mix, name);
    struct stat st {};
    ASSERT_EQ(::stat(dir_.Join(name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask) << "mask " << mask;
  }
}

TEST_F(WriteWAVTest, ExistingFileIsTruncatedAndKeepsItsMode) {
  const std::string path = dir_.WriteFile("out.wav", std::string(100000, 'x'));
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  std::vector<double> mix{0.5, -0.5};
  const std::string bytes = WriteAndRead(mix);
  EXPECT_EQ(bytes.size(), 48u);
  EXPECT_EQ(DataSamples(bytes), (std::vector<int16_t>{29490, -29490}));
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST_F(WriteWAVTest, CreationFailuresLeaveTheMixAlone) {
  const struct {
    std::string path;
    std::string reason;
  } cases[] = {
      {dir_.path(), "is a directory"},
      {dir_.Join("missing/out.wav"), "no such file or directory"},
      {dir_.WriteFile("plain", "") + "/out.wav", "not a directory"},
  };
  for (const auto& c : cases) {
    std::vector<double> mix{2.0, -1.0};
    MaybeError error = WriteWAV(c.path, mix);
    ASSERT_TRUE(error.has_value()) << c.path;
    EXPECT_EQ(error->text, "open " + c.path + ": " + c.reason);
    EXPECT_EQ(mix, (std::vector<double>{2.0, -1.0}));
  }
}

TEST_F(WriteWAVTest, FullDeviceFailsAtTheHeader) {
  std::vector<double> mix{2.0, -1.0};
  MaybeError error = WriteWAV("/dev/full", mix);
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->text, "write /dev/full: no space left on device");
  EXPECT_EQ(mix, (std::vector<double>{0.9, -0.45}));
}

// Files at most this long while it lives, without the signal a longer
// write would raise: the write fails with "file too large" instead.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    EXPECT_EQ(::sigaction(SIGXFSZ, &ignore, &previous_), 0);
    EXPECT_EQ(::getrlimit(RLIMIT_FSIZE, &saved_), 0);
    rlimit small = saved_;
    small.rlim_cur = bytes;
    EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::sigaction(SIGXFSZ, &previous_, nullptr);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  struct sigaction previous_ {};
  rlimit saved_{};
};

TEST_F(WriteWAVTest, FailedBlockStopsTheWriteAndKeepsWhatWasWritten) {
  constexpr rlim_t kLimit = 44 + 16384 + 100;  // the header, one block and a bit of the next

  std::mt19937_64 rng(5);
  // A short mix, and one long enough to be scaled on several threads, in
  // more chunks than the writer holds at once.
  for (size_t samples : {size_t{3} * 8192, size_t{5} << 20}) {
    std::vector<double> mix = RandomMix(rng, samples, 2.0);
    const std::vector<double> normalized = NormalizedByFormula(mix);
    const std::string path = dir_.Join("out.wav");
    recordedWrites.clear();
    MaybeError error;
    {
      const FileSizeLimit limit(kLimit);
      recordWrites = true;
      error = WriteWAV(path, mix);
      recordWrites = false;
    }

    ASSERT_TRUE(error.has_value()) << samples;
    EXPECT_EQ(error->text, "write " + path + ": file too large");
    // The partial write is resumed once and then fails; the third block is never tried.
    EXPECT_EQ(recordedWrites, (std::vector<size_t>{44, 16384, 16384, 16284}));
    const std::string bytes = ReadWholeFile(path);
    EXPECT_EQ(bytes.size(), kLimit);
    EXPECT_EQ(testing::ParseWav(bytes).dataSize, 2 * samples);  // the header still announces the whole mix
    ExpectSameBits(mix, normalized);  // every sample scaled, once, though the writing stopped
  }
}

TEST_F(WriteWAVTest, MixTooLargeForTheHeaderFailsBeforeCreatingTheFile) {
  constexpr size_t kSamples = 2147483630;
  std::optional<MixBuffer> mix;
  try {
    mix.emplace(kSamples);  // 16 GiB of address space; no page of it is touched
  } catch (const std::bad_alloc&) {
    GTEST_SKIP() << "cannot reserve 16 GiB of address space";
  }
  const std::string path = dir_.Join("huge.wav");
  MaybeError error = generator_.WriteWAV(path, *mix);
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->text,
            "write " + path + ": mix of 2147483630 samples is too large for a WAV file (at most 2147483629)");
  EXPECT_NE(::access(path.c_str(), F_OK), 0);
}

}  // namespace
}  // namespace vorlo::audio

namespace vorlo::audio {
namespace {

struct SongCase {
  const char* name;
  schema::Song song;
};

void PrintTo(const SongCase& c, std::ostream* os) { *os << c.name; }

schema::Track voice(const char* instrument, double volume, double pan, std::vector<std::string> pattern) {
  return schema::Track{"t", instrument, volume, pan, std::move(pattern), true};
}

class TwoPassWrite : public WriteWAVTest, public ::testing::WithParamInterface<SongCase> {
 protected:
  // The file of the song rendered on `path`, normalised and written as the
  // program does, keeping the write calls in `writes`.
  std::string RenderAndWrite(MixPath path) {
    const std::string file = dir_.Join(path == MixPath::whole ? "whole.wav" : "two-pass.wav");
    const testing::LogCapture quiet;
    auto song = generator_.Render(GetParam().song, path);
    EXPECT_TRUE(song.ok());
    EXPECT_EQ(song.value().wholeMix() != nullptr, path == MixPath::whole);
    Normalize(song.value());
    recordedWrites.clear();
    recordWrites = true;
    const MaybeError error = generator_.WriteWAV(file, song.value());
    recordWrites = false;
    writes = recordedWrites;
    EXPECT_FALSE(error.has_value()) << error->text;
    return ReadWholeFile(file);
  }
};

// The same bytes in the same writes: one for the header, then one a block.
TEST_P(TwoPassWrite, GivesTheBytesAndWritesOfTheWholeMix) {
  const std::string whole = RenderAndWrite(MixPath::whole);
  const std::vector<size_t> wholeWrites = writes;
  const std::string twoPass = RenderAndWrite(MixPath::twoPass);
  EXPECT_EQ(twoPass.size(), whole.size());
  EXPECT_TRUE(twoPass == whole);
  const size_t samples = (whole.size() - 44) / 2;
  std::vector<size_t> expectedWrites{44};
  expectedWrites.insert(expectedWrites.end(), samples / 8192, 16384);
  if (samples % 8192 != 0) expectedWrites.push_back(2 * (samples % 8192));
  EXPECT_EQ(wholeWrites, expectedWrites);
  EXPECT_EQ(writes, expectedWrites);
}

// The producers ahead of the writer stop when a write fails, with the ring
// full and pieces still being rendered.
TEST_F(WriteWAVTest, TwoPassWriteStopsAtTheFirstFailedWrite) {
  constexpr rlim_t kLimit = 44 + 16384 + 100;
  const schema::Song song{"S", 120, 60, 1, {voice("saw", 1, 0, {"C4", "E4"}), voice("sine", 1, 0.5, {"G4"})}};

  const testing::LogCapture quiet;
  auto rendered = generator_.Render(song, MixPath::twoPass);
  ASSERT_TRUE(rendered.ok());
  const std::string path = dir_.Join("out.wav");
  recordedWrites.clear();
  MaybeError error;
  {
    const FileSizeLimit limit(kLimit);
    recordWrites = true;
    error = generator_.WriteWAV(path, rendered.value());
    recordWrites = false;
  }

  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->text, "write " + path + ": file too large");
  EXPECT_EQ(recordedWrites, (std::vector<size_t>{44, 16384, 16384, 16284}));
  EXPECT_EQ(ReadWholeFile(path).size(), kLimit);
}

INSTANTIATE_TEST_SUITE_P(
    Songs, TwoPassWrite,
    ::testing::Values(
        // Beats of a minute, rendered in parts.
        SongCase{"OneBeatPerMinute",
                 {"S", 1, 1, 1, {voice("sine", 0.8, -0.3, {"C4", "G4"}), voice("saw", 0.5, 0.6, {"E3", ".", "A2"})}}},
        SongCase{"SevenBeatsPerMinute", {"S", 7, 2, 1, {voice("triangle", 1, 0, {"C5", "D5", "E5"})}}},
        SongCase{"OddTempo",
                 {"S", 333, 9, 1,
                  {voice("square", 0.4, -1, {"C3", "G3"}), voice("sine", 0.9, 1, {"A4", ".", "C#5"}),
                   voice("saw", -0.7, 0.2, {"F2"})}}},
        SongCase{"FastTempo", {"S", 6000, 40, 1, {voice("saw", 1, 0.5, {"A4", "B4", "."})}}},
        SongCase{"ManyTracks",
                 {"S", 120, 2, 1, std::vector<schema::Track>(40, voice("square", 0.1, 0.1, {"C4", "E4"}))}},
        SongCase{"NoTracks", {"S", 120, 2, 1, {}}},
        SongCase{"ZeroBars", {"S", 120, 0, 1, {voice("sine", 1, 0, {"A4"})}}},
        // Notes shorter than a frame: silence over 211680 frames.
        SongCase{"NotesShorterThanAFrame", {"S", 5000000, 100000, 1, {voice("sine", 1, 0, {"A4"})}}},
        // Two notes whose sum overflows: an infinite peak, written as zeros.
        SongCase{"InfinitePeak",
                 {"S", 120, 1, 1, {voice("square", 1e308, 0, {"A4"}), voice("square", 1e308, 0, {"A4"})}}},
        // Too quiet to be amplified.
        SongCase{"PeakBelowTheThreshold", {"S", 120, 1, 1, {voice("sine", 0.0002, 0, {"A4", "C5"})}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vorlo::audio
