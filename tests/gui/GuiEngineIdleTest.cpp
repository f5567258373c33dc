// The main loop with frames on demand: at rest it draws nothing and
// sleeps, an event (also one pushed by another thread) or a timer wakes
// it, and the widgets' timers (auto-repeat, tooltip) keep their pace.
// Wheel turns that queue up arrive as one.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "GuiButton.h"
#include "GuiEvents.h"
#include "HeadlessEngine.h"

using namespace guitest;

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Pushes user events with the given codes at the given times (ms after
// the start) from a thread of its own, as a worker would.
class EventPusher {
 public:
  EventPusher(std::vector<std::pair<int, int>> timesAndCodes)
      : mThread([timesAndCodes] {
          const auto start = Clock::now();
          for (const auto& [at, code] : timesAndCodes) {
            std::this_thread::sleep_until(start + std::chrono::milliseconds(at));
            SDL_Event e = userEvent(code);
            SDL_PushEvent(&e);
          }
        }) {}
  ~EventPusher() { mThread.join(); }

 private:
  std::thread mThread;
};

class IdleLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.frameOnDemand = true;
    window = engine.openWindow(200, 120);
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    // Code 99 ends the loop.
    engine.eventHook = [this](AppWindow*, GuiEvent& event) {
      if (event.raw && event.raw->type == SDL_USEREVENT) {
        eventTimes.push_back(msSince(start));
        if (event.raw->user.code == 99) engine.shutdown();
      }
    };
  }
  void TearDown() override { MainAppWindow = nullptr; }

  void run(std::vector<std::pair<int, int>> pushes) {
    start = Clock::now();
    engine.frameHook = [this, inner = engine.frameHook](AppWindow* w) {
      frameTimes.push_back(msSince(start));
      if (inner) inner(w);
    };
    EventPusher pusher(std::move(pushes));
    engine.run();
  }

  int framesBetween(double from, double to) const {
    int n = 0;
    for (double t : frameTimes) n += t >= from && t < to;
    return n;
  }

  HeadlessEngine engine;
  AppWindow* window = nullptr;
  Clock::time_point start;
  std::vector<double> frameTimes, eventTimes;
};

TEST_F(IdleLoop, AtRestNoFrameIsDrawnAndAnEventFromAnotherThreadWakesTheLoop) {
  run({{700, 1}, {1400, 99}});
  ASSERT_EQ(eventTimes.size(), 2u);
  // The first frames after the start, then nothing until the event.
  EXPECT_EQ(framesBetween(200, eventTimes[0]), 0);
  const int woken = framesBetween(eventTimes[0], eventTimes[0] + 200);
  EXPECT_GE(woken, 1) << "the event is drawn";
  EXPECT_LE(woken, 3) << "and then the loop rests again";
  EXPECT_LT(eventTimes[0], 700 + 150) << "the waiting loop takes the event at once";
  EXPECT_EQ(framesBetween(eventTimes[0] + 200, eventTimes[1]), 0);
}

TEST_F(IdleLoop, ATimerWakesTheLoopAtItsTime) {
  // Like a widget, the hook arms its timer again in every frame until it
  // is due (a frame forgets the timers armed before it).
  double armedAt = -1;
  Uint32 due = 0;
  engine.frameHook = [&](AppWindow*) {
    if (armedAt < 0) {
      armedAt = msSince(start);
      due = SDL_GetTicks() + 400;
    }
    if (static_cast<Sint32>(SDL_GetTicks() - due) < 0) GuiEngine::requestFrameAt(due);
  };
  run({{1200, 99}});
  ASSERT_GE(armedAt, 0);
  EXPECT_EQ(framesBetween(armedAt + 100, armedAt + 390), 0) << "nothing before the timer";
  EXPECT_GE(framesBetween(armedAt + 390, armedAt + 600), 1) << "a frame when it is due";
  EXPECT_EQ(framesBetween(armedAt + 600, 1200), 0) << "a timer fires once";
}

