#pragma once

// The log entries of a render, from loading the song to the written file:
// one text for vorlo's run and for the library's calls that do the same work.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "schema/song_schema.h"

namespace vorlo::audio {

// The first part of the entry that ends a run at a failed step; the step's
// error text follows.
inline constexpr std::string_view kLoadFailed = "Failed to load song: ";
inline constexpr std::string_view kGenerateFailed = "Failed to generate audio: ";
inline constexpr std::string_view kWriteFailed = "Failed to write WAV file: ";

void LogLoading(std::string_view path);
void LogLoaded(const schema::Song& song);
void LogStarting();
// `samples` counts both channels.
void LogGenerated(size_t samples);
void LogWriting(std::string_view path);
void LogSuccess(std::string_view songName, double seconds, uint64_t fileBytes, std::string_view path);

}  // namespace vorlo::audio
