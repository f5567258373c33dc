#!/usr/bin/python3
"""Writes Trelvano's own data files: the sample track the program shows
when it starts without a file, and the small track and map of its test mode.

    make_sample_track.py [DATA_DIR]

writes DATA_DIR/sample/sample.gpx, DATA_DIR/test-track.gpx and
DATA_DIR/test-map.osm (DATA_DIR defaults to "data"). The output is the same
on every run: all randomness comes from generators with fixed seeds.

The sample is a synthetic walk of about 75 minutes: a loop over the
Teufelsberg and the Drachenberg in the Grunewald, Berlin, as a handheld
logger would have recorded it (irregular intervals, longer ones while the
walker stands still, a little position and height noise). The path is drawn
by us around a few hand-placed control points; it follows no mapped way.

The test files are invented outright: a village that does not exist, with
roads, a brook, a pond, a wood and a railway, and tracks laid over it.
"""

import math
import os
import random
import sys

EARTH_RADIUS = 6371000.0

# --- The sample walk ----------------------------------------------------------

# Local metric frame: x east, y north, metres from the Teufelsberg summit.
ORIGIN_LAT = 52.49740
ORIGIN_LON = 13.24125

POINT_COUNT = 730
DURATION = 75 * 60  # seconds from the first to the last point
START_TIME = (2021, 5, 16, 9, 41, 17)  # UTC

# The loop: from the car park on Teufelsseechaussee south-west past the
# Teufelssee, round to the west, up the Teufelsberg, across to the
# Drachenberg and back down to the start. Metres in the local frame.
CONTROL_POINTS = [
    (820, -410), (640, -650), (330, -820), (-40, -860), (-380, -700),
    (-610, -380), (-640, -40), (-470, 260), (-200, 310), (-60, 130),
    (0, 0), (150, 150), (330, 420), (560, 610), (800, 560),
    (1010, 330), (1060, 40), (950, -250),
]
LOOP_SCALE = 0.82  # shrinks the loop to a walk of about five kilometres

# Hills as Gaussian bumps on a gently sloping plain: (x, y, height, sigma).
HILLS = [
    (0, 0, 68.0, 260.0),      # Teufelsberg
    (590, 640, 45.0, 210.0),  # Drachenberg
    (-520, -420, 9.0, 300.0),
]
PLAIN_HEIGHT = 50.0
# Where the walker stands still: fraction of the loop, seconds.
STOPS = [(0.31, 95), (0.585, 240), (0.72, 70), (0.93, 40)]


def hill_height(x, y):
    h = PLAIN_HEIGHT + 0.004 * x - 0.003 * y
    for hx, hy, top, sigma in HILLS:
        d2 = (x - hx) ** 2 + (y - hy) ** 2
        h += top * math.exp(-d2 / (2 * sigma * sigma))
    return h


def catmull_rom_loop(points, steps):
    """A closed Catmull-Rom curve through the points, `steps` per span."""
    out = []
    n = len(points)
    for i in range(n):
        p0, p1, p2, p3 = (points[(i + k - 1) % n] for k in range(4))
        for s in range(steps):
            t = s / steps
            t2, t3 = t * t, t * t * t
            out.append(tuple(
                0.5 * (2 * p1[c] + (-p0[c] + p2[c]) * t
                       + (2 * p0[c] - 5 * p1[c] + 4 * p2[c] - p3[c]) * t2
                       + (-p0[c] + 3 * p1[c] - 3 * p2[c] + p3[c]) * t3)
                for c in range(2)))
    out.append(out[0])
    return out


def wander(points, rng):
    """Lets the smooth curve wander sideways like a real path through the
    wood: a sum of waves of random lengths and phases along the way, each
    fitting a whole number of times into the loop so that the loop stays
    closed. Longer waves swing wider."""
    plain = Path(points)
    waves = []  # (amplitude, wavelength, phase), metres and radians
    for _ in range(14):
        wavelength = math.exp(rng.uniform(math.log(110), math.log(1000)))
        amplitude = 0.045 * wavelength * rng.uniform(0.4, 1.0)
        waves.append((amplitude, wavelength, rng.uniform(0, 2 * math.pi)))
    out = []
    for p, s in zip(points, plain.cumulative):
        (_, _), heading = plain.at(s)
        offset = 0.0
        for amplitude, wavelength, phase in waves:
            k = max(1, round(plain.length / wavelength))
            offset += amplitude * math.sin(2 * math.pi * k * s / plain.length + phase)
        out.append((p[0] - math.sin(heading) * offset, p[1] + math.cos(heading) * offset))
    out[-1] = out[0]
    return out


