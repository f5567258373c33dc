#!/usr/bin/python3
"""A small stand-in for an Overpass API interpreter, for the download tests.

Usage: overpass_server.py SCENARIO LOG_DIR [SIZE]

Listens on 127.0.0.1 on a free port, prints the port on the first line of
standard output, and answers every request as SCENARIO says. Each request is
recorded in LOG_DIR as request-N.head (request line, then the headers as
received) and request-N.body (the body as received), N counting from 1.

Scenarios:
  map            200 with a small OpenStreetMap document
  status-CODE    CODE with a short text body (e.g. status-429)
  remark         200 with an OSM document that carries a <remark> near its top
  remark-late    200 with a <remark> only after the first 4096 bytes
  no-osm         200 with a text that is no OSM document
  empty          200 with an empty body
  redirect-CODE  CODE to /moved/api/interpreter, where the map is answered
  gzip           200 with the map gzip-encoded (406 when gzip is not accepted)
  stall          200, the first bytes of the map, then silence
  partial        200 announcing more bytes than are sent, then closes
  sized          200 with a valid map of exactly SIZE bytes
  trickle        as sized, but sent in small pieces with short pauses
  cut            200 without a length, half of the map, then the connection
                 closes (an answer cut off mid-way that only the end shows)
  remark-20k     200 with a <remark> after 20 KB of map
  slow           a valid map of SIZE bytes at about 1 KB a second, with its
                 length announced (the file named by TRELVANO_TEST_MAP_FILE
                 instead when that is set; TRELVANO_TEST_RATE bytes a second
                 instead of 1000 when that is set)
  slow-unsized   the same without a length (closed at the end)
  hung           reads the request and never answers
  corridor       200 with the map when the query asks for the ways around a
                 line and every point listed in the file named by
                 TRELVANO_TEST_TRACK_POINTS (one "lat lon" a line) lies within
                 its radius; 422 with the reason otherwise
Standard library only; never listens anywhere but the loopback address.
"""

import gzip
import http.server
import math
import os
import re
import sys
import threading
import time

MAP = (
    '<?xml version="1.0" encoding="UTF-8"?>\n'
    '<osm version="0.6" generator="test server">\n'
    '  <node id="1" lat="47.0000000" lon="8.0000000"/>\n'
    '  <node id="2" lat="47.0010000" lon="8.0010000"/>\n'
    '  <node id="3" lat="47.0020000" lon="8.0000000"/>\n'
    '  <way id="10">\n'
    '    <nd ref="1"/>\n'
    '    <nd ref="2"/>\n'
    '    <nd ref="3"/>\n'
    '    <tag k="highway" v="residential"/>\n'
    '    <tag k="name" v="Test Street"/>\n'
    '  </way>\n'
    '  <way id="11">\n'
    '    <nd ref="3"/>\n'
    '    <nd ref="1"/>\n'
    '    <tag k="waterway" v="stream"/>\n'
    '  </way>\n'
    '</osm>\n'
).encode()

REMARK = (
    '<?xml version="1.0" encoding="UTF-8"?>\n'
    '<osm version="0.6" generator="test server">\n'
    '<remark> runtime error: Query timed out in "query" at line 1 after 60 seconds. </remark>\n'
    '</osm>\n'
).encode()


