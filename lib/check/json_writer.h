#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace vorlo::check {

// Writes one JSON document to a stream as it is told its parts, so a report
// of millions of entries never stands whole in memory. The text is ASCII
// alone: every other character is a \u escape, and bytes that are not UTF-8
// are U+FFFD. Containers opened as Lines put each member on a line of its
// own, indented by two spaces a level; those opened Inline (and all inside
// them) stay on one line.
class JsonWriter {
 public:
  enum class Layout : bool { Lines, Inline };

  explicit JsonWriter(std::ostream& out) : out_(out) {}
  JsonWriter(const JsonWriter&) = delete;
  JsonWriter& operator=(const JsonWriter&) = delete;
  ~JsonWriter() { Flush(); }

  void BeginObject(Layout layout = Layout::Lines) { Open('{', layout); }
  void EndObject() { Close('}'); }
  void BeginArray(Layout layout = Layout::Lines) { Open('[', layout); }
  void EndArray() { Close(']'); }

  // The key of the object member whose value comes next: a name of the
  // report's own, in printable ASCII without quotation marks or
  // backslashes, so it is written as it is.
  void Key(std::string_view key);

  void String(std::string_view text);
  void Integer(int64_t value);
  void Number(double value);  // finite; the shortest text that reads back, with ".0" for a whole number
  void Bool(bool value) { Value(value ? "true" : "false"); }
  void Null() { Value("null"); }
  // A value already written as JSON, in the layout of an Inline container.
  void Written(std::string_view json) { Value(json); }

  // Hands what is held to the stream (the document's end does too).
  void Flush();

 private:
  struct Level {
    bool inlined;
    bool empty = true;
  };

  void Open(char bracket, Layout layout);
  void Close(char bracket);
  void BeforeValue();
  void Value(std::string_view text);
  void Indent(size_t depth);

  std::ostream& out_;
  std::string held_;  // written in pieces of some tens of kilobytes
  std::vector<Level> levels_;
  bool afterKey_ = false;
};

}  // namespace vorlo::check
