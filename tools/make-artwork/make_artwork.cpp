// Draws Trelvano's own artwork with cairo and writes it as PNG files:
// the logo, the image buttons of the main window, the flags that stand on
// the map at start, finish and the markers A and B, and the neutral picture
// an image button shows before its own image is loaded.
//
//   make-artwork [OUTPUT_DIR] [--sheet SHEET.png]
//
// OUTPUT_DIR defaults to "data/images". With --sheet the tool also writes a
// contact sheet of every image at four times its size, on the button grey,
// on white and on the map background, for judging the small icons.
//
// One visual style for everything: round caps and joins, a dark slate ink
// for outlines, the track blue and the marker red of the track view, and a
// soft white halo under symbols so that they read on the bevelled grey
// buttons as well as on the map.

#include <cairo.h>

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Rgb {
  double r, g, b;
};

// The palette.
constexpr Rgb kInk{0.17, 0.22, 0.28};         // outlines, poles, letters on light ground
constexpr Rgb kTrackBlue{0.08, 0.38, 0.70};   // the track line of the view
constexpr Rgb kDeepBlue{0.06, 0.27, 0.52};
constexpr Rgb kMarkRed{0.82, 0.12, 0.10};     // the marked section
constexpr Rgb kMarkViolet{0.45, 0.22, 0.66};  // marker B
constexpr Rgb kStartGreen{0.16, 0.60, 0.26};
constexpr Rgb kCursorAmber{1.0, 0.72, 0.05};  // the cursor ring of the view
constexpr Rgb kWood{0.50, 0.33, 0.18};
constexpr Rgb kAxisX{0.80, 0.18, 0.14};
constexpr Rgb kAxisY{0.16, 0.56, 0.22};
constexpr Rgb kAxisZ{0.10, 0.36, 0.72};

const char* const kFontFamily = "Bitstream Vera Sans";  // the program's own font

void setColor(cairo_t* cr, Rgb c, double alpha = 1.0) {
  cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

Rgb mix(Rgb a, Rgb b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb lighter(Rgb c, double t) { return mix(c, {1, 1, 1}, t); }
Rgb darker(Rgb c, double t) { return mix(c, {0, 0, 0}, t); }

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
  cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
  cairo_arc(cr, x + r, y + r, r, kPi, 1.5 * kPi);
  cairo_close_path(cr);
}

// Strokes the current path twice: a wide translucent white halo, then the
// line itself. The path is consumed.
void strokeWithHalo(cairo_t* cr, Rgb color, double width, double halo = 1.6) {
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.75);
  cairo_set_line_width(cr, width + 2 * halo);
  cairo_stroke_preserve(cr);
  setColor(cr, color);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
}

// Fills the current path with `fill` and outlines it with `line`, after a
// white halo around it. The path is consumed.
void fillOutlined(cairo_t* cr, Rgb fill, Rgb line, double width, double halo = 1.4) {
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  if (halo > 0) {
    cairo_set_source_rgba(cr, 1, 1, 1, 0.75);
    cairo_set_line_width(cr, width + 2 * halo);
    cairo_stroke_preserve(cr);
  }
  setColor(cr, fill);
  cairo_fill_preserve(cr);
  setColor(cr, line);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
}

