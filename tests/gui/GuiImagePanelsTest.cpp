// GuiImageButton (built-in picture, loading, fitting inside the frame),
// GuiImagePanel (loading, XPM pictures, fitting, clicks) and GuiCairoPanel
// (surface size, resize, upload pacing, what cairo draws reaching the
// window), plus a picture of every control for a person to look at.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "ControlWindow.h"
#include "GuiCairoPanel.h"
#include "GuiCheckBox.h"
#include "GuiEngine.h"
#include "GuiImageButton.h"
#include "GuiImagePanel.h"
#include "GuiLabel.h"

using namespace guitest;

namespace {

// Writes a w x h PNG: red, with a blue right half when `split`.
std::string writePicture(const std::string& name, int w, int h, bool split = false) {
  // ARGB8888 gives a known byte layout for both fills; the checks use EXPECT rather than ASSERT
  // because gtest's ASSERT macros can only be used in functions returning void, and this one
  // returns the path.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  EXPECT_NE(s, nullptr);
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 0, 0, 255));
  if (split) {
    // The right half starts at w / 2 and spans w - w / 2 columns, so odd widths are fully covered;
    // for example, w = 5 gives x = 2 and width 3, leaving columns 0 and 1 red.
    const SDL_Rect right{w / 2, 0, w - w / 2, h};
    SDL_FillRect(s, &right, SDL_MapRGBA(s->format, 0, 0, 255, 255));
  }
  // Files go under gtest's temporary directory, and writing the same name twice simply overwrites
  // it, which the clear test below relies on.
  const std::string path = ::testing::TempDir() + "/" + name;
  EXPECT_EQ(IMG_SavePNG(s, path.c_str()), 0) << IMG_GetError();
  SDL_FreeSurface(s);
  return path;
}

// kWindow is the colour the tests expect wherever no control draws; each Rgba gives three channels
// only.
const Rgba kRed{255, 0, 0}, kBlue{0, 0, 255}, kWindow{200, 200, 200};

// ---- image button ------------------------------------------------------------

class ImageButtonTest : public ControlWindowTest {};

