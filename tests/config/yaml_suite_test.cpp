#include <yaml.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "lib/config/decoding/song_decoder.h"
#include "lib/config/reading/yaml_reader.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace vorlo::config::detail {
namespace {

// Whether the YAML library alone reads the first document without a fault.
bool LibraryAccepts(const std::string& bytes) {
  yaml_parser_t parser;
  yaml_parser_initialize(&parser);
  yaml_parser_set_input_string(&parser, reinterpret_cast<const unsigned char*>(bytes.data()),
                               bytes.size());
  bool accepted = false;
  for (;;) {
    yaml_event_t event;
    if (!yaml_parser_parse(&parser, &event)) break;
    const yaml_event_type_t type = event.type;
    yaml_event_delete(&event);
    if (type == YAML_DOCUMENT_END_EVENT || type == YAML_STREAM_END_EVENT) {
      accepted = true;
      break;
    }
  }
  yaml_parser_delete(&parser);
  return accepted;
}

// Every input of the YAML test suite gives a song or an error, and a valid
// document that the library reads gives no syntax fault of ours.
TEST(YamlSuiteTest, EveryInputGivesASongOrAnError) {
  std::ifstream cases(testing::SourcePath("tests/config/yaml_suite/cases.tsv"));
  ASSERT_TRUE(cases) << "missing case list";
  std::string line;
  int inputs = 0;
  int songs = 0;
  while (std::getline(cases, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string id;
    std::string verdict;
    std::getline(fields, id, '\t');
    std::getline(fields, verdict, '\t');
    SCOPED_TRACE(id + " (" + verdict + ")");
    const std::string bytes = testing::ReadWholeFile(testing::SourcePath("tests/config/yaml_suite/in/" + id + ".yaml"));
    ++inputs;

    auto song = DecodeSong(bytes);
    if (song.ok()) {
      ++songs;
    } else {
      EXPECT_TRUE(LoadErrorText(song.error()).starts_with("yaml: ")) << LoadErrorText(song.error());
    }
    if (verdict == "valid" && LibraryAccepts(bytes)) {
      auto tree = ReadDocument(bytes);
      EXPECT_TRUE(tree.ok()) << LoadErrorText(tree.error());
    }
  }
  EXPECT_EQ(inputs, 402);
  EXPECT_GT(songs, 0);
}

}  // namespace
}  // namespace vorlo::config::detail