TEST_F(IdleLoop, AnAutoRepeatButtonKeepsItsPaceWhileTheLoopSleeps) {
  auto* button = new GuiButton(window->main_window, 7, 10, 10, 60, 24, SDL_Color{0, 0, 0, 0},
                               "+", nullptr, GuiButton::kAutoRepeat);
  window->main_window->addChild(button);
  SDL_Event down = press(window->id, 20, 20);
  SDL_PushEvent(&down);
  // SDL's clock starts with the engine: the press may well come at tick 0,
  // so whether it came is kept apart from when.
  std::optional<Uint32> pressedAt;
  std::vector<Uint32> clicks;
  auto previous = engine.eventHook;
  engine.eventHook = [&](AppWindow* w, GuiEvent& event) {
    if (event.type == GE_Command && event.cmd.cmd_id == GUI_CMD_BUTTON) clicks.push_back(SDL_GetTicks());
    if (event.raw && event.raw->type == SDL_MOUSEBUTTONDOWN) pressedAt = SDL_GetTicks();
    previous(w, event);
  };
  run({{1000, 99}});
  ASSERT_TRUE(pressedAt.has_value()) << "the press arrived";
  // Held for about a second: repeats from 400 ms on, every 60 ms.
  const double held = static_cast<double>(SDL_GetTicks() - *pressedAt);
  const int expected = 1 + static_cast<int>((held - 400) / 60);
  // (A busy machine may wake the loop a little late now and then.)
  EXPECT_GE(static_cast<int>(clicks.size()), expected - 4);
  EXPECT_LE(static_cast<int>(clicks.size()), expected + 1);
  ASSERT_FALSE(clicks.empty());
  EXPECT_GE(clicks[0] - *pressedAt, 400u);
  EXPECT_LT(clicks[0] - *pressedAt, 400u + 250u) << "the first repeat comes on time";
}

TEST_F(IdleLoop, ATooltipShowsAfterItsDelayWhileTheLoopSleeps) {
  auto* button = new GuiButton(window->main_window, 7, 10, 10, 60, 24, SDL_Color{0, 0, 0, 0},
                               "?", nullptr, 0);
  button->tooltip = "Hilfe";
  window->main_window->addChild(button);
  SDL_Event over = motion(window->id, 20, 20);
  SDL_PushEvent(&over);
  std::vector<bool> visibleAtEvent;
  auto previous = engine.eventHook;
  engine.eventHook = [&](AppWindow* w, GuiEvent& event) {
    if (event.raw && event.raw->type == SDL_USEREVENT) {
      visibleAtEvent.push_back(window->main_window->tooltipVisible);
    }
    previous(w, event);
  };
  run({{300, 1}, {1000, 99}});
  ASSERT_EQ(visibleAtEvent.size(), 2u);
  EXPECT_FALSE(visibleAtEvent[0]) << "not before its delay";
  EXPECT_TRUE(visibleAtEvent[1]) << "shown after it, with no event in between";
}

TEST(WheelFolding, TurnsQueuedBehindEachOtherArriveAsOne) {
  HeadlessEngine engine;
  AppWindow* a = engine.openWindow();
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  std::vector<SDL_Event> sent{wheel(a->id, 10, 10, 1), wheel(a->id, 12, 11, 1),
                              wheel(a->id, 15, 13, 2), press(a->id, 15, 13),
                              wheel(a->id, 40, 40, -1), wheel(a->id, 41, 40, 1),
                              wheelXY(a->id, 50, 50, 1, 0, true)};
  sent[0].wheel.preciseY = 1.0f;
  sent[1].wheel.preciseY = 0.5f;
  sent[2].wheel.preciseY = 2.0f;
  for (SDL_Event& e : sent) SDL_PushEvent(&e);
  std::vector<SDL_Event> got;
  SDL_Event e;
  while (engine.pollEvent(e)) got.push_back(e);
  ASSERT_EQ(got.size(), 4u);
  ASSERT_EQ(got[0].type, static_cast<Uint32>(SDL_MOUSEWHEEL));
  EXPECT_EQ(got[0].wheel.y, 4) << "the notches summed";
  EXPECT_FLOAT_EQ(got[0].wheel.preciseY, 3.5f);
  EXPECT_EQ(got[0].wheel.mouseX, 15) << "at the pointer's last place";
  EXPECT_EQ(got[0].wheel.mouseY, 13);
  EXPECT_EQ(got[1].type, static_cast<Uint32>(SDL_MOUSEBUTTONDOWN)) << "a press keeps its place";
  ASSERT_EQ(got[2].type, static_cast<Uint32>(SDL_MOUSEWHEEL));
  EXPECT_EQ(got[2].wheel.y, 0) << "turns back and forth cancel";
  EXPECT_EQ(got[2].wheel.mouseX, 41);
  ASSERT_EQ(got[3].type, static_cast<Uint32>(SDL_MOUSEWHEEL));
  EXPECT_EQ(got[3].wheel.direction, static_cast<Uint32>(SDL_MOUSEWHEEL_FLIPPED))
      << "a turn of another direction is not folded into the others";
  MainAppWindow = nullptr;
}

}  // namespace