TEST_F(ImageButtonTest, StartsWithTheBuiltInPicture) {
  // A 56 x 56 frame leaves 56 - 8 = 48 pixels inside, exactly the built-in picture's size, so no
  // scaling should occur.
  auto* b = add(new GuiImageButton(nullptr, 3, 20, 20, 56, 56, SDL_Color{}, renderer, 0));
  ASSERT_NE(b->image, nullptr);
  EXPECT_EQ(b->imageWidth, 48);
  EXPECT_EQ(b->imageHeight, 48);
  EXPECT_TRUE(b->imagePath.empty());
  EXPECT_TRUE(b->text.empty());
  EXPECT_EQ(b->font, nullptr);
  Uint32 format = 0;
  int access = 0, tw = 0, th = 0;
  // Only the return code is checked here; it proves the image is a valid texture, and the queried
  // values are not compared.
  ASSERT_EQ(SDL_QueryTexture(b->image, &format, &access, &tw, &th), 0);
  SDL_BlendMode blend;
  SDL_GetTextureBlendMode(b->image, &blend);
  EXPECT_EQ(blend, SDL_BLENDMODE_BLEND);

  // 56 - 8 = 48: drawn at its own size at (x + 4, y + 4); compare with the
  // embedded picture itself.
  SDL_Surface* picture = IMG_Load_RW(
      SDL_RWFromConstMem(default_button_png, int(default_button_png_size)), 1);
  // The trailing 1 passed to IMG_Load_RW makes it close the memory stream itself, so only the
  // decoded surface has to be freed.
  ASSERT_NE(picture, nullptr) << IMG_GetError();
  // After conversion each pixel is one Uint32 with alpha in the top byte and red, green, blue
  // below, which is how the loop unpacks it.
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(picture, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(picture);
  ASSERT_NE(argb, nullptr);
  EXPECT_EQ(argb->w, 48);
  EXPECT_EQ(argb->h, 48);
  PixelProbe p = frame();
  int compared = 0;
  // Every fifth pixel is sampled on both axes, positions 0 to 45, giving 10 x 10 = 100 samples.
  for (int py = 0; py < 48; py += 5) {
    for (int px = 0; px < 48; px += 5) {
      // pitch is in bytes and may include row padding, so dividing by 4 gives the row length in
      // Uint32 units rather than using the width.
      const Uint32 v = static_cast<const Uint32*>(argb->pixels)[py * (argb->pitch / 4) + px];
      const int a = int(v >> 24);
      if (a != 255) continue;  // blended over the window: compare opaque pixels only
      const Rgba want{int((v >> 16) & 0xff), int((v >> 8) & 0xff), int(v & 0xff)};
      // A tolerance of 4 per channel absorbs small rounding differences in the renderer's output.
      EXPECT_TRUE(near(p.at(b->x + 4 + px, b->y + 4 + py), want, 4))
          << "picture pixel " << px << "," << py << ": " << p.at(b->x + 4 + px, b->y + 4 + py)
          << " vs " << want;
      ++compared;
    }
  }
  // More than 20 of the 100 samples must be opaque, so a mostly transparent picture cannot make
  // the loop pass by skipping everything.
  EXPECT_GT(compared, 20);
  SDL_FreeSurface(argb);
}

TEST_F(ImageButtonTest, WithoutARendererThereIsNoPicture) {
  // The button is built on the stack with no renderer, so it never joins the window; the test only
  // checks that nothing is created or drawn.
  GuiImageButton b(nullptr, 3, 0, 0, 56, 56, SDL_Color{}, nullptr, 0);
  EXPECT_EQ(b.image, nullptr);
  EXPECT_EQ(b.imageWidth, 0);
  b.render(nullptr);  // draws nothing, fails nothing
}

TEST_F(ImageButtonTest, LoadsAFileAndFitsItInsideTheFrame) {
  // The source is 40 x 20 with red columns 0 to 19 and blue columns 20 to 39, and the frame is 88
  // x 88.
  const std::string path = writePicture("image-button.png", 40, 20, true);
  auto* b = add(new GuiImageButton(nullptr, 3, 20, 20, 88, 88, SDL_Color{}, renderer, 0));
  ASSERT_TRUE(b->loadPNG(renderer, path));
  EXPECT_EQ(b->imagePath, path);
  EXPECT_EQ(b->imageWidth, 40);
  EXPECT_EQ(b->imageHeight, 20);
  // s = min(80 / 40, 80 / 20) = 2: 80 x 40 at (x + 4, y + 4 + (88 - 40 - 8) / 2).
  const int left = b->x + 4, top = b->y + 4 + 20;
  PixelProbe p = frame();
  EXPECT_TRUE(near(p.at(left, top), kRed)) << p.at(left, top);
  // The last pixel of the 80 x 40 result, (79, 39), falls in the blue half.
  EXPECT_TRUE(near(p.at(left + 79, top + 39), kBlue)) << p.at(left + 79, top + 39);
  EXPECT_TRUE(near(p.at(left + 39, top + 20), kRed));
  // Source columns 19 (red) and 20 (blue) become 38 to 39 and 40 to 41 at scale 2, so the colour
  // change must fall exactly between 39 and 40.
  EXPECT_TRUE(near(p.at(left + 40, top + 20), kBlue)) << "scaled by exactly 2";
  // The rows just above and below the picture must show the window, proving it is letterboxed to
  // 80 x 40 rather than stretched to 80 x 80.
  EXPECT_TRUE(near(p.at(left + 10, top - 1), kWindow)) << p.at(left + 10, top - 1);
  EXPECT_TRUE(near(p.at(left + 10, top + 40), kWindow)) << p.at(left + 10, top + 40);

  // The press lands in the middle of the 88 x 88 frame.
  send(press(app->id, b->x + 40, b->y + 40));
  PixelProbe down = frame();
  // With a one-pixel shift, row top loses the picture and row top + 40, previously just below it,
  // becomes red.
  EXPECT_TRUE(near(down.at(left + 10, top), kWindow)) << "moved one pixel down while pressed";
  EXPECT_TRUE(near(down.at(left + 10, top + 40), kRed)) << down.at(left + 10, top + 40);
  send(release(app->id, b->x + 40, b->y + 40));
  // One press-and-release pair must yield exactly one ordinary button command.
  EXPECT_EQ(commands(GUI_CMD_BUTTON), 1) << "input is the button's";
}

TEST_F(ImageButtonTest, FailedLoadsLeaveNoImage) {
  const std::string text = ::testing::TempDir() + "/not-a-picture.png";
  // The temporary stream is closed at the end of the statement, so the file is complete before
  // loadPNG reads it.
  std::ofstream(text) << "plain text, no picture";
  // Three failures are tried: a missing file, a text file with a PNG name, and an empty path.
  for (const std::string& path : {std::string("/nonexistent/button.png"), text, std::string()}) {
    // A fresh button each round starts with the built-in picture, so each case shows that a failed
    // load also discards the previous image.
    auto* b = add(new GuiImageButton(nullptr, 3, 20, 20, 56, 56, SDL_Color{}, renderer, 0));
    ASSERT_NE(b->image, nullptr);
    EXPECT_FALSE(b->loadPNG(renderer, path)) << path;
    EXPECT_EQ(b->image, nullptr) << path;
    EXPECT_EQ(b->imageWidth, 0);
    EXPECT_EQ(b->imageHeight, 0);
    EXPECT_TRUE(b->imagePath.empty());
    // A frame after the failure must still render without an image to copy.
    frame();  // only the frame; nothing to copy
  }
}

TEST_F(ImageButtonTest, ClearImageAndValueText) {
  auto* b = add(new GuiImageButton(nullptr, 3, 20, 20, 56, 56, SDL_Color{}, renderer, GuiButton::kToggle));
  b->clearImage();
  EXPECT_EQ(b->image, nullptr);
  EXPECT_EQ(b->imageWidth, 0);
  std::string v;
  // A toggle button reports its pressed state as text, "0" while released; setting "1" presses it.
  ASSERT_TRUE(b->getValueText(v));
  EXPECT_EQ(v, "0");
  EXPECT_TRUE(b->setValueText("1"));
  EXPECT_TRUE(b->pressed);
  auto* push = add(new GuiImageButton(nullptr, 4, 90, 20, 56, 56, SDL_Color{}, renderer, 0));
  // A push button returns false for both reading and writing a value.
  EXPECT_FALSE(push->getValueText(v));
  EXPECT_FALSE(push->setValueText("1")) << "a push button has no value";
  EXPECT_STREQ(push->className(), "GuiImageButton");
  EXPECT_FALSE(push->wantsRenderCache());
}

TEST_F(ImageButtonTest, TinyButtonCopiesWithZeroSize) {
  // An 8 x 8 button leaves 8 - 8 = 0 pixels inside, so the fitted picture has zero size and the
  // probe at (x + 4, y + 4) expects the window colour.
  auto* b = add(new GuiImageButton(nullptr, 3, 20, 20, 8, 8, SDL_Color{}, renderer, 0));
  ASSERT_NE(b->image, nullptr);
  PixelProbe p = frame();
  EXPECT_TRUE(near(p.at(b->x + 4, b->y + 4), kWindow)) << p.at(b->x + 4, b->y + 4);
}

// ---- image panel -------------------------------------------------------------

class ImagePanelTest : public ControlWindowTest {
 protected:
  GuiImagePanel* panel(int x = 40, int y = 40, int w = 100, int h = 100) {
    // Id 12, 100 x 100 at (40, 40) by default; the green colour passed here is not expected to
    // become the background, as the first panel test checks.
    return add(new GuiImagePanel(nullptr, 12, x, y, w, h, SDL_Color{0, 255, 0, 255}));
  }
};

// Scale is min(100 / 200, 100 / 100) = 0.5, giving 100 x 50 and a vertical offset of (100 - 50) /
// 2 = 25.
TEST_F(ImagePanelTest, WidePictureIsFittedAndCentredVertically) {
  GuiImagePanel* p = panel();
  EXPECT_EQ(p->bgColor.a, 0) << "no background until a colour with alpha is set";
  const std::string path = writePicture("panel-wide.png", 200, 100);
  ASSERT_TRUE(p->loadPNG(renderer, path));
  EXPECT_EQ(p->imagePath, path);
  PixelProbe shot = frame();
  // 200 x 100 in 100 x 100: 100 x 50, 25 pixels below the top.
  EXPECT_TRUE(near(shot.at(p->x + 50, p->y + 24), kWindow)) << shot.at(p->x + 50, p->y + 24);
  EXPECT_TRUE(near(shot.at(p->x + 50, p->y + 25), kRed)) << shot.at(p->x + 50, p->y + 25);
  // The first and last columns are red because the fitted width uses the full 100 pixels.
  EXPECT_TRUE(near(shot.at(p->x, p->y + 74), kRed));
  EXPECT_TRUE(near(shot.at(p->x + 99, p->y + 74), kRed));
  EXPECT_TRUE(near(shot.at(p->x + 50, p->y + 75), kWindow)) << shot.at(p->x + 50, p->y + 75);
}

TEST_F(ImagePanelTest, BackgroundWithAlphaIsFilledBehindThePicture) {
  GuiImagePanel* p = panel();
  // Scale is min(100 / 20, 100 / 40) = 2.5, giving 50 x 100 and a horizontal offset of (100 - 50)
  // / 2 = 25.
  ASSERT_TRUE(p->loadPNG(renderer, writePicture("panel-tall.png", 20, 40)));
  // The opaque colour is set after the load, and the fill is expected to appear on both sides of
  // the picture.
  p->bgColor = SDL_Color{0, 255, 0, 255};
  PixelProbe shot = frame();
  // 20 x 40 in 100 x 100: 50 x 100 at x + 25.
  EXPECT_TRUE(near(shot.at(p->x + 24, p->y + 50), Rgba{0, 255, 0})) << shot.at(p->x + 24, p->y + 50);
  EXPECT_TRUE(near(shot.at(p->x + 25, p->y + 50), kRed));
  // The picture's last pixel is at column 25 + 49 = 74, row 99.
  EXPECT_TRUE(near(shot.at(p->x + 74, p->y + 99), kRed));
  EXPECT_TRUE(near(shot.at(p->x + 75, p->y + 50), Rgba{0, 255, 0}));
}

// Two colours, 4 x 2: a red left half and a transparent right half.
const char* const kTestXpm[] = {
    "4 2 2 1",
    "r c #FF0000",
    ". c None",
    "rr..",
    "rr..",
};

TEST_F(ImagePanelTest, BuiltInXpmPictures) {
  GuiImagePanel* p = panel(40, 40, 80, 40);
  // The scale is min(80 / 4, 40 / 2) = 20, so the picture fills the panel exactly: source columns
  // 0 to 1 become 0 to 39 (red) and 2 to 3 become 40 to 79 (transparent).
  ASSERT_TRUE(p->loadXPM(renderer, kTestXpm));
  EXPECT_EQ(p->imageWidth, 4);
  EXPECT_EQ(p->imageHeight, 2);
  EXPECT_TRUE(p->imagePath.empty());
  PixelProbe shot = frame();
  // Scaled by 20 to 80 x 40: red left, the window through the right half.
  EXPECT_TRUE(near(shot.at(p->x + 5, p->y + 20), kRed)) << shot.at(p->x + 5, p->y + 20);
  EXPECT_TRUE(near(shot.at(p->x + 60, p->y + 20), kWindow)) << shot.at(p->x + 60, p->y + 20);

  // A one-string array has no valid header, and a failed load must also drop the picture loaded
  // just before.
  const char* const broken[] = {"not an xpm"};
  EXPECT_FALSE(p->loadXPM(renderer, broken));
  EXPECT_EQ(p->image, nullptr);
  // A null array is also rejected rather than read.
  EXPECT_FALSE(p->loadXPM(renderer, nullptr));
}

TEST_F(ImagePanelTest, FailedLoadAndClearLeaveNoImage) {
  GuiImagePanel* p = panel();
  ASSERT_TRUE(p->loadPNG(renderer, writePicture("panel-clear.png", 10, 10)));
  // A failed load after a successful one is expected to clear the image, its size and its path.
  EXPECT_FALSE(p->loadPNG(renderer, "/nonexistent/picture.png"));
  EXPECT_EQ(p->image, nullptr);
  EXPECT_EQ(p->imageWidth, 0);
  EXPECT_TRUE(p->imagePath.empty());
  ASSERT_TRUE(p->loadPNG(renderer, writePicture("panel-clear.png", 10, 10)));
  p->clearImage();
  EXPECT_EQ(p->image, nullptr);
  EXPECT_EQ(p->imageHeight, 0);
  EXPECT_TRUE(p->imagePath.empty());
  PixelProbe shot = frame();
  // With no image and no background alpha, the centre shows the window colour.
  EXPECT_TRUE(near(shot.at(p->x + 50, p->y + 50), kWindow));
}

// The same click test runs once for each mouse button value listed below.
class ImagePanelClickTest : public ImagePanelTest, public ::testing::WithParamInterface<Uint8> {};

TEST_P(ImagePanelClickTest, EveryMouseButtonRaisesTheCommand) {
  GuiImagePanel* p = panel();
  send(press(app->id, p->x + 10, p->y + 10, GetParam()));
  ASSERT_EQ(commands(GUI_CMD_IMAGE_PANEL), 1);
  const GuiCommandPayload cmd = commandsOf(GUI_CMD_IMAGE_PANEL).front();
  EXPECT_EQ(cmd.source_id, 12);
  // param is 0 for every button, so the command does not say which button was pressed.
  EXPECT_EQ(cmd.param, 0);
  EXPECT_EQ(cmd.source, p);
  send(release(app->id, p->x + 10, p->y + 10, GetParam()));
  // Release, motion and wheel events after the press must add no further commands.
  send(motion(app->id, p->x + 20, p->y + 20));
  send(wheel(app->id, p->x + 20, p->y + 20, -1));
  EXPECT_EQ(commands(GUI_CMD_IMAGE_PANEL), 1) << "only presses count";
}

// The five values cover left, middle, right and both extra buttons.
INSTANTIATE_TEST_SUITE_P(Buttons, ImagePanelClickTest,
                         ::testing::Values(Uint8(SDL_BUTTON_LEFT), Uint8(SDL_BUTTON_MIDDLE),
                                           Uint8(SDL_BUTTON_RIGHT), Uint8(SDL_BUTTON_X1),
                                           Uint8(SDL_BUTTON_X2)));

// ---- cairo panel -------------------------------------------------------------

class CairoPanelTest : public ControlWindowTest {
 protected:
  GuiCairoPanel* panel(int x = 20, int y = 30, int w = 120, int h = 80) {
    // Id 21, 120 x 80 at (20, 30), with background (10, 60, 10) as the colour visible before any
    // painting.
    return add(new GuiCairoPanel(nullptr, 21, x, y, w, h, SDL_Color{10, 60, 10, 255}, renderer));
  }
  static void paint(GuiCairoPanel* p, double r, double g, double b) {
    // cairo_paint covers the whole surface, replacing anything drawn before.
    cairo_set_source_rgb(p->cr, r, g, b);
    cairo_paint(p->cr);
  }
};

TEST_F(CairoPanelTest, SurfaceHasThePanelsSize) {
  GuiCairoPanel* p = panel();
  ASSERT_NE(p->cr, nullptr);
  ASSERT_NE(p->texture, nullptr);
  EXPECT_EQ(cairo_image_surface_get_width(p->surface), 120);
  EXPECT_EQ(cairo_image_surface_get_height(p->surface), 80);
  EXPECT_EQ(cairo_image_surface_get_format(p->surface), CAIRO_FORMAT_ARGB32);
  // For ARGB32 at width 120 this stride is 4 x 120 = 480 bytes, already suitably aligned.
  EXPECT_EQ(p->stride, cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, 120));
  // cairo draws straight into the panel's own pixel buffer, which is the memory later copied into
  // the texture.
  EXPECT_EQ(cairo_image_surface_get_data(p->surface), p->pixels);
  Uint32 format = 0;
  int access = 0, tw = 0, th = 0;
  ASSERT_EQ(SDL_QueryTexture(p->texture, &format, &access, &tw, &th), 0);
  EXPECT_EQ(format, Uint32(SDL_PIXELFORMAT_ARGB8888));
  // Streaming access is what allows the texture's pixels to be replaced each frame.
  EXPECT_EQ(access, int(SDL_TEXTUREACCESS_STREAMING));
  EXPECT_EQ(tw, 120);
  EXPECT_EQ(th, 80);
  EXPECT_TRUE(p->stretchX && p->stretchY);
  // By default there is no frame interval and every frame uploads, with no change notice needed.
  EXPECT_EQ(p->frameInterval, 0u);
  EXPECT_FALSE(p->uploadOnlyWhenChanged);
  EXPECT_FALSE(p->wantsRenderCache());
  EXPECT_STREQ(p->className(), "GuiCairoPanel");
}

