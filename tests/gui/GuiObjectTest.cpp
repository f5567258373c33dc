// GuiObject: value text helpers, hit tests, lookups, and the retire bins
// that keep render-cache textures alive for two more frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <vector>

#include "GuiRetire.h"
#include "ProbeWidget.h"

using guitest::ProbeWidget;

namespace {

// ---------------------------------------------------------------------------
// Value texts

struct BoolCase {
  const char* text;
  // Whether parseValue should accept the text.
  bool ok;
  // The value expected in the out parameter when ok is true. For rejected texts it only seeds the
  // out parameter, which starts at its negation.
  bool value;
};

// Found by argument-dependent lookup, so googletest names a failing parameter by its quoted text.
void PrintTo(const BoolCase& c, std::ostream* out) { *out << '"' << c.text << '"'; }

class ParseBoolTest : public ::testing::TestWithParam<BoolCase> {};

TEST_P(ParseBoolTest, AcceptsExactlyTheFourSpellings) {
  const BoolCase& c = GetParam();
  bool out = !c.value;  // a failed parse must leave this alone
  const bool before = out;
  EXPECT_EQ(GuiObject::parseValue(std::string(c.text), out), c.ok) << "\"" << c.text << "\"";
  // For a rejected text the expected result is the starting value, so a parse that writes to out
  // and then reports failure is caught.
  EXPECT_EQ(out, c.ok ? c.value : before);
}

// Only the exact lowercase words and the digits pass. Capitals, other words, a leading space and
// the empty text are rejected.
INSTANTIATE_TEST_SUITE_P(Texts, ParseBoolTest,
                         ::testing::Values(BoolCase{"1", true, true}, BoolCase{"true", true, true},
                                           BoolCase{"0", true, false}, BoolCase{"false", true, false},
                                           BoolCase{"True", false, true}, BoolCase{"yes", false, true},
                                           BoolCase{" 1", false, true}, BoolCase{"", false, false}));

struct DoubleCase {
  const char* text;
  bool ok;
  // Ignored when ok is false; the out parameter must then still hold its starting value.
  double value;
};

void PrintTo(const DoubleCase& c, std::ostream* out) { *out << '"' << c.text << '"'; }

class ParseDoubleTest : public ::testing::TestWithParam<DoubleCase> {};

TEST_P(ParseDoubleTest, ReadsOneWholeCLocaleNumber) {
  const DoubleCase& c = GetParam();
  // A starting value that is none of the expected results, so a failed parse that wrote anything
  // shows.
  double out = -77.0;
  EXPECT_EQ(GuiObject::parseValue(std::string(c.text), out), c.ok) << "\"" << c.text << "\"";
  EXPECT_DOUBLE_EQ(out, c.ok ? c.value : -77.0) << "\"" << c.text << "\"";
}

// A leading space is accepted but a trailing one is not, and "3x" fails, so the whole text must be
// one number. "2,5" failing shows the decimal point is the C locale's.
INSTANTIATE_TEST_SUITE_P(Texts, ParseDoubleTest,
                         ::testing::Values(DoubleCase{" 2.5", true, 2.5}, DoubleCase{"1e3", true, 1000},
                                           DoubleCase{"-0.25", true, -0.25},
                                           DoubleCase{"2.5 ", false, 0}, DoubleCase{"", false, 0},
                                           DoubleCase{"2,5", false, 0}, DoubleCase{"abc", false, 0},
                                           DoubleCase{"3x", false, 0}));

// The expected strings match printf's %.15g. 0.1 + 0.2 is stored as 0.30000000000000004, which
// rounds to 0.3 at fifteen digits, and 1e20 takes the exponent form. The sign of negative zero is
// kept.
TEST(FormatValueTest, WritesFifteenSignificantDigitsInTheCLocale) {
  EXPECT_EQ(GuiObject::formatValue(100), "100");
  EXPECT_EQ(GuiObject::formatValue(0.1), "0.1");
  EXPECT_EQ(GuiObject::formatValue(1e20), "1e+20");
  EXPECT_EQ(GuiObject::formatValue(0.1 + 0.2), "0.3");
  EXPECT_EQ(GuiObject::formatValue(-0.0), "-0");
  EXPECT_EQ(GuiObject::formatValue(2.5), "2.5");
}

TEST(FormatValueTest, RoundTripsThroughParseValue) {
  for (double v : {0.0, 1.5, -1234.5678, 1e-7, 6.02214076e23}) {
    double back = 0;
    ASSERT_TRUE(GuiObject::parseValue(GuiObject::formatValue(v), back)) << v;
    // The tolerance is relative. Fifteen significant digits lose at most about 5e-15 of the value,
    // inside 1e-14, and for 0.0 the tolerance is 0, so zero must come back exact.
    EXPECT_NEAR(back, v, std::fabs(v) * 1e-14) << v;
  }
}

// The plain object's value accessors, named-part accessors and findPart all report failure, and
// they leave their out parameters untouched.
TEST(GuiObjectValueTest, BaseObjectHasNoValueAndNoParts) {
  ProbeWidget w(1, 0, 0, 10, 10);
  std::string text = "unchanged";
  EXPECT_FALSE(w.getValueText(text));
  EXPECT_FALSE(w.setValueText("1"));
  EXPECT_FALSE(w.getValueTextOf("part", text));
  EXPECT_FALSE(w.setValueTextOf("part", "1"));
  EXPECT_EQ(text, "unchanged");
  GuiObject* found = nullptr;
  SDL_Rect r{};
  EXPECT_FALSE(w.findPart("item", found, r));
  EXPECT_EQ(found, nullptr);
}

// ---------------------------------------------------------------------------
// Hit tests and lookups

TEST(GuiObjectTest, ObjectAtExcludesRightAndBottomEdges) {
  // The widget spans x 10 to 39 and y 20 to 59; 10 + 30 and 20 + 40 fall just outside.
  ProbeWidget w(1, 10, 20, 30, 40);
  EXPECT_EQ(w.objectAt(10, 20), &w);
  EXPECT_EQ(w.objectAt(39, 59), &w);
  EXPECT_EQ(w.objectAt(40, 30), nullptr) << "x = x + w is outside";
  EXPECT_EQ(w.objectAt(20, 60), nullptr) << "y = y + h is outside";
  EXPECT_EQ(w.objectAt(9, 30), nullptr);
}

// An empty query never matches, even for an unnamed object. Names are compared case-sensitively.
TEST(GuiObjectTest, FindByNameNeverMatchesTheEmptyName) {
  ProbeWidget w(1, 0, 0, 5, 5);
  EXPECT_EQ(w.findByName(""), nullptr) << "unnamed object";
  w.name = "ok";
  EXPECT_EQ(w.findByName(""), nullptr);
  EXPECT_EQ(w.findByName("ok"), &w);
  EXPECT_EQ(w.findByName("OK"), nullptr);
}

TEST(GuiObjectTest, WheelTargetIsSelfOnlyWhenItWantsTheWheel) {
  ProbeWidget w(1, 0, 0, 5, 5);
  // The wheel flag starts false, so by default the object passes the wheel on.
  EXPECT_EQ(w.wheelTargetAt(1, 1), nullptr);
  w.wheel = true;
  EXPECT_EQ(w.wheelTargetAt(1, 1), &w);
}

TEST(GuiObjectTest, ConstructionKeepsThePositionRelativeAndAbsolute) {
  // The arguments are id, x, y, width, height and colour. Without a window the relative and
  // absolute positions are the same.
  ProbeWidget w(7, 5, 6, 30, 40, SDL_Color{1, 2, 3, 4});
  EXPECT_EQ(w.relX, 5);
  EXPECT_EQ(w.relY, 6);
  EXPECT_EQ(w.x, 5);
  EXPECT_EQ(w.y, 6);
  // A new object starts dirty, so its first draw renders it.
  EXPECT_TRUE(w.dirty);
  EXPECT_EQ(w.window, nullptr);
  EXPECT_EQ(w.cacheTexture, nullptr);
  EXPECT_EQ(w.id, 7);
}

TEST(GuiObjectTest, RequestDestroyOutsideAWindowChangesNothing) {
  bool deleted = false;
  {
    ProbeWidget w(1, 0, 0, 5, 5);
    w.deleted = &deleted;
    // requestDestroy does nothing without a window. The flag is set only once w leaves its scope,
    // which shows the request did not delete it.
    w.requestDestroy();
    EXPECT_FALSE(deleted);
    EXPECT_EQ(w.window, nullptr);
  }
  EXPECT_TRUE(deleted);
}

TEST(GuiObjectTest, ResizeStoresTheSize) {
  ProbeWidget w(1, 3, 4, 5, 6);
  // With a null first argument only the size changes; the position stays.
  w.resize(nullptr, 50, 60);
  EXPECT_EQ(w.w, 50);
  EXPECT_EQ(w.h, 60);
  EXPECT_EQ(w.x, 3);
}

// ---------------------------------------------------------------------------
// Retire bins

std::vector<SDL_Texture*> gDestroyed;

// Records each texture it is handed and still destroys it, so the tests can tell which retired
// textures were freed without leaking any.
void recordingDestroyer(SDL_Texture* texture) {
  gDestroyed.push_back(texture);
  SDL_DestroyTexture(texture);
}

bool wasDestroyed(SDL_Texture* t) {
  return std::find(gDestroyed.begin(), gDestroyed.end(), t) != gDestroyed.end();
}

class RetireBinsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A software renderer on a memory surface needs no window, so the bins can be tested headless.
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    // Cleared before the destroyer is installed, so each test sees only its own destructions.
    gDestroyed.clear();
    previous = GuiSetTextureDestroyer(recordingDestroyer);
  }
  void TearDown() override {
    // The renderer's bins are drained through the recording destroyer while the renderer still
    // exists. Only then is the previous destroyer restored and the renderer freed.
    OnRendererDestroyed(renderer);
    GuiSetTextureDestroyer(previous);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    SDL_Quit();
  }
  SDL_Texture* texture() {
    // A fresh 4 x 4 target texture on each call.
    return SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, 4, 4);
  }

  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  GuiTextureDestroyer previous = nullptr;
};

