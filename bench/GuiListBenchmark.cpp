// The toolkit's lists at 1k, 10k and 100k items: what one event costs a
// list (a wheel notch lays the list out again) and what filling a tree list
// item by item costs.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "GuiListCtrl.h"
#include "GuiTreeListCtrl.h"

namespace {

// The program's UI font at its usual size; opened once.
TTF_Font* uiFont() {
  static TTF_Font* font = [] {
    if (TTF_WasInit() == 0 && TTF_Init() != 0) return static_cast<TTF_Font*>(nullptr);
    return TTF_OpenFont(TRELVANO_SOURCE_DIR "/data/fonts/Vera.ttf", 12);
  }();
  return font;
}

std::string itemName(long i) {
  char text[64];
  std::snprintf(text, sizeof text, "Track %ld from the walk round the lake", (i * 7919) % 100003);
  return text;
}

// A wheel notch over a list of n names: the list scrolls one row and lays
// itself out again, which needs the widest item's width.
void BM_ListWheelLayout(benchmark::State& state) {
  TTF_Font* font = uiFont();
  if (!font) {
    state.SkipWithError("the UI font could not be opened");
    return;
  }
  const long n = state.range(0);
  GuiListCtrl list(nullptr, 1, 0, 0, 300, 400, SDL_Color{255, 255, 255, 255}, font);
  for (long i = 0; i < n; ++i) list.addItem(int(i), itemName(i));
  list.updateScrollbarsLayout();
  int direction = -1;
  for (auto _ : state) {
    list.scroll.scrollBy(0, direction * list.itemHeight);
    list.updateScrollbarsLayout();
    int offset = list.scroll.offsetY();
    if (offset <= 0 || offset >= list.contentHeight() - list.viewHeight()) direction = -direction;
    benchmark::DoNotOptimize(offset);
  }
  state.counters["items"] = double(n);
}
BENCHMARK(BM_ListWheelLayout)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Filling a tree list with n items: groups of 20 children under a root
// each, added in display order, as a panel of results is built.
void BM_TreeListAddItems(benchmark::State& state) {
  const long n = state.range(0);
  for (auto _ : state) {
    GuiTreeListCtrl tree(nullptr, 1, 0, 0, 300, 400, SDL_Color{255, 255, 255, 255}, uiFont());
    tree.addColumn("Name", 200);
    int parent = -1;
    for (long i = 0; i < n; ++i) {
      if (i % 21 == 0) {
        parent = tree.addItem(-1, int(i), {"Group " + std::to_string(i / 21)});
      } else {
        tree.addItem(parent, int(i), {itemName(i), "12.5 km"});
      }
    }
    benchmark::DoNotOptimize(tree.visibleRows().data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_TreeListAddItems)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same, but every child goes to a root added before all of them (the
// rows land in the middle of the list).
void BM_TreeListAddToEarlierRoots(benchmark::State& state) {
  const long n = state.range(0);
  for (auto _ : state) {
    GuiTreeListCtrl tree(nullptr, 1, 0, 0, 300, 400, SDL_Color{255, 255, 255, 255}, uiFont());
    tree.addColumn("Name", 200);
    const long roots = 10;
    for (long r = 0; r < roots; ++r) tree.addItem(-1, int(r), {"Group " + std::to_string(r)});
    for (long i = roots; i < n; ++i) tree.addItem(int(i % roots), int(i), {itemName(i)});
    benchmark::DoNotOptimize(tree.visibleRows().data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_TreeListAddToEarlierRoots)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