TEST_F(CairoPanelTest, WhatCairoDrawsReachesTheWindow) {
  GuiCairoPanel* p = panel();
  paint(p, 1, 1, 1);
  cairo_set_source_rgb(p->cr, 0, 0, 1);
  // The square covers panel pixels 0 to 9 on both axes.
  cairo_rectangle(p->cr, 0, 0, 10, 10);  // the panel's top-left corner is the origin
  cairo_fill(p->cr);
  cairo_set_source_rgb(p->cr, 1, 0, 0);
  cairo_set_line_width(p->cr, 4);
  // A 4-pixel line centred on y = 60 covers rows 58 to 62, which includes the probe at row 60.
  cairo_move_to(p->cr, 0, 60);
  cairo_line_to(p->cr, 120, 60);
  cairo_stroke(p->cr);
  // A stale value far from the current tick means the range check below passes only if drawing the
  // frame stored a fresh tick.
  p->lastUpload = 0xFFFFFFF0u;
  const Uint32 before = SDL_GetTicks();
  PixelProbe shot = frame();
  const Uint32 after = SDL_GetTicks();
  EXPECT_TRUE(near(shot.at(p->x, p->y), kBlue)) << shot.at(p->x, p->y);
  EXPECT_TRUE(near(shot.at(p->x + 9, p->y + 9), kBlue));
  // (10, 10) lies one pixel past the square, so it keeps the white paint.
  EXPECT_TRUE(near(shot.at(p->x + 10, p->y + 10), Rgba{255, 255, 255}));
  EXPECT_TRUE(near(shot.at(p->x + 60, p->y + 60), kRed)) << shot.at(p->x + 60, p->y + 60);
  EXPECT_TRUE(near(shot.at(p->x + 119, p->y + 79), Rgba{255, 255, 255}));
  // Column 120 is one past the right edge of the 120-wide panel.
  EXPECT_TRUE(near(shot.at(p->x + 120, p->y + 40), kWindow)) << "nothing outside the panel";
  EXPECT_TRUE(near(shot.at(p->x - 1, p->y + 40), kWindow));
  // Uploading during the frame clears the dirty flag.
  EXPECT_FALSE(p->contentDirty);
  EXPECT_GE(p->lastUpload, before) << "the upload time is the current tick";
  EXPECT_LE(p->lastUpload, after);
}

