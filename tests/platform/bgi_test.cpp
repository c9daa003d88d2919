// Drawing on the frame buffer, pixel by pixel: primitives, clipping, the
// planar image format, the palette path and the video BIOS.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/bgi.h"
#include "platform/bios.h"
#include "platform/platform.h"

namespace {

using Pixels = std::set<std::pair<int, int>>;

void start(const char* adapter = "vga") {
    platform::Settings s;
    s.display = "headless";
    s.adapter = adapter;
    platform::init(s);
    i16 gd = bgi::DETECT, gm = 0;
    bgi::initgraph(&gd, &gm, "");
    ASSERT_EQ(bgi::graphresult(), bgi::grOk);
}

int px(int x, int y) { return platform::framebuffer()[y * platform::screen_width() + x]; }

// Every pixel that is not 0, as absolute (x, y).
Pixels lit() {
    Pixels p;
    for (int y = 0; y < platform::screen_height(); ++y)
        for (int x = 0; x < platform::screen_width(); ++x)
            if (px(x, y)) p.insert({x, y});
    return p;
}

TEST(Bgi, InitgraphDetectsTheAdapterAndChecksExplicitDrivers) {
    struct Case {
        const char* adapter;
        int driver_in, mode_in;
        int result, driver_out, mode_out, maxy;
    } cases[] = {
        {"vga", bgi::DETECT, 0, bgi::grOk, bgi::VGA, bgi::VGAHI, 479},
        {"ega", bgi::DETECT, 0, bgi::grOk, bgi::EGA, bgi::EGAHI, 349},
        {"ega64", bgi::DETECT, 0, bgi::grOk, bgi::EGA64, bgi::EGA64HI, 349},
        {"vga", bgi::EGA, bgi::EGAHI, bgi::grOk, bgi::EGA, bgi::EGAHI, 349},
        {"ega", bgi::VGA, bgi::VGAHI, bgi::grNotDetected, bgi::grNotDetected, bgi::VGAHI, 349},
        {"ega64", bgi::EGA, bgi::EGAHI, bgi::grNotDetected, bgi::grNotDetected, bgi::EGAHI, 349},
        {"vga", bgi::VGA, 7, bgi::grInvalidMode, bgi::grInvalidMode, 7, 479},
    };
    for (const Case& c : cases) {
        platform::Settings s;
        s.display = "headless";
        s.adapter = c.adapter;
        platform::init(s);
        i16 gd = i16(c.driver_in), gm = i16(c.mode_in);
        bgi::initgraph(&gd, &gm, "");
        EXPECT_EQ(bgi::graphresult(), c.result) << c.adapter << " " << c.driver_in;
        EXPECT_EQ(bgi::graphresult(), bgi::grOk);  // reading the result clears it
        EXPECT_EQ(gd, c.driver_out) << c.adapter;
        EXPECT_EQ(gm, c.mode_out) << c.adapter;
        EXPECT_EQ(bgi::getmaxx(), 639);
        EXPECT_EQ(bgi::getmaxy(), c.maxy) << c.adapter;
    }
}

TEST(Bgi, LinesAreBresenhamAndClippedToTheViewport) {
    start();
    bgi::setcolor(3);
    bgi::line(0, 0, 5, 2);
    EXPECT_EQ(lit(), (Pixels{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}));
    EXPECT_EQ(px(0, 0), 3);

    start();
    bgi::line(10, 10, 11, 14);  // steep: one pixel per row
    EXPECT_EQ(lit(), (Pixels{{10, 10}, {10, 11}, {11, 12}, {11, 13}, {11, 14}}));

    start();
    bgi::setviewport(100, 50, 109, 59, 1);
    bgi::line(-20, 3, 40, 3);  // viewport-relative, cut at both edges
    bgi::line(4, -100, 4, 100);
    Pixels want;
    for (int x = 100; x <= 109; ++x) want.insert({x, 53});
    for (int y = 50; y <= 59; ++y) want.insert({104, y});
    EXPECT_EQ(lit(), want);

    start();
    bgi::setviewport(100, 50, 109, 59, 0);  // no clipping: offset only
    bgi::line(-2, 0, 12, 0);
    EXPECT_EQ(lit().size(), 15u);
    EXPECT_EQ(px(98, 50), 15);  // the colour after initgraph is 15

    start();
    bgi::setviewport(10, 10, 5, 20, 1);  // invalid: ignored, an error noted
    EXPECT_EQ(bgi::graphresult(), bgi::grError);
    bgi::line(0, 0, 0, 0);
    EXPECT_EQ(px(0, 0), 15);
}

TEST(Bgi, CirclesByTheMidpointRule) {
    start();
    bgi::circle(50, 40, 1);  // the plot dot: the four pixels beside the centre
    EXPECT_EQ(lit(), (Pixels{{49, 40}, {51, 40}, {50, 39}, {50, 41}}));

    start();
    bgi::circle(50, 40, 0);
    EXPECT_EQ(lit(), (Pixels{{50, 40}}));

    start();
    bgi::circle(50, 40, 3);
    Pixels want = {{47, 39}, {47, 40}, {47, 41}, {53, 39}, {53, 40}, {53, 41}, {49, 37}, {50, 37},
                   {51, 37}, {49, 43}, {50, 43}, {51, 43}, {48, 38}, {52, 38}, {48, 42}, {52, 42}};
    EXPECT_EQ(lit(), want);

    start();
    bgi::setviewport(0, 0, 50, 100, 1);
    bgi::circle(50, 40, 1);  // the right-hand pixel lies outside
    EXPECT_EQ(lit(), (Pixels{{49, 40}, {50, 39}, {50, 41}}));
}

TEST(Bgi, BarsAndClearingFillInclusiveRectangles) {
    start();
    bgi::setviewport(20, 10, 29, 19, 1);
    bgi::setfillstyle(bgi::SOLID_FILL, 5);
    bgi::bar(2, 3, 4, 4);
    EXPECT_EQ(lit(), (Pixels{{22, 13}, {23, 13}, {24, 13}, {22, 14}, {23, 14}, {24, 14}}));
    EXPECT_EQ(px(22, 13), 5);
    bgi::bar(8, 8, 100, 100);  // clipped at the viewport's corner
    EXPECT_EQ(lit().size(), 6u + 4u);

    bgi::setviewport(0, 0, 639, 479, 1);
    bgi::setfillstyle(bgi::SOLID_FILL, 2);
    bgi::bar(0, 0, 639, 479);
    bgi::setviewport(1, 1, 2, 2, 1);
    bgi::clearviewport();
    EXPECT_EQ(px(1, 1), 0);
    EXPECT_EQ(px(2, 2), 0);
    EXPECT_EQ(px(3, 2), 2);
    EXPECT_EQ(px(0, 0), 2);
}

TEST(Bgi, TextUsesTheBitmapFontAndDropsCharactersCutByTheViewport) {
    start();
    bgi::setcolor(12);
    bgi::outtextxy(0, 0, "I");
    Pixels first = lit();
    ASSERT_FALSE(first.empty());
    for (auto [x, y] : first) {
        EXPECT_LT(x, 8);
        EXPECT_LT(y, 8);
        EXPECT_EQ(px(x, y), 12);
    }
    start();
    bgi::setcolor(12);
    bgi::outtextxy(8, 0, "I");  // the next cell: the same glyph 8 pixels on
    Pixels second = lit();
    ASSERT_EQ(second.size(), first.size());
    for (auto [x, y] : first) EXPECT_TRUE(second.count({x + 8, y}));

    start();
    bgi::setviewport(0, 0, 19, 100, 1);
    bgi::setcolor(12);
    bgi::outtextxy(0, 0, "III");  // the third character would be cut: left out
    EXPECT_EQ(lit().size(), 2 * first.size());
}

// Image of width w (one row): the four plane bytes of that row as given.
std::vector<u8> image(int width, int height, const std::vector<u8>& rows) {
    std::vector<u8> img(4 + rows.size());
    img[0] = u8((width - 1) & 0xFF);
    img[1] = u8((width - 1) >> 8);
    img[2] = u8((height - 1) & 0xFF);
    img[3] = u8((height - 1) >> 8);
    std::copy(rows.begin(), rows.end(), img.begin() + 4);
    return img;
}

TEST(Bgi, PutimagePlanesAreColourBits3210) {
    start();
    // Eight pixels: plane 3 = 0xF0, plane 2 = 0xCC, plane 1 = 0xAA, plane 0 = 0x01.
    bgi::putimage(10, 20, image(8, 1, {0xF0, 0xCC, 0xAA, 0x01}).data(), bgi::COPY_PUT);
    int want[8] = {14, 12, 10, 8, 6, 4, 2, 1};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(px(10 + i, 20), want[i]) << i;

    // Two bytes per plane for 9 pixels, two scan lines; copy replaces.
    start();
    bgi::setfillstyle(bgi::SOLID_FILL, 7);
    bgi::bar(0, 0, 20, 20);
    std::vector<u8> rows = {0x00, 0x80, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00,   // line 0
                            0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80};  // line 1
    bgi::putimage(1, 1, image(9, 2, rows).data(), bgi::COPY_PUT);
    EXPECT_EQ(px(1, 1), 1);
    EXPECT_EQ(px(8, 1), 1);
    EXPECT_EQ(px(9, 1), 8);
    EXPECT_EQ(px(1, 2), 8);
    EXPECT_EQ(px(5, 2), 0);
    EXPECT_EQ(px(9, 2), 1);
    EXPECT_EQ(px(10, 1), 7);

    // Viewport-relative and clipped.
    start();
    bgi::setviewport(100, 100, 103, 110, 1);
    bgi::putimage(0, 0, image(8, 1, {0xFF, 0xFF, 0xFF, 0xFF}).data(), bgi::COPY_PUT);
    EXPECT_EQ(lit(), (Pixels{{100, 100}, {101, 100}, {102, 100}, {103, 100}}));
}

TEST(Bgi, ColoursGoThroughPaletteAndDacRegisters) {
    start();
    struct Case {
        int index;
        u8 r, g, b;
    } defaults[] = {{0, 0, 0, 0},       {1, 0, 0, 170},      {6, 170, 85, 0},
                    {7, 170, 170, 170}, {8, 85, 85, 85},     {14, 255, 255, 85},
                    {15, 255, 255, 255}};
    for (const Case& c : defaults) {
        u8 r, g, b;
        platform::palette_rgb(c.index, &r, &g, &b);
        EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{c.r, c.g, c.b})) << c.index;
    }
    bios::REGS regs{};
    regs.x.ax = 0x1010;  // DAC register 20 (colour 6) becomes 63, 0, 32
    regs.x.bx = 20;
    regs.h.dh = 63;
    regs.h.ch = 0;
    regs.h.cl = 32;
    bios::int86(0x10, &regs, &regs);
    u8 r, g, b;
    platform::palette_rgb(6, &r, &g, &b);
    EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{255, 0, 130}));

    regs = {};
    regs.x.ax = 0x1000;  // palette register 1 -> DAC register 20
    regs.h.bl = 1;
    regs.h.bh = 20;
    bios::int86(0x10, &regs, &regs);
    platform::palette_rgb(1, &r, &g, &b);
    EXPECT_EQ(r, 255);
    start();  // initgraph loads the default palette again
    platform::palette_rgb(6, &r, &g, &b);
    EXPECT_EQ(g, 85);
}

