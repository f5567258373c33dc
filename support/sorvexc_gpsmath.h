// sorvexc: geodesy, angle conversions and degree texts, and the records of
// an analysed track.
#pragma once

#include <cstdint>

#include "sorvexc_list.h"

struct position_node_info_t {
  int64_t id;
  int32_t type;
  int32_t flags;
  int64_t color;
  char* caption;  // strdup copy, owned
};

// One analysed way point.
struct gps_node_t {
  int64_t id;      // 1-based position in the track
  double lat;
  double lon;
  double height;   // metres
  int64_t second;  // seconds after the track's first way point
  position_node_info_t* info;
};

// The header record that opens an analysed track's list.
struct nodes_header_t {
  int64_t id = 0;
  int64_t nodes = 0;
  int64_t map_idx = 0;
  double min_latitude = 0;
  double min_longitude = 0;
  double max_latitude = 0;
  double max_longitude = 0;
  double min_height = 0;
  double max_height = 0;
  double min_speed = 0;  // km/h
  double max_speed = 0;  // km/h
  int64_t base_second = 0;
  int64_t stop_second = 0;
  int64_t current_node_id = 1;
  int64_t mark_a_id = 0;
  int64_t mark_b_id = 0;
  double display_resolution = 2700000;
  double display_x_offset = 0;
  double display_y_offset = 0;
  double display_width = 400;
  double display_height = 300;
  int64_t graph_node_id = 1;
  int32_t wp_flags = 1;  // bit 1: heights vary; bit 2: usable times
  int32_t view_flags = 0;
  list_item_t* pixels = nullptr;
};

enum : int32_t {
  SX_WP_HEIGHTS_VARY = 2,
  SX_WP_HAS_TIMES = 4,
};

// A new malloc'ed node; `info` is taken over.
gps_node_t* sxNewGpsNode(long id, position_node_info_t* info, long second, double lat,
                         double lon, double height);

// Metres along the geodesic on the WGS84 ellipsoid (Vincenty's inverse formula,
// iterated; nearly antipodal points, where it does not settle, by bisection
// on the azimuth). Finite for all finite coordinates; NaN otherwise.
double sxCalcDistance4(double lat1, double lon1, double lat2, double lon2);
// Kilometres on the sphere of every distance the program shows (haversine,
// Geodesy.h).
double sxCalcDistance3(double lat1, double lon1, double lat2, double lon2);
// A new node whose lat/lon are the degree differences as kilometres north
// and east, on a flat approximation (111.3 and 71.5 km per degree).
gps_node_t* sxCalcDistance(double dLat, double dLon);

double sxDeg2Rad(double degrees);
double sxRad2Deg(double radians);
double sxPower(int n, double x);

char* sxDecimal2DegreeString(int positiveLetter, int negativeLetter, char* buffer, int size,
                             double value);
char* sxDecimal2DegreeMinuteString(int positiveLetter, int negativeLetter, char* buffer,
                                   int size, double value);
char* sxDecimal2DegreeMinuteSecondString(int positiveLetter, int negativeLetter, char* buffer,
                                         int size, double value);
char* sxLatitude2DegreeString(char* buffer, int size, double value);
char* sxLatitude2DegreeMinuteString(char* buffer, int size, double value);
char* sxLatitude2DegreeMinuteSecondString(char* buffer, int size, double value);
char* sxLongitude2DegreeString(char* buffer, int size, double value);
char* sxLongitude2DegreeMinuteString(char* buffer, int size, double value);
char* sxLongitude2DegreeMinuteSecondString(char* buffer, int size, double value);

// Reads "N 48°30'36\"" style texts; any of "-wWsS" makes the result negative.
double sxDegreeMinuteSecond2Decimal(const char* text);