TEST_F(CairoPanelTest, UnpaintedSurfaceShowsTheBackground) {
  GuiCairoPanel* p = panel();
  PixelProbe shot = frame();
  // Where nothing has been painted, the panel's background colour is expected to show.
  EXPECT_TRUE(near(shot.at(p->x + 5, p->y + 5), Rgba{10, 60, 10})) << shot.at(p->x + 5, p->y + 5);
}

TEST_F(CairoPanelTest, ResizeMakesANewSurfaceOfTheNewSize) {
  GuiCairoPanel* p = panel();
  paint(p, 1, 0, 0);
  frame();
  // The flag is cleared by hand so the check below proves that resize itself sets it.
  p->contentDirty = false;
  p->resize(renderer, 60, 150);
  EXPECT_EQ(p->w, 60);
  EXPECT_EQ(p->h, 150);
  EXPECT_TRUE(p->contentDirty);
  EXPECT_EQ(cairo_image_surface_get_width(p->surface), 60);
  EXPECT_EQ(cairo_image_surface_get_height(p->surface), 150);
  EXPECT_EQ(p->stride, cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, 60));
  int tw = 0, th = 0;
  ASSERT_EQ(SDL_QueryTexture(p->texture, nullptr, nullptr, &tw, &th), 0);
  EXPECT_EQ(tw, 60);
  EXPECT_EQ(th, 150);
  // The context is rebuilt for the new surface and must be in a working state.
  EXPECT_EQ(cairo_status(p->cr), CAIRO_STATUS_SUCCESS);
  // The old picture is gone: until painted, the new surface shows the
  // background; then what is painted fills the whole new size.
  PixelProbe before = frame();
  EXPECT_TRUE(near(before.at(p->x + 30, p->y + 140), Rgba{10, 60, 10}))
      << before.at(p->x + 30, p->y + 140);
  // Column 70 was inside the old 120-pixel width but lies outside the new 60.
  EXPECT_TRUE(near(before.at(p->x + 70, p->y + 40), kWindow)) << "old width no longer drawn";
  paint(p, 0, 0, 1);
  PixelProbe after = frame();
  EXPECT_TRUE(near(after.at(p->x + 59, p->y + 149), kBlue)) << after.at(p->x + 59, p->y + 149);
}