class Path:
    """The loop as a polyline with cumulative lengths."""

    def __init__(self, points):
        self.points = points
        self.cumulative = [0.0]
        for a, b in zip(points, points[1:]):
            self.cumulative.append(self.cumulative[-1] + math.dist(a, b))
        self.length = self.cumulative[-1]

    def at(self, s):
        """Position and heading (radians, 0 = east) at distance s."""
        s = max(0.0, min(s, self.length))
        lo, hi = 0, len(self.cumulative) - 1
        while hi - lo > 1:
            mid = (lo + hi) // 2
            if self.cumulative[mid] <= s:
                lo = mid
            else:
                hi = mid
        a, b = self.points[lo], self.points[hi]
        seg = self.cumulative[hi] - self.cumulative[lo]
        t = 0.0 if seg == 0 else (s - self.cumulative[lo]) / seg
        return ((a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t),
                math.atan2(b[1] - a[1], b[0] - a[0]))


def walking_speed(slope):
    """Metres per second on a slope (rise over run): Tobler's hiking
    function, tuned down a little for a leisurely walk."""
    return 0.95 * 6.0 * math.exp(-3.5 * abs(slope + 0.05)) / 3.6


def simulate_walk(path, rng):
    """Distance along the path for every whole second 0..DURATION.

    The pace follows the slope and a slowly wandering mood; the stops are
    fixed in time length. The pace factor is searched so that the walk
    ends on the start exactly at DURATION."""
    mood = []
    m = 0.0
    for _ in range(DURATION + 1):
        m = 0.985 * m + rng.gauss(0, 0.02)
        mood.append(m)

    def run(factor):
        s, stop_index, pause = 0.0, 0, 0
        trace = [0.0]
        for t in range(1, DURATION + 1):
            if pause > 0:
                pause -= 1
            elif stop_index < len(STOPS) and s >= STOPS[stop_index][0] * path.length:
                pause = STOPS[stop_index][1] - 1
                stop_index += 1
            else:
                (x0, y0), _ = path.at(s)
                (x1, y1), _ = path.at(s + 5)
                slope = (hill_height(x1, y1) - hill_height(x0, y0)) / 5
                s += factor * walking_speed(slope) * (1 + mood[t])
            trace.append(s)
        return trace

    lo, hi = 0.3, 3.0
    for _ in range(60):
        mid = (lo + hi) / 2
        if run(mid)[-1] < path.length:
            lo = mid
        else:
            hi = mid
    trace = run((lo + hi) / 2)
    return [min(s, path.length) for s in trace]


def record_times(trace, path, rng):
    """The seconds at which the logger stored a point: exactly POINT_COUNT
    of them from 0 to DURATION, 1 to 20 s apart. The logger stores often
    in bends, less often on straight ground and seldom while standing."""
    # Per second, how many points the logger wants to store: a fixed rate
    # while standing, and on the move a rate that grows with the bend of
    # the path. The base interval on the move is chosen so that the rates
    # add up to the points of the log.
    fixed = 0.0      # points stored while standing
    bends = []       # per second on the move: bend factor; None standing
    standing = []    # per second standing: rate
    for t in range(DURATION + 1):
        moving = t > 0 and trace[t] - trace[t - 1] > 0.05
        if not moving:
            rate = 1 / (16.0 * math.exp(max(-0.5, min(0.2, rng.gauss(0, 0.3)))))
            bends.append(None)
            standing.append(rate)
            fixed += rate
        else:
            noise = math.exp(rng.gauss(0, 0.3))
            _, h0 = path.at(trace[t] - 15)
            _, h1 = path.at(trace[t] + 15)
            turn = abs(math.remainder(h1 - h0, 2 * math.pi))
            bends.append((1 + 4 * turn) / noise)
    base = sum(b for b in bends if b is not None) / (POINT_COUNT - 1 - fixed)
    standing_rates = iter(standing)
    density = [next(standing_rates) if b is None else b / base for b in bends]
    budget = [0.0]
    for d in density[1:]:
        budget.append(budget[-1] + d)
    scale = (POINT_COUNT - 1) / budget[-1]
    times = [0]
    t = 0
    for k in range(1, POINT_COUNT - 1):
        while t < DURATION and budget[t] * scale < k:
            t += 1
        times.append(t)
    times.append(DURATION)
    # Whole seconds, strictly increasing, no gap above 20 s.
    for i in range(1, len(times)):
        times[i] = max(times[i], times[i - 1] + 1)
    for i in range(len(times) - 2, 0, -1):
        times[i] = min(times[i], times[i + 1] - 1)
    gaps = [b - a for a, b in zip(times, times[1:])]
    if min(gaps) < 1 or max(gaps) > 20:
        raise RuntimeError("logger intervals out of range: %d..%d" % (min(gaps), max(gaps)))
    return times


