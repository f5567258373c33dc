// Cutting OpenStreetMap XML text into its element tags, wherever they stand:
// several on a line, one per line or split over lines, self-closing or not,
// attributes in any order and quoted with either quote.
//
// Only tags are reported (start, end and empty-element tags with their
// attributes); text between them, comments, processing instructions,
// CDATA sections and the document type are passed over. Attribute values
// are returned as they stand in the text, without entity decoding.
#pragma once

#include <string_view>
#include <vector>

struct XmlAttribute {
  std::string_view name;
  std::string_view value;
};

struct XmlTag {
  std::string_view name;
  bool end = false;          // </name>
  bool selfClosing = false;  // <name .../>
  std::vector<XmlAttribute> attributes;

  // The value of the attribute `name`; empty when there is none.
  std::string_view attribute(std::string_view attributeName) const {
    for (const XmlAttribute& attribute : attributes) {
      if (attribute.name == attributeName) return attribute.value;
    }
    return {};
  }
  bool has(std::string_view attributeName) const {
    for (const XmlAttribute& attribute : attributes) {
      if (attribute.name == attributeName) return true;
    }
    return false;
  }
};

class XmlTagScanner {
 public:
  enum class Result {
    Tag,       // `tag` holds the next tag
    NeedMore,  // the text ends inside a tag (or comment): more text is needed
    End,       // no '<' is left in the text
  };

  // Finds the next tag in [p, end). On Tag, `p` moves past it; on
  // NeedMore, `p` stays at the '<' that starts the unfinished part; on
  // End, `p` moves to `end`. The views in `tag` point into the text.
  static Result next(const char*& p, const char* end, XmlTag& tag);
};