TEST_F(CairoPanelTest, WindowResizeKeepsTheStretchingMargins) {
  // The window is 20 + 120 + 180 = 320 wide and 30 + 80 + 130 = 240 high; at 400 x 300 this gives
  // 400 - 20 - 180 = 200 and 300 - 30 - 130 = 140.
  GuiCairoPanel* both = panel(20, 30, 120, 80);         // margins 180 right, 130 bottom
  GuiCairoPanel* fixed = panel(200, 10, 50, 50);
  fixed->stretchX = fixed->stretchY = false;
  // This panel's right margin is 320 - 110 = 210, so its new width is 400 - 10 - 210 = 180, while
  // its height stays at 40.
  GuiCairoPanel* wide = panel(10, 150, 100, 40);
  wide->stretchY = false;
  root->resize(renderer, 400, 300);
  EXPECT_EQ(both->w, 200);
  EXPECT_EQ(both->h, 140);
  EXPECT_EQ(cairo_image_surface_get_width(both->surface), 200);
  EXPECT_EQ(cairo_image_surface_get_height(both->surface), 140);
  EXPECT_EQ(fixed->w, 50);
  EXPECT_EQ(fixed->h, 50);
  EXPECT_EQ(wide->w, 180);
  EXPECT_EQ(wide->h, 40);
}

