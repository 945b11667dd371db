// Preloaded into vorlo by the hostile-run tests, in place of the YAML reader,
// to make it fail in ways no input provokes. VORLO_YAML_FAULT holds:
//   "init"   the reader cannot start, as when its buffers find no memory;
//   "memory" every scan and parse fails as out of memory;
//   "empty"  every scan and parse succeeds with an empty token or event, as
//            a reader does for ever once it is in an error state.
// Nothing is ever read, so only these outcomes are seen.

#include <yaml.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

std::string_view Fault() {
  const char* fault = std::getenv("VORLO_YAML_FAULT");
  return fault != nullptr ? fault : "";
}

int Outcome(yaml_parser_t* parser) {
  if (Fault() != "memory") return 1;
  parser->error = YAML_MEMORY_ERROR;
  return 0;
}

}  // namespace

extern "C" int yaml_parser_initialize(yaml_parser_t* parser) {
  std::memset(parser, 0, sizeof *parser);
  return Fault() == "init" ? 0 : 1;
}

extern "C" void yaml_parser_set_input_string(yaml_parser_t*, const unsigned char*, size_t) {}

extern "C" void yaml_parser_delete(yaml_parser_t* parser) { std::memset(parser, 0, sizeof *parser); }

extern "C" int yaml_parser_scan(yaml_parser_t* parser, yaml_token_t* token) {
  std::memset(token, 0, sizeof *token);
  return Outcome(parser);
}

extern "C" int yaml_parser_parse(yaml_parser_t* parser, yaml_event_t* event) {
  std::memset(event, 0, sizeof *event);
  return Outcome(parser);
}