def to_lat_lon(x, y):
    lat = ORIGIN_LAT + math.degrees(y / EARTH_RADIUS)
    lon = ORIGIN_LON + math.degrees(x / (EARTH_RADIUS * math.cos(math.radians(ORIGIN_LAT))))
    return lat, lon


def iso_time(base, seconds):
    import datetime
    t = datetime.datetime(*base, tzinfo=datetime.timezone.utc) + datetime.timedelta(seconds=seconds)
    return t.strftime("%Y-%m-%dT%H:%M:%SZ")


def sample_gpx():
    rng = random.Random(20210516)
    loop = [(x * LOOP_SCALE, y * LOOP_SCALE) for x, y in CONTROL_POINTS]
    path = Path(wander(catmull_rom_loop(loop, 60), random.Random(52497)))
    trace = simulate_walk(path, rng)
    times = record_times(trace, path, rng)

    # GPS error: a slowly drifting offset of a few metres, and height
    # readings that wander by a metre or two around the true height.
    ex = ey = eh = 0.0
    last_t = 0
    points = []
    for t in times:
        for _ in range(t - last_t):
            ex = 0.985 * ex + rng.gauss(0, 0.25)
            ey = 0.985 * ey + rng.gauss(0, 0.25)
            eh = 0.96 * eh + rng.gauss(0, 0.30)
        last_t = t
        (x, y), _ = path.at(trace[t])
        lat, lon = to_lat_lon(x + ex, y + ey)
        ele = hill_height(x, y) + eh
        points.append((round(lat, 7), round(lon, 7), ele, t))

    lats = [p[0] for p in points]
    lons = [p[1] for p in points]
    out = []
    out.append('<?xml version="1.0" encoding="UTF-8"?>')
    out.append('<gpx version="1.0" creator="Trelvano sample walk"'
               ' xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"'
               ' xmlns="http://www.topografix.com/GPX/1/0"'
               ' xsi:schemaLocation="http://www.topografix.com/GPX/1/0'
               ' http://www.topografix.com/GPX/1/0/gpx.xsd">')
    out.append('<time>%s</time>' % iso_time(START_TIME, DURATION + 94))
    # Rounded outwards, so that the bounds hold every point as written.
    down = lambda v: math.floor(v * 1e6) / 1e6
    up = lambda v: math.ceil(v * 1e6) / 1e6
    out.append('<bounds minlat="%.6f" minlon="%.6f" maxlat="%.6f" maxlon="%.6f"/>'
               % (down(min(lats)), down(min(lons)), up(max(lats)), up(max(lons))))
    out.append('<trk>')
    out.append('<name>ACTIVE LOG</name>')
    out.append('<number>9</number>')
    out.append('<trkseg>')
    for lat, lon, ele, t in points:
        out.append('  <trkpt lat="%.7f" lon="%.7f">' % (lat, lon))
        out.append('    <ele>%.2f</ele>' % ele)
        out.append('    <time>%s</time>' % iso_time(START_TIME, t))
        out.append('  </trkpt>')
    out.append('</trkseg>')
    out.append('</trk>')
    out.append('</gpx>')
    return "\n".join(out) + "\n", path.length, points


