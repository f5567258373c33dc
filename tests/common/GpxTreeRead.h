// Reads a GPX text through a whole Mini-XML tree (the reference reader),
// for comparison with the streaming reader.
#pragma once

#include <mxml.h>

#include <fstream>
#include <sstream>
#include <string>

#include "Gpx.h"
#include "GpxAnalyzer.h"

namespace testing_gpx {

// Null when Mini-XML refuses the text or it holds no <gpx>.
inline Gpx* readThroughTree(const std::string& text) {
  mxml_node_t* top = mxmlNewElement(MXML_NO_PARENT, "document");
  mxmlSetErrorCallback([](const char*) {});
  mxml_node_t* loaded = mxmlLoadString(top, text.c_str(), MXML_OPAQUE_CALLBACK);
  mxmlSetErrorCallback(nullptr);
  Gpx* gpx = loaded ? AnalyzeXmlTree(top) : nullptr;
  mxmlDelete(top);
  return gpx;
}

inline std::string readFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace testing_gpx