// A bold text whose ink box is centred on (cx, cy).
void centredText(cairo_t* cr, const char* text, double cx, double cy, double size, Rgb color,
                 double alpha = 1.0) {
  cairo_save(cr);
  cairo_select_font_face(cr, kFontFamily, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t ext;
  cairo_text_extents(cr, text, &ext);
  cairo_move_to(cr, cx - ext.width / 2 - ext.x_bearing, cy - ext.height / 2 - ext.y_bearing);
  setColor(cr, color, alpha);
  cairo_show_text(cr, text);
  cairo_restore(cr);
}

// The same with a white halo, for letters that stand on a busy ground.
void centredTextWithHalo(cairo_t* cr, const char* text, double cx, double cy, double size,
                         Rgb color) {
  cairo_save(cr);
  cairo_select_font_face(cr, kFontFamily, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, size);
  cairo_text_extents_t ext;
  cairo_text_extents(cr, text, &ext);
  cairo_move_to(cr, cx - ext.width / 2 - ext.x_bearing, cy - ext.height / 2 - ext.y_bearing);
  cairo_text_path(cr, text);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
  cairo_set_line_width(cr, 2.6);
  cairo_stroke_preserve(cr);
  setColor(cr, color);
  cairo_fill(cr);
  cairo_restore(cr);
}

// --- Flags -------------------------------------------------------------------

// A flag cloth hanging from a pole at x = poleX, its top edge at y0, w wide
// (negative w: it waves to the left), h high. The cloth waves a little.
// `cell(col, row)` gives the colour of each of cols x rows cells.
struct Cloth {
  double poleX, y0, w, h;
  double wave;  // height of the wave in pixels
  int cols = 1, rows = 1;
};

void clothPoint(const Cloth& c, double u, double v, double* x, double* y) {
  *x = c.poleX + u * c.w;
  *y = c.y0 + v * c.h + c.wave * std::sin(u * 1.6 * kPi);
}

void clothOutline(cairo_t* cr, const Cloth& c) {
  constexpr int kSteps = 24;
  double x, y;
  cairo_new_path(cr);
  for (int i = 0; i <= kSteps; ++i) {
    clothPoint(c, double(i) / kSteps, 0, &x, &y);
    cairo_line_to(cr, x, y);
  }
  for (int i = kSteps; i >= 0; --i) {
    clothPoint(c, double(i) / kSteps, 1, &x, &y);
    cairo_line_to(cr, x, y);
  }
  cairo_close_path(cr);
}

void drawCloth(cairo_t* cr, const Cloth& c, const std::function<Rgb(int, int)>& cell,
               Rgb outline) {
  // Halo first, so that the cloth reads on any map.
  clothOutline(cr, c);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.8);
  cairo_set_line_width(cr, 3.0);
  cairo_stroke(cr);

  cairo_save(cr);
  clothOutline(cr, c);
  cairo_clip(cr);
  constexpr int kSub = 6;  // straight pieces per cell edge along the wave
  for (int row = 0; row < c.rows; ++row) {
    for (int col = 0; col < c.cols; ++col) {
      const double u0 = double(col) / c.cols, u1 = double(col + 1) / c.cols;
      const double v0 = double(row) / c.rows, v1 = double(row + 1) / c.rows;
      double x, y;
      cairo_new_path(cr);
      for (int i = 0; i <= kSub; ++i) {
        clothPoint(c, u0 + (u1 - u0) * i / kSub, v0, &x, &y);
        cairo_line_to(cr, x, y);
      }
      for (int i = kSub; i >= 0; --i) {
        clothPoint(c, u0 + (u1 - u0) * i / kSub, v1, &x, &y);
        cairo_line_to(cr, x, y);
      }
      cairo_close_path(cr);
      setColor(cr, cell(col, row));
      // A hair of stroke closes the seams between neighbouring cells.
      cairo_set_line_width(cr, 0.3);
      cairo_fill_preserve(cr);
      cairo_stroke(cr);
    }
  }
  // Light falls on the crest of the wave: a soft sheen across the cloth.
  cairo_pattern_t* sheen = cairo_pattern_create_linear(c.poleX, 0, c.poleX + c.w, 0);
  cairo_pattern_add_color_stop_rgba(sheen, 0.0, 0, 0, 0, 0.10);
  cairo_pattern_add_color_stop_rgba(sheen, 0.30, 1, 1, 1, 0.18);
  cairo_pattern_add_color_stop_rgba(sheen, 0.65, 0, 0, 0, 0.08);
  cairo_pattern_add_color_stop_rgba(sheen, 1.0, 1, 1, 1, 0.10);
  cairo_set_source(cr, sheen);
  cairo_paint(cr);
  cairo_pattern_destroy(sheen);
  cairo_restore(cr);

  clothOutline(cr, c);
  setColor(cr, outline);
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);
}