// Marks each 8 x h cell of the first rows with its own colour.
void paint_cells(int h) {
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 3; ++col) {
            bgi::setfillstyle(bgi::SOLID_FILL, 1 + row * 3 + col);
            bgi::bar(col * 8, row * h, col * 8 + 7, row * h + h - 1);
        }
}

void scroll(int al, int bh, int ch, int cl, int dh, int dl) {
    bios::REGS r{};
    r.h.ah = 0x06;
    r.h.al = u8(al);
    r.h.bh = u8(bh);
    r.h.ch = u8(ch);
    r.h.cl = u8(cl);
    r.h.dh = u8(dh);
    r.h.dl = u8(dl);
    bios::int86(0x10, &r, &r);
}

TEST(Bgi, VideoBiosScrollsByCharacterRowsOfTheMode) {
    for (auto [adapter, h] : {std::pair{"vga", 16}, std::pair{"ega", 14}}) {
        start(adapter);
        paint_cells(h);
        scroll(1, 0x4D, 1, 0, 3, 1);  // rows 1..3, columns 0..1, up by one; fill 13
        EXPECT_EQ(px(0, 0), 1) << adapter;                  // row 0 untouched
        EXPECT_EQ(px(0, h), 7) << adapter;                  // row 2 moved up
        EXPECT_EQ(px(15, 2 * h + h - 1), 11) << adapter;    // row 3 moved up
        EXPECT_EQ(px(0, 3 * h), 13) << adapter;             // freed row: low bits of BH
        EXPECT_EQ(px(16, 3 * h), 12) << adapter;            // column 2 untouched
        EXPECT_EQ(px(0, 4 * h), 0) << adapter;

        scroll(0, 0x09, 0, 0, 1, 0);  // AL = 0 clears the block
        EXPECT_EQ(px(0, 0), 9) << adapter;
        EXPECT_EQ(px(7, 2 * h - 1), 9) << adapter;
        EXPECT_EQ(px(8, 0), 2) << adapter;
    }
}

