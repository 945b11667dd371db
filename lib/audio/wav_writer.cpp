#include "lib/audio/wav_writer.h"

namespace vorlo::audio {

void Normalize(std::span<double>) {}

MaybeError Generator::WriteWAV(const std::string&, std::vector<double>&) const {
  return Error{"writing is not built yet"};
}

}  // namespace vorlo::audio