// A pole from its foot (x, bottom) up to `top`, with a knob and a small
// shadow at the foot. The foot is the point the flag stands on.
void drawPole(cairo_t* cr, double x, double top, double bottom) {
  // Shadow on the ground.
  cairo_save(cr);
  cairo_translate(cr, x, bottom - 1.2);
  cairo_scale(cr, 3.2, 1.0);
  cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
  cairo_restore(cr);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.28);
  cairo_fill(cr);

  cairo_move_to(cr, x, bottom - 1.2);
  cairo_line_to(cr, x, top + 1);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.8);
  cairo_set_line_width(cr, 3.6);
  cairo_stroke_preserve(cr);
  setColor(cr, kInk);
  cairo_set_line_width(cr, 1.8);
  cairo_stroke(cr);

  cairo_arc(cr, x, top + 1, 1.5, 0, 2 * kPi);
  setColor(cr, lighter(kInk, 0.25));
  cairo_fill(cr);
}

// A flag with a letter: the markers A and B. The pole's foot is the middle of
// the image's bottom edge, where the view puts the marked point.
void drawLetterFlag(cairo_t* cr, int w, int h, const char* letter, Rgb color) {
  const double poleX = w / 2.0;
  const double top = 1.5;
  Cloth cloth{poleX + 0.6, top + 0.5, 24, 14.5, 1.0};
  drawCloth(cr, cloth, [&](int, int) { return color; }, darker(color, 0.45));
  double lx, ly;
  clothPoint(cloth, 0.5, 0.5, &lx, &ly);
  centredText(cr, letter, lx, ly + 0.2, 11.5, {1, 1, 1});
  drawPole(cr, poleX, top, h);
}

void chequeredCloth(cairo_t* cr, const Cloth& cloth) {
  drawCloth(cr, cloth,
            [](int col, int row) {
              return (col + row) % 2 ? Rgb{0.10, 0.11, 0.13} : Rgb{0.98, 0.98, 0.98};
            },
            kInk);
}

// --- The images ----------------------------------------------------------------

using Painter = std::function<void(cairo_t*, int, int)>;

struct Image {
  std::string name;
  int width, height;
  Painter paint;
};

// The cursor: a ring in the cursor amber on a piece of track, and a bold
// arrow in the direction it moves.
void paintCursorStep(cairo_t* cr, int w, int h, bool forward) {
  cairo_save(cr);
  if (!forward) {
    cairo_translate(cr, w, 0);
    cairo_scale(cr, -1, 1);
  }
  const double cy = h / 2.0;
  // Where the cursor comes from: a short dotted piece of track.
  for (double x : {3.0, 6.5}) {
    cairo_arc(cr, x, cy, 1.5, 0, 2 * kPi);
    setColor(cr, lighter(kTrackBlue, 0.3));
    cairo_fill(cr);
  }
  // The cursor ring.
  cairo_arc(cr, 12.5, cy, 4.4, 0, 2 * kPi);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
  cairo_fill_preserve(cr);
  strokeWithHalo(cr, kCursorAmber, 2.6, 0.9);
  // The way it goes.
  cairo_move_to(cr, 19.5, cy - 7.5);
  cairo_line_to(cr, 29, cy);
  cairo_line_to(cr, 19.5, cy + 7.5);
  cairo_close_path(cr);
  fillOutlined(cr, kTrackBlue, kDeepBlue, 1.2);
  cairo_restore(cr);
}