// Three rotations after the retire: the texture survives the first two, and SDL_QueryTexture still
// accepts it, then it is destroyed exactly once at the third.
TEST_F(RetireBinsTest, RetiredTextureLivesTwoMoreFrames) {
  SDL_Texture* t = texture();
  GuiRetireTexture(renderer, t);  // during frame N
  GuiRotateRetireBins(renderer);  // end of frame N
  EXPECT_FALSE(wasDestroyed(t)) << "still in use during frame N + 1";
  int w = 0;
  EXPECT_EQ(SDL_QueryTexture(t, nullptr, nullptr, &w, nullptr), 0);
  GuiRotateRetireBins(renderer);  // end of frame N + 1
  EXPECT_FALSE(wasDestroyed(t)) << "still in use during frame N + 2";
  EXPECT_EQ(SDL_QueryTexture(t, nullptr, nullptr, &w, nullptr), 0);
  GuiRotateRetireBins(renderer);  // end of frame N + 2
  EXPECT_TRUE(wasDestroyed(t));
  EXPECT_EQ(gDestroyed.size(), 1u);
}

// first sees its third rotation when second has seen only two, so first goes and second stays. One
// more rotation frees second.
TEST_F(RetireBinsTest, EachFrameRetiresIntoItsOwnBin) {
  SDL_Texture* first = texture();
  GuiRetireTexture(renderer, first);
  GuiRotateRetireBins(renderer);
  SDL_Texture* second = texture();
  GuiRetireTexture(renderer, second);
  GuiRotateRetireBins(renderer);
  GuiRotateRetireBins(renderer);
  EXPECT_TRUE(wasDestroyed(first));
  EXPECT_FALSE(wasDestroyed(second));
  GuiRotateRetireBins(renderer);
  EXPECT_TRUE(wasDestroyed(second));
}

