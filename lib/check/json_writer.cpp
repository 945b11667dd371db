/*
 * Builds JSON text in held_ and passes it to the stream in pieces. Every key, value and opening
 * bracket first goes through BeforeValue, which writes the comma and the line break or space that
 * the innermost level calls for. A key sets afterKey_, so the value after it gets no separator of
 * its own. Opening pushes a level and closing pops it, and popping the last one ends the document
 * and flushes the rest. Callers must follow each key with one value and match each opening with
 * its closing.
 */
#include "lib/check/json_writer.h"

#include <utf8proc.h>

#include <array>
#include <charconv>

#include "lib/platform/format.h"

namespace vorlo::check {
namespace {

constexpr size_t kPiece = 64 * 1024;

void AppendUnicodeEscape(std::string& out, uint32_t unit) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 0xF];
}

void AppendEscaped(std::string& out, std::string_view text) {
  out += '"';
  const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
  const auto size = static_cast<utf8proc_ssize_t>(text.size());
  for (utf8proc_ssize_t at = 0; at < size;) {
    // Printable ASCII but the quotation mark and the backslash goes out in runs.
    utf8proc_ssize_t plain = at;
    // Bytes from 0x80 up end the run whether char is signed or not: they are either negative or
    // above 0x7F.
    while (plain < size && text[static_cast<size_t>(plain)] >= 0x20 && text[static_cast<size_t>(plain)] < 0x7F &&
           text[static_cast<size_t>(plain)] != '"' && text[static_cast<size_t>(plain)] != '\\') {
      ++plain;
    }
    out.append(text.data() + at, static_cast<size_t>(plain - at));
    at = plain;
    if (at == size) break;
    const char c = text[static_cast<size_t>(at)];
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
      ++at;
      continue;
    }
    utf8proc_int32_t point = 0;
    const utf8proc_ssize_t length = utf8proc_iterate(bytes + at, size - at, &point);
    if (length < 1) {
      // One replacement character a byte that begins no character.
      point = 0xFFFD;
      at += 1;
    } else {
      at += length;
    }
    switch (point) {
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (point < 0x10000) {
          AppendUnicodeEscape(out, static_cast<uint32_t>(point));
        } else {
          const auto above = static_cast<uint32_t>(point) - 0x10000;
          AppendUnicodeEscape(out, 0xD800 + (above >> 10));
          AppendUnicodeEscape(out, 0xDC00 + (above & 0x3FF));
        }
    }
  }
  out += '"';
}

}  // namespace

void JsonWriter::Indent(size_t depth) {
  held_ += '\n';
  held_.append(2 * depth, ' ');
}

void JsonWriter::BeforeValue() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (levels_.empty()) return;
  Level& level = levels_.back();
  if (!level.empty) held_ += ',';
  if (level.inlined) {
    if (!level.empty) held_ += ' ';
  } else {
    Indent(levels_.size());
  }
  level.empty = false;
}

void JsonWriter::Key(std::string_view key) {
  BeforeValue();
  held_ += '"';
  held_ += key;
  held_ += "\": ";
  afterKey_ = true;
}

void JsonWriter::Value(std::string_view text) {
  BeforeValue();
  held_ += text;
  if (held_.size() >= kPiece) Flush();
}

void JsonWriter::String(std::string_view text) {
  BeforeValue();
  AppendEscaped(held_, text);
  if (held_.size() >= kPiece) Flush();
}

void JsonWriter::Integer(int64_t value) {
  std::array<char, 24> text{};
  const auto end = std::to_chars(text.data(), text.data() + text.size(), value).ptr;
  Value(std::string_view(text.data(), static_cast<size_t>(end - text.data())));
}

void JsonWriter::Number(double value) {
  std::string text = platform::FormatShortest(value);
  // Keeps a whole number recognisable as a double: "3" becomes "3.0", while a text with a point or
  // an exponent stays as it is.
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  Value(text);
}

void JsonWriter::Open(char bracket, Layout layout) {
  BeforeValue();
  held_ += bracket;
  // Inline passes down to all nested levels, whatever layout they ask for.
  const bool inlined = layout == Layout::Inline || (!levels_.empty() && levels_.back().inlined);
  levels_.push_back({inlined});
}

void JsonWriter::Close(char bracket) {
  const Level level = levels_.back();
  levels_.pop_back();
  // The level is already popped, so the bracket lines up with the line that opened it; an empty
  // container stays closed up, as "[]".
  if (!level.inlined && !level.empty) Indent(levels_.size());
  held_ += bracket;
  if (levels_.empty()) held_ += '\n';
  if (held_.size() >= kPiece || levels_.empty()) Flush();
}

void JsonWriter::Flush() {
  if (held_.empty()) return;
  out_.write(held_.data(), static_cast<std::streamsize>(held_.size()));
  held_.clear();
}

}  // namespace vorlo::check