TEST_F(CairoPanelTest, UploadOnlyWhenChangedKeepsTheOldPictureUntilTold) {
  GuiCairoPanel* p = panel();
  p->uploadOnlyWhenChanged = true;
  paint(p, 1, 0, 0);
  PixelProbe first = frame();
  // The first frame after creation uploads even though contentChanged was never called.
  EXPECT_TRUE(near(first.at(p->x + 5, p->y + 5), kRed)) << "a new surface is always uploaded";
  paint(p, 0, 0, 1);
  PixelProbe second = frame();
  EXPECT_TRUE(near(second.at(p->x + 5, p->y + 5), kRed)) << "drawn, but not announced";
  // contentChanged only marks the content dirty; the next frame uploads it and clears the flag.
  p->contentChanged();
  EXPECT_TRUE(p->contentDirty);
  PixelProbe third = frame();
  EXPECT_TRUE(near(third.at(p->x + 5, p->y + 5), kBlue)) << third.at(p->x + 5, p->y + 5);
  EXPECT_FALSE(p->contentDirty);
}

TEST_F(CairoPanelTest, FrameIntervalHoldsBackUploads) {
  GuiCairoPanel* p = panel();
  paint(p, 1, 0, 0);
  frame();
  // An interval of 100000 ms with an upload stamped now means no redraw is due.
  p->frameInterval = 100000;
  p->lastUpload = SDL_GetTicks();
  EXPECT_FALSE(p->needsRedraw());
  paint(p, 0, 0, 1);
  PixelProbe held = frame();
  EXPECT_TRUE(near(held.at(p->x + 5, p->y + 5), kRed)) << "too soon for another upload";
  // Unsigned subtraction makes the elapsed time come out as at least 100000 even when fewer ticks
  // have passed since start, because the value wraps around and back.
  p->lastUpload = SDL_GetTicks() - 100000;
  EXPECT_TRUE(p->needsRedraw());
  PixelProbe due = frame();
  EXPECT_TRUE(near(due.at(p->x + 5, p->y + 5), kBlue)) << due.at(p->x + 5, p->y + 5);
}