void paintSignpost(cairo_t* cr, int w, int h) {
  const double px = w / 2.0 + 1;
  // Post and ground.
  cairo_move_to(cr, px, h - 3.0);
  cairo_line_to(cr, px, 4);
  strokeWithHalo(cr, kWood, 2.8, 1.0);
  cairo_save(cr);
  cairo_translate(cr, px, h - 3.2);
  cairo_scale(cr, 6, 1.4);
  cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
  cairo_restore(cr);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.25);
  cairo_fill(cr);
  // The board, pointing back to the start.
  const double y0 = 6, y1 = 14;
  cairo_move_to(cr, 4, (y0 + y1) / 2);
  cairo_line_to(cr, 9, y0);
  cairo_line_to(cr, 26, y0);
  cairo_line_to(cr, 26, y1);
  cairo_line_to(cr, 9, y1);
  cairo_close_path(cr);
  fillOutlined(cr, kStartGreen, darker(kStartGreen, 0.45), 1.1);
  // Its writing: two white strokes.
  cairo_move_to(cr, 11, 10);
  cairo_line_to(cr, 23, 10);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
  cairo_set_line_width(cr, 1.4);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_stroke(cr);
  // A second, smaller board the other way.
  const double z0 = 16.5, z1 = 21.5;
  cairo_move_to(cr, 27, (z0 + z1) / 2);
  cairo_line_to(cr, 24, z0);
  cairo_line_to(cr, px + 1, z0);
  cairo_line_to(cr, px + 1, z1);
  cairo_line_to(cr, 24, z1);
  cairo_close_path(cr);
  fillOutlined(cr, lighter(kWood, 0.35), darker(kWood, 0.3), 1.0);
}

void paintMiniFinish(cairo_t* cr, int w, int h) {
  const double poleX = 9;
  Cloth cloth{poleX + 0.6, 4.5, 17, 13, 1.2, 4, 3};
  chequeredCloth(cr, cloth);
  drawPole(cr, poleX, 3.5, h - 2.0);
  (void)w;
}

void paintZoom(cairo_t* cr, int, int, bool in) {
  const double cx = 13, cy = 12.5, r = 8;
  // Handle.
  cairo_move_to(cr, cx + r * 0.72, cy + r * 0.72);
  cairo_line_to(cr, 26.5, 26);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.75);
  cairo_set_line_width(cr, 6.6);
  cairo_stroke_preserve(cr);
  setColor(cr, kInk);
  cairo_set_line_width(cr, 4.2);
  cairo_stroke(cr);
  // Lens with a glassy tint.
  cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
  cairo_pattern_t* glass = cairo_pattern_create_radial(cx - 3, cy - 3, 1, cx, cy, r);
  cairo_pattern_add_color_stop_rgba(glass, 0, 1, 1, 1, 0.95);
  cairo_pattern_add_color_stop_rgba(glass, 1, 0.78, 0.87, 0.96, 0.95);
  cairo_set_source(cr, glass);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(glass);
  strokeWithHalo(cr, kInk, 2.2, 1.0);
  // Plus or minus.
  cairo_move_to(cr, cx - 4.2, cy);
  cairo_line_to(cr, cx + 4.2, cy);
  if (in) {
    cairo_move_to(cr, cx, cy - 4.2);
    cairo_line_to(cr, cx, cy + 4.2);
  }
  setColor(cr, kTrackBlue);
  cairo_set_line_width(cr, 2.2);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_stroke(cr);
}

// A rotation about one axis: a round arrow around the axis letter, turning
// counterclockwise or clockwise as seen on the screen.
void paintRotate(cairo_t* cr, int w, int h, const char* axis, Rgb color, bool clockwise) {
  const double cx = w / 2.0, cy = h / 2.0, r = 9.0;
  // The gap of the arc sits at the top; the arrow head ends there.
  const double gap = 0.75;
  constexpr double kHead = 0.62;  // the head's length, as an angle
  double end;
  cairo_new_path(cr);
  if (clockwise) {
    const double start = -kPi / 2 + gap / 2;
    end = start + 2 * kPi - gap - kHead;
    cairo_arc(cr, cx, cy, r, start, end);
  } else {
    const double start = -kPi / 2 - gap / 2;
    end = start - (2 * kPi - gap - kHead);
    cairo_arc_negative(cr, cx, cy, r, start, end);
  }
  strokeWithHalo(cr, color, 2.1, 1.1);

  // Head: a triangle whose base lies across the arc's end and whose tip runs
  // on along the circle.
  const double dir = clockwise ? 1 : -1;
  const double tipAngle = end + dir * kHead;
  const double tx = cx + r * std::cos(tipAngle), ty = cy + r * std::sin(tipAngle);
  const double bx = cx + r * std::cos(end), by = cy + r * std::sin(end);
  const double nx = std::cos(end), ny = std::sin(end);  // outward normal at the base
  const double half = 4.0;
  cairo_move_to(cr, tx, ty);
  cairo_line_to(cr, bx + nx * half, by + ny * half);
  cairo_line_to(cr, bx - nx * half, by - ny * half);
  cairo_close_path(cr);
  fillOutlined(cr, color, color, 0.8, 1.0);

  centredTextWithHalo(cr, axis, cx, cy + 0.3, 9.5, darker(color, 0.25));
}

