#include "OsmMapReader.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

#include "AppText.h"
#include "OsmMapBuilder.h"
#include "OsmXmlScanner.h"

namespace {

[[noreturn]] void throwInvalidNumber(std::string_view text) {
  throw std::invalid_argument(std::string(_("Invalid XML number: ")) + std::string(text));
}

struct FileCloser {
  void operator()(FILE* file) const { fclose(file); }
};

}  // namespace

std::string_view xmlAttributeView(std::string_view line, std::string_view name) {
  size_t at = 0;
  // The first occurrence of `name=`, then a quote.
  for (;;) {
    at = line.find(name, at);
    if (at == std::string_view::npos) return {};
    if (at + name.size() < line.size() && line[at + name.size()] == '=') break;
    ++at;
  }
  const size_t quoteAt = at + name.size() + 1;
  if (quoteAt >= line.size()) return {};
  const char quote = line[quoteAt];
  if (quote != '"' && quote != '\'') return {};
  const size_t close = line.find(quote, quoteAt + 1);
  if (close == std::string_view::npos) return {};
  return line.substr(quoteAt + 1, close - quoteAt - 1);
}

std::string xmlAttribute(const std::string& line, const char* name) {
  return std::string(xmlAttributeView(line, name));
}

double xmlNumber(std::string_view text) {
  double value = 0;
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value, std::chars_format::general);
  if (result.ec != std::errc() || result.ptr != end) throwInvalidNumber(text);
  return value;
}

int64_t osmId(std::string_view text) {
  size_t at = 0;
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  if (at < text.size() && text[at] == '+') ++at;
  int64_t value = 0;
  const auto result = std::from_chars(text.data() + at, text.data() + text.size(), value, 10);
  if (result.ec == std::errc::result_out_of_range) {
    throw std::out_of_range(std::string(_("Invalid XML number: ")) + std::string(text));
  }
  if (result.ec != std::errc()) throwInvalidNumber(text);
  return value;
}

std::vector<OsmWay> readOsmMapText(std::string_view text, OsmMapStats* stats) {
  OsmMapBuilder builder;
  XmlTag tag;
  const char* p = text.data();
  const char* end = p + text.size();
  while (XmlTagScanner::next(p, end, tag) == XmlTagScanner::Result::Tag) builder.take(tag);
  return builder.finish(stats);
}

std::vector<OsmWay> readOsmMap(const std::string& path, OsmMapStats* stats) {
  std::unique_ptr<FILE, FileCloser> file(fopen(path.c_str(), "rb"));
  if (!file) throw OsmMapOpenError(path);

  OsmMapBuilder builder;
  XmlTag tag;
  // The text is read in large blocks; a tag that runs past the end of a
  // block is moved to the front and completed by the next read. The
  // buffer doubles when such a tag fills half of it, so that a very long
  // tag costs no more than reading it a few times.
  std::vector<char> buffer(1 << 20);
  size_t filled = 0;
  bool atEnd = false;
  while (!atEnd) {
    const size_t wanted = buffer.size() - filled;
    const size_t got = fread(buffer.data() + filled, 1, wanted, file.get());
    if (got < wanted) {
      if (ferror(file.get())) throw std::runtime_error(std::strerror(errno));
      atEnd = true;
    }
    filled += got;
    const char* p = buffer.data();
    const char* end = p + filled;
    while (XmlTagScanner::next(p, end, tag) == XmlTagScanner::Result::Tag) builder.take(tag);
    // What is left is the start of an unfinished tag (or nothing).
    const size_t rest = static_cast<size_t>(end - p);
    std::memmove(buffer.data(), p, rest);
    filled = rest;
    if (filled * 2 > buffer.size()) buffer.resize(buffer.size() * 2);
  }
  return builder.finish(stats);
}