struct FpsCase {
  // fps is the requested rate, and interval is the expected frameInterval in milliseconds.
  int fps;
  Uint32 interval;
};

class CairoFpsTest : public ::testing::TestWithParam<FpsCase> {};

TEST_P(CairoFpsTest, SetTargetFps) {
  GuiCairoPanel p(nullptr, 1, 0, 0, 4, 4, SDL_Color{}, nullptr);
  // 777 is a marker, so the check below proves setTargetFPS overwrote it, including with 0.
  p.frameInterval = 777;
  p.setTargetFPS(GetParam().fps);
  EXPECT_EQ(p.frameInterval, GetParam().interval) << "fps " << GetParam().fps;
  if (GetParam().interval == 0) {
    EXPECT_TRUE(p.needsRedraw()) << "no limit";
  }
}

// The interval is 1000 / fps rounded down, so 60 gives 16 and 30 gives 33; zero and negative rates
// give 0, meaning no limit.
INSTANTIATE_TEST_SUITE_P(Rates, CairoFpsTest,
                         ::testing::Values(FpsCase{60, 16}, FpsCase{30, 33}, FpsCase{1, 1000},
                                           FpsCase{1000, 1}, FpsCase{0, 0}, FpsCase{-5, 0}),
                         [](const ::testing::TestParamInfo<FpsCase>& info) {
                           const int fps = info.param.fps;
                           // gtest parameter names allow only letters, digits and underscores, so
                           // -5 is spelled Minus5.
                           return fps < 0 ? "Minus" + std::to_string(-fps) : std::to_string(fps);
                         });

TEST_F(CairoPanelTest, DegenerateSizesKeepAUsableContext) {
  GuiCairoPanel* p = panel();
  // The sizes tried are zero, a negative width, a negative height, and finally 1 x 1.
  for (const auto& size : {std::pair<int, int>{0, 0}, {-5, 10}, {10, -5}, {1, 1}}) {
    p->resize(renderer, size.first, size.second);
    ASSERT_NE(p->cr, nullptr) << size.first << "x" << size.second;
    // Painting must work after each resize, however small the surface.
    paint(p, 1, 0, 0);  // must not write outside the buffer
    frame();
  }
  // The final 1 x 1 size must produce a texture again after the degenerate sizes.
  EXPECT_NE(p->texture, nullptr) << "1 x 1 has a texture again";
}

