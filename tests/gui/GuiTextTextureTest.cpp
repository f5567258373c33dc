// GuiTextTexture: a text is drawn into a texture only when text, font,
// colour or renderer change; replaced and released textures go through the
// retire bins; a renderer about to go takes its textures back first.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "GuiEngine.h"
#include "GuiRetire.h"
#include "GuiTextTexture.h"
#include "HeadlessEngine.h"
#include "PixelProbe.h"

using namespace guitest;

namespace {

// Every texture handed to the toolkit's destroyer is recorded here in order, so a test can tell a
// texture that was really destroyed from one still waiting in a retire bin.
std::vector<SDL_Texture*> gGone;
// Installed in SetUp. It records the pointer before destroying the texture, because afterwards the
// pointer is only good as an identity to compare against.
void recordingDestroyer(SDL_Texture* texture) {
  gGone.push_back(texture);
  SDL_DestroyTexture(texture);
}
// Compares pointer values only and never dereferences them, so it also answers for textures that
// are already destroyed.
bool gone(SDL_Texture* t) { return std::find(gGone.begin(), gGone.end(), t) != gGone.end(); }

// Software renderers of their own, so that a test decides when they go.
class TextTextureTest : public ::testing::Test {
 protected:
  // Each test gets two 120x40 ARGB surfaces with a software renderer on each, so one renderer can
  // be dropped while the other keeps its textures.
  void SetUp() override {
    for (int i = 0; i < 2; ++i) {
      surfaces[i] = SDL_CreateRGBSurfaceWithFormat(0, 120, 40, 32, SDL_PIXELFORMAT_ARGB8888);
      renderers[i] = SDL_CreateSoftwareRenderer(surfaces[i]);
      ASSERT_NE(renderers[i], nullptr) << SDL_GetError();
    }
    // Every update call in these tests draws with GuiDefaultFont, so a missing font stops the test
    // here rather than failing later in update.
    ASSERT_NE(GuiDefaultFont, nullptr);
    // gGone is global and outlives each test, so records from an earlier test are cleared before
    // recording starts.
    gGone.clear();
    // The destroyer that was set before is kept so TearDown can put it back, and the recording one
    // then ends with this fixture.
    previous = GuiSetTextureDestroyer(recordingDestroyer);
  }
  void TearDown() override {
    // Renderers are dropped while the recording destroyer is still installed, and only then is the
    // previous one restored.
    for (int i = 0; i < 2; ++i) dropRenderer(i);
    GuiSetTextureDestroyer(previous);
    if (bigFont) TTF_CloseFont(bigFont);
  }
  // OnRendererDestroyed runs before SDL_DestroyRenderer so the toolkit can give back its textures
  // while the renderer is still valid. The null check lets a test drop a renderer early and
  // TearDown skip it.
  void dropRenderer(int i) {
    if (!renderers[i]) return;
    OnRendererDestroyed(renderers[i]);
    SDL_DestroyRenderer(renderers[i]);
    SDL_FreeSurface(surfaces[i]);
    renderers[i] = nullptr;
  }