void paintStartFlag(cairo_t* cr, int w, int h) {
  const double poleX = w / 2.0;
  Cloth cloth{poleX + 0.6, 3.5, 14, 11, 1.0};
  drawCloth(cr, cloth, [](int, int) { return kStartGreen; }, darker(kStartGreen, 0.45));
  // A white start triangle on the cloth.
  double x, y;
  clothPoint(cloth, 0.5, 0.5, &x, &y);
  cairo_move_to(cr, x - 2.4, y - 3.2);
  cairo_line_to(cr, x + 3.2, y);
  cairo_line_to(cr, x - 2.4, y + 3.2);
  cairo_close_path(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_fill(cr);
  drawPole(cr, poleX, 2.5, h);
}

// The finish flag waves to the left, so that on a round trip it does not
// cover the start flag standing on the same point.
void paintFinishFlag(cairo_t* cr, int w, int h) {
  const double poleX = w / 2.0;
  Cloth cloth{poleX - 0.6, 3.5, -14, 11, 1.0, 4, 3};
  chequeredCloth(cr, cloth);
  drawPole(cr, poleX, 2.5, h);
}

// The picture of an image button that has no image of its own yet: a
// neutral bevelled tile.
void paintDefaultButton(cairo_t* cr, int w, int h) {
  roundedRect(cr, 3, 3, w - 6, h - 6, 8);
  cairo_pattern_t* face = cairo_pattern_create_linear(0, 3, 0, h - 3);
  cairo_pattern_add_color_stop_rgb(face, 0, 0.96, 0.96, 0.97);
  cairo_pattern_add_color_stop_rgb(face, 1, 0.80, 0.82, 0.84);
  cairo_set_source(cr, face);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(face);
  cairo_set_source_rgb(cr, 0.52, 0.55, 0.58);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  // Inner highlight along the top.
  roundedRect(cr, 5, 5, w - 10, h - 10, 6.5);
  cairo_pattern_t* rim = cairo_pattern_create_linear(0, 5, 0, h - 5);
  cairo_pattern_add_color_stop_rgba(rim, 0, 1, 1, 1, 0.9);
  cairo_pattern_add_color_stop_rgba(rim, 0.5, 1, 1, 1, 0.0);
  cairo_set_source(cr, rim);
  cairo_set_line_width(cr, 1.2);
  cairo_stroke(cr);
  // A recessed dot in the middle.
  const double cx = w / 2.0, cy = h / 2.0;
  cairo_arc(cr, cx, cy, 7, 0, 2 * kPi);
  cairo_pattern_t* dot = cairo_pattern_create_linear(0, cy - 7, 0, cy + 7);
  cairo_pattern_add_color_stop_rgb(dot, 0, 0.70, 0.72, 0.75);
  cairo_pattern_add_color_stop_rgb(dot, 1, 0.90, 0.91, 0.92);
  cairo_set_source(cr, dot);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(dot);
  cairo_set_source_rgb(cr, 0.58, 0.61, 0.64);
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);
}