TEST_F(CairoPanelTest, IgnoresInputAndHasNoValue) {
  GuiCairoPanel* p = panel();
  click(p->x + 5, p->y + 5);
  send(wheel(app->id, p->x + 5, p->y + 5, 1));
  // A click and a wheel event over the panel produce no command events at all.
  EXPECT_TRUE(engine.events.empty());
  std::string v;
  EXPECT_FALSE(p->getValueText(v));
  EXPECT_FALSE(p->setValueText("1"));
  // The image panel is built on the stack only to check its value and class-name methods.
  GuiImagePanel image(nullptr, 1, 0, 0, 4, 4, SDL_Color{});
  EXPECT_FALSE(image.getValueText(v));
  EXPECT_FALSE(image.setValueText("x"));
  EXPECT_STREQ(image.className(), "GuiImagePanel");
}

// ---- all controls together --------------------------------------------------

TEST_F(ControlWindowTest, GalleryOfControls) {
  // The root background is set so that the saved picture has a consistent backdrop.
  root->bgColor = SDL_Color{212, 208, 200, 255};
  TTF_Font* font = GuiDefaultFont;
  add(new GuiButton(nullptr, 1, 10, 10, 90, 28, SDL_Color{}, "Open GPX", font, 0));
  auto* on = add(new GuiButton(nullptr, 2, 110, 10, 90, 28, SDL_Color{}, "Curtain", font,
                               GuiButton::kToggle));
  // The toggle and the check box below are pressed through their value text, so the picture shows
  // both states.
  on->setPressedValue("1");
  auto* flat = add(new GuiButton(nullptr, 3, 210, 10, 90, 28, SDL_Color{}, "Flat", font, 0));
  flat->setBackgroundColor(SDL_Color{120, 170, 230, 255});
  add(new GuiCheckBox(nullptr, 4, 10, 50, 120, 20, SDL_Color{}, "Height", font, 0));
  auto* checked = add(new GuiCheckBox(nullptr, 5, 140, 50, 120, 20, SDL_Color{}, "Speed", font, 0));
  checked->setPressedValue("1");
  add(new GuiLabel(nullptr, 6, 10, 80, 290, 22, SDL_Color{},
                   "/home/walker/tracks/2024/summer/alps/long-ride.gpx", font,
                   GuiLabel::kLeftAligned | GuiLabel::kPathEllipsis));
  add(new GuiImageButton(nullptr, 7, 10, 110, 56, 56, SDL_Color{}, renderer, 0));
  auto* picture = add(new GuiImagePanel(nullptr, 8, 80, 110, 90, 56, SDL_Color{}));
  ASSERT_TRUE(picture->loadXPM(renderer, kTestXpm));
  // The canvas is painted white, then a red curve is drawn from (10, 100) to (120, 20).
  auto* canvas = add(new GuiCairoPanel(nullptr, 9, 180, 110, 130, 120, SDL_Color{}, renderer));
  cairo_set_source_rgb(canvas->cr, 1, 1, 1);
  cairo_paint(canvas->cr);
  cairo_set_source_rgb(canvas->cr, 0.8, 0.1, 0.1);
  cairo_set_line_width(canvas->cr, 3);
  cairo_move_to(canvas->cr, 10, 100);
  cairo_curve_to(canvas->cr, 40, 10, 80, 110, 120, 20);
  cairo_stroke(canvas->cr);
  PixelProbe shot = frame();
  ASSERT_TRUE(shot.ok());
  // (290, 14) lies inside the flat button (210 to 299, 10 to 37), so it must show that button's
  // background.
  EXPECT_TRUE(near(shot.at(290, 14), Rgba{120, 170, 230})) << shot.at(290, 14);
  // (200, 115) is canvas pixel (20, 5), which is white paint away from the curve.
  EXPECT_TRUE(near(shot.at(200, 115), Rgba{255, 255, 255})) << shot.at(200, 115);
  // Set TRELVANO_SHOT_DIR to keep the picture.
  if (const char* dir = std::getenv("TRELVANO_SHOT_DIR")) {
    // The screenshot is written only when the environment variable names a directory; otherwise
    // nothing is saved.
    EXPECT_TRUE(shot.savePng(std::string(dir) + "/controls.png"));
  }
}

}  // namespace