# --- The test village -----------------------------------------------------------

# An invented village; coordinates are degrees in a quiet spot of the map.
TEST_LAT = 47.61200
TEST_LON = 9.87400


def test_position(x, y):
    lat = TEST_LAT + math.degrees(y / EARTH_RADIUS)
    lon = TEST_LON + math.degrees(x / (EARTH_RADIUS * math.cos(math.radians(TEST_LAT))))
    return lat, lon


def test_track_gpx():
    base = (2023, 9, 2, 7, 30, 0)
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<gpx version="1.1" creator="Trelvano test data" xmlns="http://www.topografix.com/GPX/1/1">',
           '  <metadata>',
           '    <name>Trelvano test tour</name>',
           '    <time>%s</time>' % iso_time(base, 0),
           '  </metadata>']

    def point(tag, x, y, ele, t, indent, name=None):
        lat, lon = test_position(x, y)
        lines = ['%s<%s lat="%.6f" lon="%.6f">' % (indent, tag, lat, lon),
                 '%s  <ele>%.1f</ele>' % (indent, ele)]
        if t is not None:
            lines.append('%s  <time>%s</time>' % (indent, iso_time(base, t)))
        if name:
            lines.append('%s  <name>%s</name>' % (indent, name))
        lines.append('%s</%s>' % (indent, tag))
        return lines

    out += point('wpt', 40, 250, 512.0, None, '  ', 'Village fountain')

    # Track 1: a short walk from the station up to the chapel.
    walk = [(-300, -120, 498.0), (-220, -60, 501.5), (-130, 10, 506.0), (-40, 90, 509.5),
            (40, 170, 511.0), (60, 260, 514.5), (110, 350, 521.0), (170, 420, 529.5)]
    out += ['  <trk>', '    <name>Station to chapel</name>', '    <number>1</number>', '    <trkseg>']
    t = 0
    for i, (x, y, ele) in enumerate(walk):
        out += point('trkpt', x, y, ele, t, '      ')
        t += 60 + 7 * (i % 3)
    out += ['    </trkseg>', '  </trk>']

    # Track 2: a bike loop round the pond and through the wood, two segments.
    loop = []
    for i in range(24):
        a = 2 * math.pi * i / 24
        loop.append((330 + 380 * math.cos(a) + 30 * math.sin(3 * a),
                     -60 + 260 * math.sin(a),
                     503.0 + 14.0 * math.sin(a + 0.6) + 3.0 * math.cos(2 * a)))
    loop.append(loop[0])
    out += ['  <trk>', '    <name>Round the pond &amp; through the wood</name>',
            '    <number>2</number>', '    <trkseg>']
    t = 3600
    for i, (x, y, ele) in enumerate(loop):
        if i == 13:
            out += ['    </trkseg>', '    <trkseg>']
        out += point('trkpt', x, y, ele, t, '      ')
        t += 11 + (i * 5) % 9
    out += ['    </trkseg>', '  </trk>']

    # A planned route without times.
    route = [(-300, -120, 498.0, 'Station'), (0, -200, 499.0, 'Mill'),
             (330, -60, 496.0, 'Pond'), (170, 420, 529.5, 'Chapel')]
    out += ['  <rte>', '    <name>Planned: mill and pond</name>']
    for x, y, ele, name in route:
        out += point('rtept', x, y, ele, None, '    ', name)
    out += ['  </rte>', '</gpx>']
    return "\n".join(out) + "\n"


