// The program as a user meets it: start-up to the first presented frame
// with the sample walk, memory at rest, frame time while panning over the
// test map, and loading and showing a very large GPX recording.
//
// Each measurement runs in a child process of its own (this program run
// with a mode), so that its peak memory is its own. The window uses SDL's
// dummy video driver (software rendering) unless SDL_VIDEODRIVER says
// otherwise.
//   app_bench [POINTS]     (default 1000000 points for the large recording)
#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "EmbeddedFont.h"
#include "GpxFileGenerator.h"
#include "GuiEngine.h"
#include "ProcessRun.h"
#include "TrelvanoEngine.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// CPU time of this process in milliseconds: on a busy machine it shows what
// the work costs when wall time includes waiting for a core.
double cpuMs() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}

double residentMiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  }
  return 0;
}

struct App {
  TrelvanoEngine engine;
  AppWindow* window = nullptr;
  App() {
    window = GuiEngine::createAppWindow(&engine, "Trelvano bench", 0, 0, 1100, 720,
                                        SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE,
                                        SDL_Color{200, 200, 200, 255});
    if (!window) std::exit(3);
    MainAppWindow = window;
    engine.attach(window, false);
  }
  void frame() {
    engine.onFrame(window);
    GuiEngine::finishFrame();
  }
};

// Modes (child processes); each prints one line of figures after "RESULT".
int startup(Clock::time_point start) {
  App app;
  app.engine.loadInitialSample();
  app.engine.loadDefaultMap();
  app.frame();
  const double firstFrame = msSince(start);
  for (int i = 0; i < 120; ++i) app.frame();
  std::printf("RESULT %.1f %.1f\n", firstFrame, residentMiB());
  return 0;
}

int pan() {
  App app;
  app.engine.loadInitialFile("data/test-track.gpx");
  app.engine.loadInitialMap("data/test-map.osm");
  app.frame();
  std::vector<double> times;
  for (int i = 0; i < 300; ++i) {
    app.engine.mPanX += (i % 100 < 50) ? 3 : -3;  // a drag to and fro
    const auto start = Clock::now();
    app.frame();
    times.push_back(msSince(start));
  }
  std::sort(times.begin(), times.end());
  std::printf("RESULT %.2f %.2f\n", times[times.size() / 2], times[times.size() * 95 / 100]);
  return 0;
}

int load(const char* path) {
  App app;
  app.frame();
  const double before = residentMiB();
  const auto start = Clock::now();
  const double cpuStart = cpuMs();
  app.engine.loadFile(path);
  const double loaded = msSince(start);
  const double loadedCpu = cpuMs() - cpuStart;
  app.frame();
  const double shown = msSince(start);
  const double shownCpu = cpuMs() - cpuStart;
  const auto second = Clock::now();
  const double cpuSecond = cpuMs();
  app.frame();
  const double nextFrame = msSince(second);
  const double nextFrameCpu = cpuMs() - cpuSecond;
  if (!app.engine.mGpx) return 4;
  std::printf("RESULT %.0f %.0f %.0f %.1f %.1f %.0f %.0f %.0f\n", loaded, shown, nextFrame, before,
              residentMiB(), loadedCpu, shownCpu, nextFrameCpu);
  return 0;
}

// Runs this program in a mode and returns its one line, with the child's
// peak memory.
std::string child(const std::vector<std::string>& arguments, bench::ProcessRun& run) {
  const std::string out = "/tmp/trelvano-app-bench.out";
  std::vector<std::string> argv = {"/bin/sh", "-c", ""};
  std::string command = "'" + bench::selfPath() + "'";
  for (const std::string& a : arguments) command += " '" + a + "'";
  argv[2] = command + " >" + out;
  run = bench::runProcess(argv);
  // The program's debug log shares standard output: the figures are on
  // the line that starts with RESULT.
  std::ifstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("RESULT ", 0) == 0) return line.substr(7);
  }
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  const auto start = Clock::now();
  setenv("SDL_VIDEODRIVER", std::getenv("SDL_VIDEODRIVER") ? std::getenv("SDL_VIDEODRIVER") : "dummy", 1);
  // No map download in a benchmark: any request fails at once.
  setenv("TRELVANO_OVERPASS_URL", "http://127.0.0.1:1/", 1);
  std::filesystem::current_path(TRELVANO_SOURCE_DIR);
  GuiSetDefaultFontMemory(embeddedFontData(), embeddedFontSize());
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "--startup") return startup(start);
  if (mode == "--pan") return pan();
  if (mode == "--load" && argc > 2) return load(argv[2]);

  const long points = argc > 1 ? std::atol(argv[1]) : 1000000;
  bench::ProcessRun run;
  double firstFrame = 0, rest = 0;
  std::sscanf(child({"--startup"}, run).c_str(), "%lf %lf", &firstFrame, &rest);
  std::printf("start-up to first frame (sample walk): %.0f ms; memory at rest %.1f MiB (peak %.1f MiB)\n",
              firstFrame, rest, run.peakMiB);
  double median = 0, p95 = 0;
  std::sscanf(child({"--pan"}, run).c_str(), "%lf %lf", &median, &p95);
  std::printf("frame while panning over the test map: median %.2f ms, 95th percentile %.2f ms\n",
              median, p95);

  const std::string path = "/tmp/trelvano-app-bench-" + std::to_string(points) + ".gpx";
  if (!std::filesystem::exists(path) && !bench::writeGpxRecording(path, points)) return 1;
  const double fileMiB = std::filesystem::file_size(path) / 1048576.0;
  double loaded = 0, shown = 0, next = 0, before = 0, after = 0;
  double loadedCpu = 0, shownCpu = 0, nextCpu = 0;
  const std::string line = child({"--load", path}, run);
  if (!run.ok || std::sscanf(line.c_str(), "%lf %lf %lf %lf %lf %lf %lf %lf", &loaded, &shown,
                             &next, &before, &after, &loadedCpu, &shownCpu, &nextCpu) != 8) {
    std::printf("loading %s failed\n", path.c_str());
    return 1;
  }
  std::printf("%ld-point GPX (%.0f MiB): loaded in %.2f s, shown after %.2f s, next frame %.0f ms; "
              "memory %.0f MiB before, %.0f MiB after (peak %.0f MiB)\n",
              points, fileMiB, loaded / 1000, shown / 1000, next, before, after, run.peakMiB);
  std::printf("  CPU time: loading %.2f s, to the first frame %.2f s, next frame %.0f ms\n",
              loadedCpu / 1000, shownCpu / 1000, nextCpu);
  return 0;
}
