// Building the map features from the tags of an OSM XML text, one tag at
// a time, in the order they come: nodes give positions, ways give
// features and the geometry that relations refer to, multipolygon and
// boundary relations give areas joined from their member ways.
#pragma once

#include <cstdint>
#include <vector>

#include "OsmIdTable.h"
#include "OsmMapReader.h"
#include "OsmXmlScanner.h"

class OsmMapBuilder {
 public:
  // Takes the next tag of the text; throws for a malformed number or an
  // impossible coordinate (see readOsmMap).
  void take(const XmlTag& tag);
  // The features read; a way or relation still open is dropped.
  std::vector<OsmWay> finish(OsmMapStats* stats);

 private:
  enum class Open { None, Way, Relation };

  // One <nd> of the open way: a node reference, coordinates, or both.
  struct WayNode {
    int64_t ref = 0;
    OsmPoint point;
    bool hasRef = false;
    bool hasPoint = false;
  };
  // Where the points of a way read earlier are: those of a kept way in
  // its feature, those of any other in mLoosePoints.
  struct WayGeometry {
    uint32_t keptIndex = kNotKept;
    uint32_t count = 0;
    uint64_t offset = 0;
  };
  static constexpr uint32_t kNotKept = UINT32_MAX;
  // One member way of the open relation; its own coordinates (Overpass
  // "out geom") are in mMemberPoints.
  struct Member {
    int64_t ref = 0;
    bool hasRef = false;
    uint32_t pointsBegin = 0, pointsEnd = 0;
  };

  void takeNode(const XmlTag& tag);
  void startWay(const XmlTag& tag);
  void addWayNode(const XmlTag& tag);
  void finishWay();
  void startRelation(const XmlTag& tag);
  void addMember(const XmlTag& tag);
  void addMemberPoint(const XmlTag& tag);
  void finishRelation();
  void addTag(const XmlTag& tag);

  Open mOpen = Open::None;
  OsmIdTable<OsmPoint> mNodes;
  OsmIdTable<WayGeometry> mWayGeometry;
  std::vector<OsmPoint> mLoosePoints;
  std::vector<OsmWay> mFeatures;
  OsmMapStats mStats;

  // The open way or relation.
  int64_t mId = 0;
  bool mHasId = false;
  OsmTags mTags;
  std::vector<WayNode> mWayNodes;
  std::vector<Member> mMembers;
  std::vector<OsmPoint> mMemberPoints;
  bool mInsideMember = false;
};