// The badge of the logo and the icon: hills and a track winding over them,
// 40 units square at (3.5, 3.5).
void paintBadge(cairo_t* cr) {
  const double bx = 3.5, by = 3.5, bs = 40;
  // Badge: sky gradient.
  roundedRect(cr, bx, by, bs, bs, 9);
  cairo_pattern_t* sky = cairo_pattern_create_linear(0, by, 0, by + bs);
  cairo_pattern_add_color_stop_rgb(sky, 0, 0.36, 0.62, 0.88);
  cairo_pattern_add_color_stop_rgb(sky, 1, 0.70, 0.85, 0.97);
  cairo_set_source(cr, sky);
  cairo_fill(cr);
  cairo_pattern_destroy(sky);

  cairo_save(cr);
  roundedRect(cr, bx, by, bs, bs, 9);
  cairo_clip(cr);
  // Far mountain with snow.
  cairo_move_to(cr, bx - 2, by + 31);
  cairo_line_to(cr, bx + 17, by + 10);
  cairo_line_to(cr, bx + 24, by + 17);
  cairo_line_to(cr, bx + 29, by + 13);
  cairo_line_to(cr, bx + bs + 2, by + 28);
  cairo_line_to(cr, bx + bs + 2, by + bs + 2);
  cairo_line_to(cr, bx - 2, by + bs + 2);
  cairo_close_path(cr);
  cairo_set_source_rgb(cr, 0.30, 0.42, 0.56);
  cairo_fill(cr);
  cairo_move_to(cr, bx + 12.2, by + 15.3);
  cairo_line_to(cr, bx + 17, by + 10);
  cairo_line_to(cr, bx + 21.5, by + 14.5);
  cairo_line_to(cr, bx + 19, by + 16);
  cairo_line_to(cr, bx + 16.5, by + 14.2);
  cairo_line_to(cr, bx + 14.5, by + 16.2);
  cairo_close_path(cr);
  cairo_set_source_rgb(cr, 0.97, 0.98, 1.0);
  cairo_fill(cr);
  // Near green hill.
  cairo_move_to(cr, bx - 2, by + 33);
  cairo_curve_to(cr, bx + 10, by + 24, bx + 20, by + 26, bx + 28, by + 30);
  cairo_curve_to(cr, bx + 34, by + 33, bx + 38, by + 31, bx + bs + 2, by + 29);
  cairo_line_to(cr, bx + bs + 2, by + bs + 2);
  cairo_line_to(cr, bx - 2, by + bs + 2);
  cairo_close_path(cr);
  cairo_set_source_rgb(cr, 0.28, 0.62, 0.32);
  cairo_fill(cr);
  // The track: a winding line up the hill, with its start point.
  cairo_move_to(cr, bx + 7, by + 37);
  cairo_curve_to(cr, bx + 16, by + 36, bx + 26, by + 35, bx + 22, by + 31);
  cairo_curve_to(cr, bx + 18, by + 27.5, bx + 24, by + 25, bx + 33, by + 25.5);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
  cairo_set_line_width(cr, 4.2);
  cairo_stroke_preserve(cr);
  setColor(cr, kMarkRed);
  cairo_set_line_width(cr, 2.2);
  cairo_stroke(cr);
  cairo_arc(cr, bx + 33, by + 25.5, 2.6, 0, 2 * kPi);
  setColor(cr, kCursorAmber);
  cairo_fill_preserve(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_set_line_width(cr, 1.2);
  cairo_stroke(cr);
  cairo_restore(cr);

  roundedRect(cr, bx, by, bs, bs, 9);
  cairo_set_source_rgba(cr, 0.05, 0.18, 0.34, 0.55);
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);
}

// The logo: the badge and the program's name.
void paintLogo(cairo_t* cr, int w, int h) {
  paintBadge(cr);
  const double tx = 3.5 + 40 + 9;
  cairo_select_font_face(cr, kFontFamily, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, 25);
  cairo_move_to(cr, tx, 28.5);
  setColor(cr, kInk);
  cairo_show_text(cr, "Trelvano");
  cairo_select_font_face(cr, kFontFamily, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 10);
  cairo_move_to(cr, tx + 1, 41.5);
  setColor(cr, kTrackBlue);
  cairo_show_text(cr, "GPS track viewer");
  (void)w;
  (void)h;
}