def test_map_osm():
    """The village as OpenStreetMap XML: one element per line, nodes first,
    then ways, double-quoted attributes."""
    nodes = []      # (id, x, y)
    ways = []       # (id, [node ids], [(k, v)])
    next_node = [1001]

    def node(x, y):
        nid = next_node[0]
        next_node[0] += 1
        nodes.append((nid, x, y))
        return nid

    def way(points, tags, closed=False):
        ids = [node(x, y) for x, y in points]
        if closed:
            ids.append(ids[0])
        ways.append((2001 + len(ways), ids, tags))
        return ids

    # The through road and the village street, which share a junction.
    junction = node(-60, -100)
    main = [node(-900, -260), node(-480, -170), junction, node(380, -330), node(900, -420)]
    ways.append((2001 + len(ways), main, [('highway', 'primary'), ('name', 'Landstraße'), ('ref', 'L 204')]))
    street = [junction] + [node(x, y) for x, y in [(-40, 60), (30, 200), (90, 330), (160, 470)]]
    ways.append((2001 + len(ways), street, [('highway', 'secondary'), ('name', 'Dorfstraße')]))
    way([(-300, -120), (-320, 40), (-260, 180)], [('highway', 'residential'), ('name', 'Lindenweg')])
    way([(-300, -120), (-420, -140)], [('highway', 'service'), ('service', 'parking_aisle')])
    way([(160, 470), (260, 560), (420, 600), (620, 480)],
        [('highway', 'track'), ('tracktype', 'grade2'), ('name', 'Kapellenweg')])
    way([(-40, 60), (120, 20), (300, 130), (520, 200), (700, 90)],
        [('highway', 'footway'), ('name', 'Uferpfad')])
    way([(-850, 240), (-400, 120), (0, -10), (500, -10), (950, 60)],
        [('railway', 'rail'), ('name', 'Seetalbahn')])
    way([(-120, 640), (-60, 380), (60, 120), (180, -40), (320, -220), (560, -480)],
        [('waterway', 'stream'), ('name', 'Mühlbach')])
    way([(240, -200), (420, -230), (540, -120), (470, 10), (290, 0), (210, -90)],
        [('natural', 'water'), ('name', 'Mühlweiher')], closed=True)
    way([(500, 200), (820, 220), (860, 520), (640, 640), (480, 450)],
        [('landuse', 'forest'), ('name', 'Fuchsholz')], closed=True)
    way([(-200, 200), (-120, 200), (-120, 260), (-200, 260)],
        [('building', 'yes'), ('name', 'Bäckerei &amp; Café Sonnenschein')], closed=True)
    way([(-340, -150), (-250, -150), (-250, -100), (-340, -100)],
        [('building', 'train_station'), ('name', 'Bahnhof Seetal')], closed=True)
    way([(-560, 60), (-380, 60), (-380, 200), (-560, 200)],
        [('leisure', 'park'), ('name', 'Dorfanger')], closed=True)
    # A way the map does not draw: the reader drops it.
    way([(-600, -500), (-500, -500)], [('barrier', 'fence')])

    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<osm version="0.6" generator="Trelvano test data">']
    lats, lons = zip(*(test_position(x, y) for _, x, y in nodes))
    out.append('  <bounds minlat="%.7f" minlon="%.7f" maxlat="%.7f" maxlon="%.7f"/>'
               % (min(lats), min(lons), max(lats), max(lons)))
    for nid, x, y in nodes:
        lat, lon = test_position(x, y)
        out.append('  <node id="%d" visible="true" version="1" lat="%.7f" lon="%.7f"/>'
                   % (nid, lat, lon))
    for wid, ids, tags in ways:
        out.append('  <way id="%d" visible="true" version="1">' % wid)
        out += ['    <nd ref="%d"/>' % i for i in ids]
        out += ['    <tag k="%s" v="%s"/>' % (k, v) for k, v in tags]
        out.append('  </way>')
    out.append('</osm>')
    return "\n".join(out) + "\n"


def write(path, text):
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def main(argv):
    data = argv[1] if len(argv) > 1 else "data"
    sample, length, points = sample_gpx()
    write(os.path.join(data, "sample", "sample.gpx"), sample)
    gaps = [b[3] - a[3] for a, b in zip(points, points[1:])]
    eles = [p[2] for p in points]
    print("%s: %d points, %.2f km, %d min, intervals %d..%d s (mean %.2f), heights %.0f..%.0f m, %d bytes"
          % (os.path.join(data, "sample", "sample.gpx"), len(points), length / 1000,
             (points[-1][3] - points[0][3]) // 60, min(gaps), max(gaps), sum(gaps) / len(gaps),
             min(eles), max(eles), len(sample.encode("utf-8"))))
    write(os.path.join(data, "test-track.gpx"), test_track_gpx())
    write(os.path.join(data, "test-map.osm"), test_map_osm())
    print("%s, %s" % (os.path.join(data, "test-track.gpx"), os.path.join(data, "test-map.osm")))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
