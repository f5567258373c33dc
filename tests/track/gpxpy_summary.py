#!/usr/bin/python3
"""Summarises GPX files with gpxpy, an independent reader, in the line format
that GpxRealDataTest compares with Trelvano's own reader.

For each file:
  FILE <name>
  ERROR <message>                      (gpxpy refused the file)
  COUNTS <tracks> <routes> <waypoints>
  TRK|RTE <index> <points> <lat0> <lon0> <ele0> <lat1> <lon1> <ele1> <sec0> <sec1>
  WPT <index> <lat> <lon>
Missing values are written as "-".
"""
import calendar
import sys

import gpxpy


def num(value):
    return "-" if value is None else repr(float(value))


def seconds(time):
    if time is None:
        return "-"
    if time.tzinfo is not None:
        return str(calendar.timegm(time.utctimetuple()))
    return str(calendar.timegm(time.timetuple()))


def points_line(kind, index, points):
    if not points:
        return f"{kind} {index} 0"
    first, last = points[0], points[-1]
    return " ".join([kind, str(index), str(len(points)),
                     num(first.latitude), num(first.longitude), num(first.elevation),
                     num(last.latitude), num(last.longitude), num(last.elevation),
                     seconds(getattr(first, "time", None)), seconds(getattr(last, "time", None))])


def summarise(path):
    name = path.rsplit("/", 1)[-1]
    print(f"FILE {name}")
    try:
        with open(path, "rb") as f:
            data = f.read()
        gpx = gpxpy.parse(data.decode("utf-8", errors="replace"))
    except Exception as error:  # gpxpy refuses the file
        print("ERROR " + " ".join(str(error).split())[:120])
        return
    print(f"COUNTS {len(gpx.tracks)} {len(gpx.routes)} {len(gpx.waypoints)}")
    for i, track in enumerate(gpx.tracks):
        print(points_line("TRK", i, [p for s in track.segments for p in s.points]))
    for i, route in enumerate(gpx.routes):
        print(points_line("RTE", i, route.points))
    for i, wpt in enumerate(gpx.waypoints):
        print(f"WPT {i} {num(wpt.latitude)} {num(wpt.longitude)}")


for argument in sys.argv[1:]:
    summarise(argument)
