#include "lib/audio/generator.h"

namespace vorlo::audio {

Generator NewGenerator() { return Generator{static_cast<double>(SampleRate)}; }

Result<std::vector<double>> Generator::Generate(schema::Song) const {
  return Error{"rendering is not built yet"};
}

std::vector<double> Generator::generateOscillator(const std::string&, double, double, double) const {
  return {};
}

double noteToFreq(std::string_view) { return 440.0; }

}  // namespace vorlo::audio