  HeadlessEngine engine;  // SDL, SDL2_ttf and the default font
  SDL_Surface* surfaces[2] = {nullptr, nullptr};
  SDL_Renderer* renderers[2] = {nullptr, nullptr};
  TTF_Font* bigFont = nullptr;
  // Null until SetUp stores what GuiSetTextureDestroyer returned, and TearDown passes it back.
  GuiTextureDestroyer previous = nullptr;
};

const SDL_Color kBlack{0, 0, 0, 255};
const SDL_Color kRed{200, 0, 0, 255};

// Each step changes one input from the step before, or none. Draw counts go 1,1,2,3,4,5,5, so
// exactly five textures are made: four on renderer 0 and the last on renderer 1.
TEST_F(TextTextureTest, DrawsAgainOnlyWhenSomethingChanged) {
  bigFont = GuiOpenFontAtSize(24);
  ASSERT_NE(bigFont, nullptr);
  GuiTextTexture text;
  struct Step {
    const char* what;
    SDL_Renderer* renderer;
    TTF_Font* font;
    const char* text;
    SDL_Color color;
    // The expected total of drawCount after this step. It grows by one only on steps that change
    // something.
    int draws;  // drawn so far
  };
  const Step steps[] = {
      {"first use", renderers[0], GuiDefaultFont, "Höhe", kBlack, 1},
      {"the same again", renderers[0], GuiDefaultFont, "Höhe", kBlack, 1},
      {"another text", renderers[0], GuiDefaultFont, "Weg", kBlack, 2},
      {"another colour", renderers[0], GuiDefaultFont, "Weg", kRed, 3},
      {"another font", renderers[0], bigFont, "Weg", kRed, 4},
      {"another renderer", renderers[1], bigFont, "Weg", kRed, 5},
      {"unchanged once more", renderers[1], bigFont, "Weg", kRed, 5},
  };
  // A texture is appended only when the pointer differs from the last one, so an unchanged step
  // adds nothing and made ends with five entries.
  std::vector<SDL_Texture*> made;
  for (const Step& step : steps) {
    ASSERT_TRUE(text.update(step.renderer, step.font, step.text, step.color)) << step.what;
    EXPECT_EQ(text.drawCount(), step.draws) << step.what;
    int tw = 0, th = 0;
    // SDL_ttf measures the same font and text, so the helper's size must match its measurement
    // exactly.
    ASSERT_EQ(TTF_SizeUTF8(step.font, step.text, &tw, &th), 0);
    EXPECT_EQ(text.width(), tw) << step.what;
    EXPECT_EQ(text.height(), th) << step.what;
    if (made.empty() || made.back() != text.texture()) made.push_back(text.texture());
  }
  ASSERT_EQ(made.size(), 5u);
  // Every replaced texture went through the bins of its own renderer.
  for (size_t i = 0; i + 1 < made.size(); ++i) EXPECT_FALSE(gone(made[i])) << "still in its bin";
  // made[0] to made[3] were all drawn on renderer 0, so notifying it destroys every retired one.
  // made[4] belongs to renderer 1 and is still held.
  OnRendererDestroyed(renderers[0]);
  for (size_t i = 0; i + 1 < made.size(); ++i) EXPECT_TRUE(gone(made[i]));
  EXPECT_FALSE(gone(made.back())) << "the one in use stays";
}

// A failed update gives up the held texture through the retire bin and does not destroy it on the
// spot.
TEST_F(TextTextureTest, NothingToDrawHoldsNoTexture) {
  GuiTextTexture text;
  ASSERT_TRUE(text.update(renderers[0], GuiDefaultFont, "Weg", kBlack));
  SDL_Texture* held = text.texture();
  // An empty text counts as nothing to draw: update returns false and the helper drops its
  // texture.
  EXPECT_FALSE(text.update(renderers[0], GuiDefaultFont, "", kBlack));
  EXPECT_EQ(text.texture(), nullptr) << "an empty text";
  // A null font and a null renderer also fail. The texture stays null and the width reads 0.
  EXPECT_FALSE(text.update(renderers[0], nullptr, "Weg", kBlack));
  EXPECT_FALSE(text.update(nullptr, GuiDefaultFont, "Weg", kBlack));
  EXPECT_EQ(text.texture(), nullptr);
  EXPECT_EQ(text.width(), 0);
  text.draw(renderers[0], 0, 0);  // draws nothing, touches nothing
  // The texture dropped at the empty text waited in renderer 0's bin until this call.
  OnRendererDestroyed(renderers[0]);
  EXPECT_TRUE(gone(held)) << "the dropped texture was retired";
}

TEST_F(TextTextureTest, ARendererThatGoesTakesItsTexturesBack) {
  // A baseline instead of zero, so the check does not depend on how many other helpers exist.
  const size_t before = GuiTextTexture::liveCount();
  GuiTextTexture first, second, elsewhere;
  ASSERT_TRUE(first.update(renderers[0], GuiDefaultFont, "eins", kBlack));
  ASSERT_TRUE(second.update(renderers[0], GuiDefaultFont, "zwei", kBlack));
  ASSERT_TRUE(elsewhere.update(renderers[1], GuiDefaultFont, "drei", kBlack));
  EXPECT_EQ(GuiTextTexture::liveCount(), before + 3);
  SDL_Texture* a = first.texture();
  SDL_Texture* b = second.texture();
  // A moved helper is the one the renderer finds.
  GuiTextTexture moved(std::move(second));
  EXPECT_EQ(second.texture(), nullptr);
  EXPECT_EQ(moved.texture(), b);
  // Both a and b are destroyed, and both helpers that held them are cleared. One of them was moved
  // from second, so the renderer reaches it at its new address.
  dropRenderer(0);
  EXPECT_TRUE(gone(a));
  EXPECT_TRUE(gone(b));
  EXPECT_EQ(first.texture(), nullptr);
  EXPECT_EQ(moved.texture(), nullptr);
  EXPECT_NE(elsewhere.texture(), nullptr) << "another renderer's text stays";
  // Four helpers still exist here, yet the count rose by only one, so it follows the helpers
  // holding a texture, not the objects.
  EXPECT_EQ(GuiTextTexture::liveCount(), before + 1);
  // The helpers outlive their renderer without touching it again.
}

TEST_F(TextTextureTest, DrawsTheTextAtItsPlace) {
  GuiTextTexture text;
  SDL_SetRenderDrawColor(renderers[0], 255, 255, 255, 255);
  SDL_RenderClear(renderers[0]);
  ASSERT_TRUE(text.update(renderers[0], GuiDefaultFont, "MMMM", kRed));
  text.draw(renderers[0], 10, 5);
  // The left half of the texture, with integer division. A width of 41 would give part.w 20.
  const SDL_Rect part{0, 0, text.width() / 2, text.height()};
  text.drawPart(renderers[0], part, 70, 5);
  SDL_RenderPresent(renderers[0]);
  PixelProbe p(renderers[0]);
  ASSERT_TRUE(p.ok());
  int inked = 0, outside = 0, cut = 0;
  for (int y = 0; y < p.height(); ++y) {
    for (int x = 0; x < p.width(); ++x) {
      // The background is white (g 255) and kRed has g 0, so pixels at least about half covered by
      // a glyph count as ink.
      const bool ink = p.at(x, y).g < 128;
      const bool first = x >= 10 && x < 10 + text.width() && y >= 5 && y < 5 + text.height();
      const bool second = x >= 70 && x < 70 + part.w && y >= 5 && y < 5 + text.height();
      if (ink && first) ++inked;
      if (ink && !first && !second) ++outside;
      // Any ink to the right of the partial copy's width means drawPart drew more than its
      // rectangle.
      if (ink && x >= 70 + part.w) ++cut;
    }
  }
  EXPECT_GT(inked, 20) << "the text is drawn";
  EXPECT_EQ(outside, 0) << "and nothing beside it";
  EXPECT_EQ(cut, 0) << "the part stops at its width";
}

}  // namespace