TEST(Bgi, TextModeEndsGraphics) {
    start();
    bgi::bar(0, 0, 10, 10);
    bios::REGS r{};
    r.h.ah = 0x00;
    r.h.al = 0x03;
    bios::int86(0x10, &r, &r);
    EXPECT_TRUE(lit().empty());
    r = {};
    r.h.ah = 0x0F;
    bios::int86(0x10, &r, &r);
    EXPECT_EQ(r.h.al, 3);
}

}  // namespace

// With drawing off every call keeps its state and answers as with drawing
// on, and the frame buffer stays black.
TEST(Bgi, DrawingOffKeepsTheStateAndLeavesThePixels) {
    auto scene = [](bool draw) {
        platform::Settings s;
        s.display = "headless";
        s.draw = draw;
        platform::init(s);
        i16 gd = bgi::DETECT, gm = 0;
        bgi::initgraph(&gd, &gm, "");
        std::vector<int> answers{bgi::graphresult(), gd, gm, bgi::getmaxx(), bgi::getmaxy()};
        bgi::setviewport(10, 10, 300, 200, 1);
        bgi::setviewport(10, 10, 700, 200, 1);  // refused: the first stays
        answers.push_back(bgi::graphresult());
        bgi::setcolor(0x1C);
        answers.push_back(bgi::getcolor());
        bgi::setfillstyle(bgi::SOLID_FILL, 3);
        bgi::bar(5, 5, 50, 40);
        bgi::line(0, 0, 400, 300);
        bgi::circle(100, 100, 30);
        bgi::putpixel(2, 2, 9);
        bgi::outtextxy(60, 60, "ABC");
        const u8 image[] = {7, 0, 0, 0, 0xFF, 0x0F, 0xF0, 0xAA};
        bgi::putimage(20, 120, image, bgi::COPY_PUT);
        bios::REGS r{};
        r.h.ah = 0x06, r.h.al = 1, r.h.bh = 4, r.h.dh = 29, r.h.dl = 79;
        bios::int86(0x10, &r, &r);
        return std::make_pair(answers, lit());
    };
    const auto on = scene(true), off = scene(false);
    EXPECT_EQ(off.first, on.first);
    EXPECT_FALSE(on.second.empty());
    EXPECT_TRUE(off.second.empty());
}