// The desktop icon: the badge alone, filling the square.
void paintIcon(cairo_t* cr, int w, int h) {
  cairo_scale(cr, w / 47.0, h / 47.0);
  paintBadge(cr);
}

std::vector<Image> allImages() {
  std::vector<Image> images = {
      {"logo.png", 190, 47, paintLogo},
      {"cursor_prev.png", 32, 30, [](cairo_t* cr, int w, int h) { paintCursorStep(cr, w, h, false); }},
      {"cursor_next.png", 32, 30, [](cairo_t* cr, int w, int h) { paintCursorStep(cr, w, h, true); }},
      {"signpost.png", 32, 30, paintSignpost},
      {"mini_finish.png", 32, 30, paintMiniFinish},
      {"zoom_in.png", 32, 30, [](cairo_t* cr, int w, int h) { paintZoom(cr, w, h, true); }},
      {"zoom_out.png", 32, 30, [](cairo_t* cr, int w, int h) { paintZoom(cr, w, h, false); }},
      {"angle_x_left.png", 32, 24, [](cairo_t* cr, int w, int h) { paintRotate(cr, w, h, "X", kAxisX, false); }},
      {"angle_x_right.png", 32, 24, [](cairo_t* cr, int w, int h) { paintRotate(cr, w, h, "X", kAxisX, true); }},
      {"angle_y_left.png", 32, 24, [](cairo_t* cr, int w, int h) { paintRotate(cr, w, h, "Y", kAxisY, false); }},
      {"angle_y_right.png", 32, 24, [](cairo_t* cr, int w, int h) { paintRotate(cr, w, h, "Y", kAxisY, true); }},
      {"angle_z_left.png", 32, 24, [](cairo_t* cr, int w, int h) { paintRotate(cr, w, h, "Z", kAxisZ, false); }},
      {"angle_z_right.png", 32, 24, [](cairo_t* cr, int w, int h) { paintRotate(cr, w, h, "Z", kAxisZ, true); }},
      {"flag_mark_a.png", 68, 24, [](cairo_t* cr, int w, int h) { drawLetterFlag(cr, w, h, "A", kMarkRed); }},
      {"flag_mark_b.png", 68, 24, [](cairo_t* cr, int w, int h) { drawLetterFlag(cr, w, h, "B", kMarkViolet); }},
      {"flag_start.png", 32, 32, paintStartFlag},
      {"flag_finish.png", 32, 32, paintFinishFlag},
      {"default_button.png", 48, 48, paintDefaultButton},
      {"trelvano.png", 128, 128, paintIcon},
  };
  return images;
}

cairo_surface_t* render(const Image& image) {
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width, image.height);
  cairo_t* cr = cairo_create(surface);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
  image.paint(cr, image.width, image.height);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  return surface;
}

