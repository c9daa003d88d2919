// What leaves the stand-in of the screen: the frame buffer through the
// palette, PNG files and the registered text cells as UTF-8.
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/cp866.h"
#include "platform/internal.h"
#include "platform/platform.h"

namespace {

// Turns the current screen into output: colour indexes go through the palette into an indexed PNG,
// and the registered text cells become UTF-8 lines. Pixels, palette and size are read from the
// shared video state at each call, while the text comes through pointers kept in g_text, so
// registration must come before screen_text can return anything.
struct TextCells {
    const u8* cells = nullptr;
    int stride = 0;
    const i16* rows = nullptr;
    const i16* cols = nullptr;
};
TextCells g_text;

// A 6-bit DAC level as 8 bits, the top bits repeated below.
u8 dac8(u8 v) { return u8((v << 2) | (v >> 4)); }

}  // namespace

namespace platform {

int screen_width() { return internal::video().width; }
int screen_height() { return internal::video().height; }
const u8* framebuffer() { return internal::video().fb; }

void palette_rgb(int index, u8* r, u8* g, u8* b) {
    const auto& v = internal::video();
    // Two lookups: the colour index picks a palette entry, which picks a DAC triple. The masks
    // keep both in range; a level of 42 leaves dac8 as 168 | 2 = 170.
    const u8* dac = v.dac[v.palette[index & 15] & 63];
    *r = dac8(dac[0]);
    *g = dac8(dac[1]);
    *b = dac8(dac[2]);
}

void set_text_cells(const u8* cells, int stride, const i16* rows, const i16* cols) {
    // Only the pointers are kept, so all three targets must outlive their registration; later size
    // changes are seen.
    g_text = {cells, stride, rows, cols};
}

std::string screen_text() {
    std::string out;
    if (!g_text.cells || !g_text.rows || !g_text.cols) return out;
    // Columns stop at the stride, so a row never runs into the next.
    int rows = std::min<int>(*g_text.rows, 200), cols = std::min<int>(*g_text.cols, g_text.stride);
    for (int y = 0; y < rows; ++y) {
        const u8* row = g_text.cells + size_t(y) * size_t(g_text.stride);
        int n = cols;
        while (n > 0 && (row[n - 1] == ' ' || row[n - 1] == 0)) --n;
        for (int x = 0; x < n; ++x) append_utf8(cp866_to_unicode(row[x]), &out);
        out += '\n';
    }
    return out;
}

// A 16-colour indexed PNG of the whole screen.
bool write_png(const std::string& path) {
    const auto& v = internal::video();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<png_byte> row(size_t(v.width + 1) / 2);
    bool ok = false;
    // A libpng error jumps back here with a nonzero value, skipping to the cleanup with ok still
    // false.
    if (info && !setjmp(png_jmpbuf(png))) {
        png_init_io(png, f);
        png_set_IHDR(png, info, png_uint_32(v.width), png_uint_32(v.height), 4, PNG_COLOR_TYPE_PALETTE,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_color colors[16];
        for (int i = 0; i < 16; ++i) palette_rgb(i, &colors[i].red, &colors[i].green, &colors[i].blue);
        png_set_PLTE(png, info, colors, 16);
        png_write_info(png, info);
        for (int y = 0; y < v.height; ++y) {
            const u8* src = v.fb + size_t(y) * size_t(v.width);
            // Two pixels a byte, left one high: 3 and 10 give 0x3A. An odd width pads the last low
            // nibble with 0.
            for (int x = 0; x < v.width; x += 2)
                row[size_t(x / 2)] = png_byte((src[x] & 15) << 4 | (x + 1 < v.width ? src[x + 1] & 15 : 0));
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        ok = true;
    }
    png_destroy_write_struct(&png, info ? &info : nullptr);
    // Closing comes first so that it happens even after an error, and a failed final flush counts
    // as failure.
    return std::fclose(f) == 0 && ok;
}

}  // namespace platform

namespace platform::internal {
void text_cells_reset() { g_text = {}; }
}  // namespace platform::internal