def late_remark():
    head = MAP.replace(b"</osm>\n", b"")
    filler = b"  <!-- filler -->\n" * (4096 // 18 + 1)
    return head + filler + b"<remark> runtime error: out of memory </remark>\n</osm>\n"


def sized_map(size):
    head = MAP.replace(b"</osm>\n", b"")
    tail = b"</osm>\n"
    room = size - len(head) - len(tail)
    if room < 0:
        raise SystemExit("size too small for a map")
    return head + b" " * room + tail


def cut_map():
    body = sized_map(4000)
    return body[:len(body) // 2]


def remark_after(size):
    head = MAP.replace(b"</osm>\n", b"")
    filler = b"  <!-- filler -->\n" * (size // 18 + 1)
    return (head + filler +
            b"<remark> runtime error: Query ran out of memory in \"recurse\" at line 1. "
            b"It would need at least 0 MB of RAM to continue. </remark>\n</osm>\n")


METRES_PER_DEGREE = 6371008.8 * math.pi / 180.0


def segment_distance(point, a, b):
    """Metres from point to the segment a-b, on a plane true to scale at point."""
    scale = METRES_PER_DEGREE * math.cos(math.radians(point[0]))
    px, py = point[1] * scale, point[0] * METRES_PER_DEGREE
    ax, ay = a[1] * scale, a[0] * METRES_PER_DEGREE
    bx, by = b[1] * scale, b[0] * METRES_PER_DEGREE
    dx, dy = bx - ax, by - ay
    length = dx * dx + dy * dy
    t = 0.0 if length == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / length))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def check_corridor(query):
    """None when the query asks for a corridor holding every track point, else why not."""
    filters = set(re.findall(r"\(around:([^)]*)\)", query))
    if not filters:
        return "no around filter in the query"
    if len(filters) != 1:
        return "the statements ask for different corridors"
    if re.search(r"\(-?[0-9.]+,-?[0-9.]+,-?[0-9.]+,-?[0-9.]+\)", query):
        return "a box filter beside the corridor"
    numbers = [float(n) for n in filters.pop().split(",")]
    radius, coords = numbers[0], numbers[1:]
    if len(coords) % 2 or len(coords) < 2:
        return "odd coordinates"
    line = [(coords[i], coords[i + 1]) for i in range(0, len(coords), 2)]
    if len(line) > 1000:
        return "%d points in the line" % len(line)
    points = []
    with open(os.environ["TRELVANO_TEST_TRACK_POINTS"]) as f:
        for row in f:
            if row.strip():
                lat, lon = row.split()
                points.append((float(lat), float(lon)))
    segments = list(zip(line, line[1:])) or [(line[0], line[0])]
    for n, point in enumerate(points):
        nearest = min(segment_distance(point, a, b) for a, b in segments)
        if nearest > radius - 499.0:
            # Every point keeps at least about 500 m of map on each side.
            return "point %d lies %.1f m from the line, radius %.0f m" % (n, nearest, radius)
    return None


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    scenario = ""
    log_dir = ""
    size = 0
    counter = 0
    lock = threading.Lock()

    def log_message(self, format, *args):
        pass

    def record(self, body):
        with Handler.lock:
            Handler.counter += 1
            number = Handler.counter
        base = os.path.join(Handler.log_dir, "request-%d" % number)
        with open(base + ".body.tmp", "wb") as f:
            f.write(body)
        os.replace(base + ".body.tmp", base + ".body")
        with open(base + ".head.tmp", "w", encoding="latin-1") as f:
            f.write("%s %s\n" % (self.command, self.path))
            for name, value in self.headers.items():
                f.write("%s: %s\n" % (name, value))
        os.replace(base + ".head.tmp", base + ".head")

    def send(self, code, body, headers=()):
        self.send_response(code)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(body)
        self.close_connection = True

    def do_GET(self):
        self.handle_request()

    def do_POST(self):
        self.handle_request()

    def handle_request(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length) if length > 0 else b""
        self.record(body)
        xml = [("Content-Type", "application/osm3s+xml")]
        scenario = Handler.scenario

        if scenario == "map":
            self.send(200, MAP, xml)
        elif scenario.startswith("status-"):
            self.send(int(scenario[7:]), b"Too busy, try again later.\n",
                      [("Content-Type", "text/plain")])
        elif scenario == "remark":
            self.send(200, REMARK, xml)
        elif scenario == "remark-late":
            self.send(200, late_remark(), xml)
        elif scenario == "no-osm":
            self.send(200, b"<html><body>Service notice</body></html>\n",
                      [("Content-Type", "text/html")])
        elif scenario == "empty":
            self.send(200, b"", xml)
        elif scenario.startswith("redirect-"):
            if self.path.startswith("/moved/"):
                self.send(200, MAP, xml)
            else:
                self.send(int(scenario[9:]), b"",
                          [("Location", "/moved/api/interpreter")])
        elif scenario == "gzip":
            accepted = self.headers.get("Accept-Encoding", "")
            if "gzip" not in accepted:
                self.send(406, b"gzip expected\n")
            else:
                self.send(200, gzip.compress(MAP), xml + [("Content-Encoding", "gzip")])
        elif scenario == "stall":
            self.send_response(200)
            self.send_header("Content-Type", "application/osm3s+xml")
            self.send_header("Content-Length", str(len(MAP)))
            self.end_headers()
            self.wfile.write(MAP[:80])
            self.wfile.flush()
            time.sleep(120)
            self.close_connection = True
        elif scenario == "partial":
            self.send_response(200)
            self.send_header("Content-Type", "application/osm3s+xml")
            self.send_header("Content-Length", str(len(MAP) + 1000))
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(MAP)
            self.close_connection = True
        elif scenario == "sized":
            self.send(200, sized_map(Handler.size), xml)
        elif scenario == "trickle":
            body = sized_map(Handler.size)
            self.send_response(200)
            self.send_header("Content-Type", "application/osm3s+xml")
            self.send_header("Content-Length", str(len(body)))
            self.send_header("Connection", "close")
            self.end_headers()
            for start in range(0, len(body), 200):
                self.wfile.write(body[start:start + 200])
                self.wfile.flush()
                time.sleep(0.005)
            self.close_connection = True
        elif scenario == "cut":
            self.send_response(200)
            self.send_header("Content-Type", "application/osm3s+xml")
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(cut_map())
            self.wfile.flush()
            self.close_connection = True
        elif scenario == "remark-20k":
            self.send(200, remark_after(20000), xml)
        elif scenario in ("slow", "slow-unsized"):
            if os.environ.get("TRELVANO_TEST_MAP_FILE"):
                with open(os.environ["TRELVANO_TEST_MAP_FILE"], "rb") as f:
                    body = f.read()
            else:
                body = sized_map(Handler.size)
            pause = 100.0 / float(os.environ.get("TRELVANO_TEST_RATE", "1000"))
            self.send_response(200)
            self.send_header("Content-Type", "application/osm3s+xml")
            if scenario == "slow":
                self.send_header("Content-Length", str(len(body)))
            self.send_header("Connection", "close")
            self.end_headers()
            try:
                for start in range(0, len(body), 100):
                    self.wfile.write(body[start:start + 100])
                    self.wfile.flush()
                    time.sleep(pause)
            except (BrokenPipeError, ConnectionResetError):
                pass
            self.close_connection = True
        elif scenario == "hung":
            time.sleep(120)
            self.close_connection = True
        elif scenario == "corridor":
            query = body.decode("latin-1")
            if query.startswith("data="):
                from urllib.parse import unquote_to_bytes
                query = unquote_to_bytes(query[5:]).decode("utf-8")
            problem = check_corridor(query)
            if problem is None:
                self.send(200, MAP, xml)
            else:
                self.send(422, (problem + "\n").encode(), [("Content-Type", "text/plain")])
        else:
            self.send(500, b"unknown scenario\n")


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    Handler.scenario = sys.argv[1]
    Handler.log_dir = sys.argv[2]
    Handler.size = int(sys.argv[3]) if len(sys.argv) > 3 else 0
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
