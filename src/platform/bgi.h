// BGI graphics on a 16-colour frame buffer. Coordinates are pixels,
// relative to the current viewport and clipped to it.
#pragma once
#include "types.h"

namespace bgi {

enum Driver { DETECT = 0, EGA = 3, EGA64 = 4, VGA = 9 };
enum Mode { EGAHI = 1, EGA64HI = 1, VGAHI = 2 };
enum { grOk = 0, grNotDetected = -2, grInvalidMode = -10, grError = -11 };
enum { EMPTY_FILL = 0, SOLID_FILL = 1 };
enum { COPY_PUT = 0, XOR_PUT = 1, OR_PUT = 2, AND_PUT = 3, NOT_PUT = 4 };

// DETECT picks the adapter the stand-in is set to (VGA by default) and
// writes the chosen driver and mode back; an explicit driver and mode must
// suit that adapter. Coordinates are 16-bit, as the programs passed them.
void initgraph(i16* graphdriver, i16* graphmode, const char* driver_path);
int graphresult();
int getmaxx();
int getmaxy();
void setviewport(int left, int top, int right, int bottom, int clip);
void clearviewport();
void setfillstyle(int pattern, int color);
void bar(int left, int top, int right, int bottom);
void setcolor(int color);
int getcolor();
void line(int x1, int y1, int x2, int y2);
void circle(int x, int y, int radius);
void outtextxy(int x, int y, const char* text);  // 8 x 8 font
// Image: u16 width - 1, u16 height - 1, then per scan line the planes of
// colour bits 3, 2, 1, 0, each one byte per 8 pixels, MSB leftmost.
void putimage(int left, int top, const void* image, int op);
void closegraph();
void putpixel(int x, int y, int color);
int getpixel(int x, int y);
int getmaxcolor();

}  // namespace bgi