// Bins are kept per renderer in _retireMap. Destroying one renderer drains and erases only its
// entry, a repeated call finds none, and GuiDestroyAllRetiredTextures drains the rest and leaves
// the map empty.
TEST_F(RetireBinsTest, RendererDestructionEmptiesItsBinsAndOnlyThose) {
  SDL_Surface* otherSurface = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* other = SDL_CreateSoftwareRenderer(otherSurface);
  SDL_Texture* mine = texture();
  SDL_Texture* theirs = SDL_CreateTexture(other, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_STATIC, 2, 2);
  GuiRetireTexture(renderer, mine);
  GuiRetireTexture(other, theirs);
  ASSERT_EQ(_retireMap().count(renderer), 1u);
  OnRendererDestroyed(renderer);
  EXPECT_TRUE(wasDestroyed(mine));
  EXPECT_FALSE(wasDestroyed(theirs));
  EXPECT_EQ(_retireMap().count(renderer), 0u);
  OnRendererDestroyed(renderer);  // no entry: no effect
  GuiDestroyAllRetiredTextures();
  EXPECT_TRUE(wasDestroyed(theirs));
  EXPECT_TRUE(_retireMap().empty());
  SDL_DestroyRenderer(other);
  SDL_FreeSurface(otherSurface);
}

// A null texture is never handed to the destroyer, even after three rotations.
TEST_F(RetireBinsTest, NullTexturesAreIgnored) {
  GuiRetireTexture(renderer, nullptr);
  GuiRotateRetireBins(renderer);
  GuiRotateRetireBins(renderer);
  GuiRotateRetireBins(renderer);
  EXPECT_TRUE(gDestroyed.empty());
}

}  // namespace
