// BGI graphics on the adapter's frame buffer.
#include "platform/bgi.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/font8x8.h"
#include "platform/internal.h"

namespace bgi {
namespace {

using platform::internal::Adapter;
using platform::internal::video;
using platform::internal::video_touch;

// The viewport, colours and pending error that the calls below share; initgraph, closegraph and
// bgi_reset replace it whole. The viewport's corner is added to coordinates even when clip is off.
struct State {
    // A failing call overwrites this and a later success leaves it, so an error stays until
    // graphresult reads it or the state is replaced.
    int result = grOk;
    int left = 0, top = 0, right = 639, bottom = 479;  // viewport, absolute
    bool clip = true;
    int color = 15;
    int fill_pattern = SOLID_FILL;
    int fill_color = 15;
};
State g;

// The programs' int is 16-bit: coordinates wrap as theirs did.
int w16(int v) { return static_cast<i16>(v); }

struct Rect {
    int x0, y0, x1, y1;  // inclusive, absolute
};

// Where drawing may land: the viewport when clipping is on, else the screen.
Rect clip_rect() {
    const auto& v = video();
    Rect r{0, 0, v.width - 1, v.height - 1};
    if (g.clip) {
        r.x0 = std::max(r.x0, g.left);
        r.y0 = std::max(r.y0, g.top);
        r.x1 = std::min(r.x1, g.right);
        r.y1 = std::min(r.y1, g.bottom);
    }
    return r;
}

// The bounds test is what keeps the index inside the frame buffer, so r has to come from
// clip_rect, which never reaches past the screen.
inline void plot(const Rect& r, int x, int y, int color) {
    if (x < r.x0 || x > r.x1 || y < r.y0 || y > r.y1) return;
    auto& v = video();
    v.fb[y * v.width + x] = u8(color);
}

// With drawing off the calls keep their state but write no pixels.
bool drawing() { return video().draw; }

// Takes absolute, inclusive corners. An empty intersection must return before the memset, where a
// negative width would turn into a huge size.
void fill_rect(Rect r, int color) {
    if (!drawing()) return;
    Rect c = clip_rect();
    r.x0 = std::max(r.x0, c.x0);
    r.y0 = std::max(r.y0, c.y0);
    r.x1 = std::min(r.x1, c.x1);
    r.y1 = std::min(r.y1, c.y1);
    if (r.x0 > r.x1 || r.y0 > r.y1) return;
    auto& v = video();
    for (int y = r.y0; y <= r.y1; ++y) std::memset(&v.fb[y * v.width + r.x0], color, size_t(r.x1 - r.x0 + 1));
    video_touch();
}

struct ModeInfo {
    int driver, mode, height;
};
// The modes of each driver that the stand-in draws: 640 pixels wide.
const ModeInfo kModes[] = {
    {EGA, 0, 200},   {EGA, EGAHI, 350},     {EGA64, 0, 200}, {EGA64, EGA64HI, 350},
    {VGA, 0, 200},   {VGA, 1, 350},         {VGA, VGAHI, 480},
};

// Drivers an adapter runs: a VGA also runs both EGA drivers, an EGA with
// 256 KB also the 64 KB driver.
bool adapter_runs(Adapter a, int driver) {
    switch (a) {
        case Adapter::vga: return driver == VGA || driver == EGA || driver == EGA64;
        case Adapter::ega: return driver == EGA || driver == EGA64;
        case Adapter::ega64: return driver == EGA64;
    }
    return false;
}

int bios_mode_for(int height) { return height == 480 ? 0x12 : height == 350 ? 0x10 : 0x0E; }

}  // namespace

void initgraph(i16* graphdriver, i16* graphmode, const char* /*driver files are built in*/) {
    Adapter a = video().adapter;
    int driver = *graphdriver;
    int mode = *graphmode;
    // Detection replaces the caller's mode too: a VGA adapter gives VGA with VGAHI, 480 lines.
    if (driver == DETECT) {
        driver = a == Adapter::vga ? VGA : a == Adapter::ega ? EGA : EGA64;
        mode = driver == VGA ? VGAHI : driver == EGA ? EGAHI : EGA64HI;
    }
    if (!adapter_runs(a, driver)) {
        // A refused call reports its error both here and through *graphdriver, and leaves the
        // screen, the viewport and *graphmode as they were.
        g.result = grNotDetected;
        *graphdriver = i16(grNotDetected);
        return;
    }
    const ModeInfo* info = nullptr;
    for (const ModeInfo& m : kModes)
        if (m.driver == driver && m.mode == mode) info = &m;
    if (!info) {
        g.result = grInvalidMode;
        *graphdriver = i16(grInvalidMode);
        return;
    }
    platform::internal::video_set_mode(bios_mode_for(info->height), 640, info->height, true);
    // Starts from default colours and no pending error. The default bottom of 479 suits only 480
    // lines, so it is set from the mode: 199 for 200 lines.
    g = State{};
    g.right = 639;
    g.bottom = info->height - 1;
    *graphdriver = i16(driver);
    *graphmode = i16(mode);
}

// Reading clears the error: a second call in a row returns grOk.
int graphresult() {
    int r = g.result;
    g.result = grOk;
    return r;
}

int getmaxx() { return video().width - 1; }
int getmaxy() { return video().height - 1; }
int getmaxcolor() { return 15; }

void setviewport(int left, int top, int right, int bottom, int clip) {
    left = w16(left), top = w16(top), right = w16(right), bottom = w16(bottom);
    // The corners are absolute screen positions, not relative to the old viewport, and a refused
    // call keeps the old one.
    if (left < 0 || top < 0 || right > getmaxx() || bottom > getmaxy() || left > right || top > bottom) {
        g.result = grError;
        return;
    }
    g.left = left, g.top = top, g.right = right, g.bottom = bottom;
    g.clip = clip != 0;
}

void clearviewport() {
    bool clip = g.clip;
    g.clip = true;
    fill_rect({g.left, g.top, g.right, g.bottom}, 0);
    g.clip = clip;
}

void setfillstyle(int pattern, int color) {
    // Patterns 2 to 11 are accepted and stored, but bar tells only EMPTY_FILL from the rest and
    // paints the others solid.
    if (pattern < EMPTY_FILL || pattern > 11) {
        g.result = grError;
        return;
    }
    g.fill_pattern = pattern;
    g.fill_color = color & 15;
}

void bar(int left, int top, int right, int bottom) {
    left = w16(left), top = w16(top), right = w16(right), bottom = w16(bottom);
    // The corners are ordered after the 16-bit wrap, since wrapping can reverse them: 40000
    // becomes -25536.
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    int color = g.fill_pattern == EMPTY_FILL ? 0 : g.fill_color;
    fill_rect({g.left + left, g.top + top, g.left + right, g.top + bottom}, color);
}

void setcolor(int color) { g.color = color & 15; }
int getcolor() { return g.color; }

void putpixel(int x, int y, int color) {
    if (!drawing()) return;
    plot(clip_rect(), g.left + w16(x), g.top + w16(y), color & 15);
    video_touch();
}

int getpixel(int x, int y) {
    const auto& v = video();
    x = g.left + w16(x), y = g.top + w16(y);
    // Tested against the screen and not the viewport, so pixels outside the viewport can be read
    // even with clipping on; off the screen the answer is 0.
    if (x < 0 || y < 0 || x >= v.width || y >= v.height) return 0;
    return v.fb[y * v.width + x];
}

// Bresenham: steps along the major axis, the error term decides the minor.
void line(int x1, int y1, int x2, int y2) {
    if (!drawing()) return;
    Rect r = clip_rect();
    int x = g.left + w16(x1), y = g.top + w16(y1);
    int xe = g.left + w16(x2), ye = g.top + w16(y2);
    int dx = std::abs(xe - x), sx = x < xe ? 1 : -1;
    int dy = -std::abs(ye - y), sy = y < ye ? 1 : -1;
    // dy is kept negative, so one sum serves both axes. From (0,0) to (3,1) err starts at 3 - 1 =
    // 2 and the pixels are (0,0), (1,0), (2,1), (3,1).
    int err = dx + dy;
    for (;;) {
        plot(r, x, y, g.color);
        // Tested after plotting, so both ends are drawn and a line of no length gives one pixel.
        if (x == xe && y == ye) break;
        // Both tests below need the error from before this step, because the first of them changes
        // err.
        int e2 = 2 * err;
        if (e2 >= dy) err += dy, x += sx;
        if (e2 <= dx) err += dx, y += sy;
    }
    video_touch();
}

// Midpoint circle with aspect ratio 1: d = 1 - r, the east step while
// d < 0. Radius 1 gives the four pixels beside the centre, radius 0 the
// centre itself.
void circle(int xc, int yc, int radius) {
    radius = w16(radius);
    if (radius < 0 || !drawing()) return;
    Rect r = clip_rect();
    int cx = g.left + w16(xc), cy = g.top + w16(yc);
    // Radius 3 starts with d = -2 and visits (0,3), (1,3) and (2,2); the loop ends once x passes
    // y, as mirroring supplies the rest.
    int x = 0, y = radius, d = 1 - radius;
    while (x <= y) {
        const int pts[8][2] = {{x, y}, {-x, y}, {x, -y}, {-x, -y}, {y, x}, {-y, x}, {y, -x}, {-y, -x}};
        // Points on the axes and diagonals come up twice, which changes nothing because plot
        // overwrites.
        for (const auto& p : pts) plot(r, cx + p[0], cy + p[1], g.color);
        ++x;
        if (d < 0) {
            d += 2 * x + 1;
        } else {
            --y;
            d += 2 * (x - y) + 1;
        }
    }
    video_touch();
}

// The 8 x 8 font, transparent background. With clipping on, a character
// that does not lie wholly inside the viewport is left out.
void outtextxy(int x, int y, const char* text) {
    if (!text || !drawing()) return;
    Rect r = clip_rect();
    int cx = g.left + w16(x), cy = g.top + w16(y);
    for (const char* p = text; *p; ++p, cx += 8) {
        // A skipped character still moves cx on by 8, so the rest of the text keeps its place.
        // With clipping off, plot cuts characters at the screen edge pixel by pixel.
        if (g.clip && (cx < r.x0 || cx + 7 > r.x1 || cy < r.y0 || cy + 7 > r.y1)) continue;
        // The cast keeps characters from 128 up from becoming negative indexes where char is
        // signed.
        const u8* glyph = platform::internal::font8x8[static_cast<u8>(*p)];
        for (int j = 0; j < 8; ++j)
            for (int i = 0; i < 8; ++i)
                if (glyph[j] & (0x80 >> i)) plot(r, cx + i, cy + j, g.color);
    }
    video_touch();
}

void putimage(int left, int top, const void* image, int op) {
    if (!image || !drawing()) return;
    const u8* p = static_cast<const u8*>(image);
    // The header holds each size less one, low byte first. No length is passed, so the caller's
    // buffer must hold 4 + height * 4 * row_bytes bytes; a width of 10 takes 2 bytes per plane and
    // 8 per scan line.
    int width = (p[0] | p[1] << 8) + 1;
    int height = (p[2] | p[3] << 8) + 1;
    int row_bytes = (width + 7) / 8;
    const u8* bits = p + 4;
    Rect r = clip_rect();
    auto& v = video();
    int x0 = g.left + w16(left), y0 = g.top + w16(top);
    for (int j = 0; j < height; ++j) {
        int y = y0 + j;
        const u8* planes = bits + size_t(j) * 4 * row_bytes;  // colour bits 3, 2, 1, 0
        if (y < r.y0 || y > r.y1) continue;
        for (int i = 0; i < width; ++i) {
            int x = x0 + i;
            if (x < r.x0 || x > r.x1) continue;
            int byte = i >> 3;
            u8 mask = u8(0x80 >> (i & 7));
            // Pixel 10 of a row is mask 0x20 of byte 1 in each plane; set in the first and last
            // planes only, it gives colour 8 + 1 = 9.
            int c = (planes[byte] & mask ? 8 : 0) | (planes[row_bytes + byte] & mask ? 4 : 0) |
                    (planes[2 * row_bytes + byte] & mask ? 2 : 0) | (planes[3 * row_bytes + byte] & mask ? 1 : 0);
            u8& px = v.fb[y * v.width + x];
            // The image colour is combined with the pixel already there, so XOR_PUT twice at one
            // place restores it. NOT_PUT keeps four bits (5 becomes 10), and an unknown op copies.
            switch (op) {
                case XOR_PUT: px = u8(px ^ c); break;
                case OR_PUT: px = u8(px | c); break;
                case AND_PUT: px = u8(px & c); break;
                case NOT_PUT: px = u8(~c & 15); break;
                default: px = u8(c); break;
            }
        }
    }
    video_touch();
}

void closegraph() {
    platform::internal::video_set_mode(3, video().width, video().height, false);
    g = State{};
    g.bottom = video().height - 1;
}

}  // namespace bgi

namespace platform::internal {
// Leaves the same state as closegraph without setting a mode. The height is read now, so a later
// change of it does not move the viewport's bottom.
void bgi_reset() {
    bgi::g = bgi::State{};
    bgi::g.bottom = video().height - 1;
}
}  // namespace platform::internal
