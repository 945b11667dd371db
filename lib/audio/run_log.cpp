/*
 * Turns the facts of each stage of a render into one text and hands it to Log in a single call; no
 * state is kept between calls, so the order of the entries is the caller's.
 */
#include "lib/audio/run_log.h"

#include <string>

#include "lib/audio/generator.h"
#include "lib/platform/format.h"
#include "lib/platform/log.h"

namespace vorlo::audio {

using platform::Log;

// The view is copied into a string because a string_view cannot be joined to a literal with +.
void LogLoading(std::string_view path) { Log("Loading song from: " + std::string(path) + "\n"); }

void LogLoaded(const schema::Song& song) {
  Log("Successfully loaded song: " + song.Name + " (BPM: " + std::to_string(song.BPM) +
      ", Length: " + std::to_string(song.Length) + " bars)");
}

void LogStarting() { Log("Starting audio generation..."); }

void LogGenerated(size_t samples) {
  // The log counts samples of both channels, so a second of sound is this many.
  constexpr double samplesPerSecond = double{SampleRate} * Channels;
  // The count becomes a double before the division, so half a second's samples give 0.5, not 0.
  Log("Generated " + std::to_string(samples) + " samples (" +
      platform::FormatFixed(static_cast<double>(samples) / samplesPerSecond, 2) + " seconds)\n");
}

void LogWriting(std::string_view path) { Log("Writing WAV file to: " + std::string(path) + "\n"); }

void LogSuccess(std::string_view songName, double seconds, uint64_t fileBytes, std::string_view path) {
  // The line breaks sit inside one text, so time, size and path stay together in one entry.
  Log("Success! Generated '" + std::string(songName) + "' in " + platform::FormatFixed(seconds, 3) +
      "s\nFile size: " + std::to_string(fileBytes) + " bytes\nOutput: " + std::string(path) + "\n");
}

}  // namespace vorlo::audio