// Every image four times enlarged, without smoothing, on three grounds:
// the button grey, white and the map canvas; the logo on top at twice and
// at its own size.
bool writeContactSheet(const std::vector<Image>& images, const std::string& path) {
  constexpr int kScale = 4, kPad = 12, kMaxWidth = 1200;
  const double grounds[3][3] = {{0.94, 0.94, 0.94}, {1, 1, 1}, {0.96, 0.97, 0.98}};
  struct Place {
    const Image* image;
    int x, y;
  };
  // Flow the icons into rows once; every ground repeats the same layout.
  std::vector<Place> places;
  int x = kPad, y = 0, rowHeight = 0, blockWidth = 0;
  const Image* logo = nullptr;
  for (const Image& image : images) {
    if (image.name == "logo.png") {
      logo = &image;
      continue;
    }
    const int w = image.width * kScale, h = image.height * kScale;
    if (x + w + kPad > kMaxWidth) {
      x = kPad;
      y += rowHeight + kPad;
      rowHeight = 0;
    }
    places.push_back({&image, x, y});
    x += w + kPad;
    blockWidth = std::max(blockWidth, x);
    rowHeight = std::max(rowHeight, h);
  }
  const int blockHeight = y + rowHeight + kPad;
  const int logoHeight = logo ? logo->height * 2 + 2 * kPad : 0;
  const int sheetWidth = blockWidth;
  const int sheetHeight = logoHeight + 3 * blockHeight + kPad;
  cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_RGB24, sheetWidth, sheetHeight);
  cairo_t* cr = cairo_create(sheet);
  cairo_set_source_rgb(cr, 0.55, 0.57, 0.60);
  cairo_paint(cr);
  if (logo) {
    cairo_surface_t* s = render(*logo);
    for (int scale = 2; scale >= 1; --scale) {
      const int lx = scale == 2 ? kPad : 3 * kPad + logo->width * 2;
      cairo_rectangle(cr, lx, kPad, logo->width * scale, logo->height * scale);
      cairo_set_source_rgb(cr, 245 / 255.0, 245 / 255.0, 245 / 255.0);
      cairo_fill(cr);
      cairo_save(cr);
      cairo_translate(cr, lx, kPad);
      cairo_scale(cr, scale, scale);
      cairo_set_source_surface(cr, s, 0, 0);
      cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
      cairo_paint(cr);
      cairo_restore(cr);
    }
    cairo_surface_destroy(s);
  }
  for (int g = 0; g < 3; ++g) {
    const int top = logoHeight + g * blockHeight + kPad;
    cairo_rectangle(cr, 0, top - kPad / 2.0, sheetWidth, blockHeight);
    cairo_set_source_rgb(cr, grounds[g][0], grounds[g][1], grounds[g][2]);
    cairo_fill(cr);
    for (const Place& place : places) {
      const Image& image = *place.image;
      cairo_surface_t* s = render(image);
      cairo_save(cr);
      cairo_translate(cr, place.x, top + place.y);
      cairo_scale(cr, kScale, kScale);
      cairo_set_source_surface(cr, s, 0, 0);
      cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
      cairo_paint(cr);
      cairo_restore(cr);
      cairo_rectangle(cr, place.x - 0.5, top + place.y - 0.5, image.width * kScale + 1,
                      image.height * kScale + 1);
      cairo_set_source_rgba(cr, 0, 0, 0, 0.15);
      cairo_set_line_width(cr, 1);
      cairo_stroke(cr);
      cairo_surface_destroy(s);
    }
  }
  cairo_destroy(cr);
  const bool ok = cairo_surface_write_to_png(sheet, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(sheet);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  std::string outputDir = "data/images";
  std::string sheetPath;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--sheet" && i + 1 < argc) {
      sheetPath = argv[++i];
    } else if (arg == "-h" || arg == "--help") {
      std::printf("usage: %s [OUTPUT_DIR] [--sheet SHEET.png]\n", argv[0]);
      return 0;
    } else if (!arg.empty() && arg[0] == '-') {
      std::fprintf(stderr, "make-artwork: unknown option %s\n", arg.c_str());
      return 2;
    } else {
      outputDir = arg;
    }
  }

  const std::vector<Image> images = allImages();
  int failures = 0;
  for (const Image& image : images) {
    cairo_surface_t* surface = render(image);
    const std::string path = outputDir + "/" + image.name;
    const cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
      std::fprintf(stderr, "make-artwork: cannot write %s: %s\n", path.c_str(),
                   cairo_status_to_string(status));
      ++failures;
    } else {
      std::printf("%s (%d x %d)\n", path.c_str(), image.width, image.height);
    }
  }
  if (!sheetPath.empty()) {
    if (writeContactSheet(images, sheetPath)) {
      std::printf("%s (contact sheet)\n", sheetPath.c_str());
    } else {
      std::fprintf(stderr, "make-artwork: cannot write %s\n", sheetPath.c_str());
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}
