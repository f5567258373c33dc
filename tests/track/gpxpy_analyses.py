#!/usr/bin/python3
"""Climbing and moving data of every track of GPX files, by gpxpy (an
independent implementation), for the differential test of Trelvano's track
summary. Each track gives one line:
  TRK <file> <index> <points> <uphill> <downhill> <moving_s> <stopped_s> <moving_m> <max_speed_kmh>
A file gpxpy refuses gives: ERROR <file>
"""
import sys

import gpxpy


def main():
    for path in sys.argv[1:]:
        name = path.rsplit("/", 1)[-1]
        try:
            with open(path, "rb") as f:
                gpx = gpxpy.parse(f.read().decode("utf-8", errors="replace"))
        except Exception:
            print(f"ERROR {name}")
            continue
        for index, track in enumerate(gpx.tracks):
            points = sum(len(s.points) for s in track.segments)
            up, down = track.get_uphill_downhill()
            moving = track.get_moving_data()
            max_speed = (moving.max_speed or 0) * 3.6
            print(f"TRK {name} {index} {points} {up:.1f} {down:.1f} {moving.moving_time:.0f} "
                  f"{moving.stopped_time:.0f} {moving.moving_distance:.1f} {max_speed:.1f}")


main()
