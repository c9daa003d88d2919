/*
 * Decodes a PNG with libpng into RGB bytes, and keeps the indices and colours of a paletted one as
 * well. read_png holds the file, the libpng structures and the row table and sets the jump point,
 * while read_pixels does the decoding. Success and error meet again at the same clean-up.
 */
#include "support/png.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

namespace orv_test {

namespace {

// Reads the image of `png` into `out`: palette indices as they are,
// every other kind as 8-bit RGB. libpng leaves by longjmp on an error,
// so the buffers live in `out`, made before the caller's setjmp.
void read_pixels(png_structp png, png_infop info, std::vector<png_bytep>* rows, Png* out) {
    png_read_info(png, info);
    const bool paletted = png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE;
    if (paletted) {
        // Indices of 1, 2 or 4 bits get a byte each, so that index has one entry per pixel.
        png_set_packing(png);
    } else {
        // Expanding turns transparency into an alpha channel and small grey samples into 8 bits;
        // the calls after it reduce the rest to three bytes a pixel.
        png_set_expand(png);
        png_set_strip_16(png);
        png_set_strip_alpha(png);
        png_set_gray_to_rgb(png);
    }
    // Brings the info up to date with the conversions asked for above, so the row size must be
    // read after it.
    png_read_update_info(png, info);
    out->width = static_cast<int>(png_get_image_width(png, info));
    out->height = static_cast<int>(png_get_image_height(png, info));
    std::vector<unsigned char>& bytes = paletted ? out->index : out->rgb;
    const size_t row_bytes = png_get_rowbytes(png, info);
    bytes.resize(row_bytes * out->height);
    rows->resize(out->height);
    for (int y = 0; y < out->height; y++) (*rows)[y] = &bytes[y * row_bytes];
    png_read_image(png, rows->data());
    png_read_end(png, nullptr);
    if (!paletted) return;

    png_colorp plte = nullptr;
    int n = 0;
    png_get_PLTE(png, info, &plte, &n);
    for (int k = 0; k < n; k++) out->palette.push_back({plte[k].red, plte[k].green, plte[k].blue});
    out->rgb.reserve(out->index.size() * 3);
    for (unsigned char i : out->index) {
        // An index beyond the palette becomes black.
        Rgb c = i < out->palette.size() ? out->palette[i] : Rgb{};
        out->rgb.insert(out->rgb.end(), {c.red, c.green, c.blue});
    }
}

}  // namespace

bool read_png(const std::filesystem::path& path, Png* out) {
    *out = Png{};
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<png_bytep> rows;
    bool ok = false;
    if (png && info) {
        // No error handler was given, so libpng prints its message and jumps back here with a
        // nonzero value.
        if (setjmp(png_jmpbuf(png)) == 0) {
            png_init_io(png, f);
            read_pixels(png, info, &rows, out);
            ok = true;
        } else {
            ok = false;
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    if (!ok) *out = Png{};
    return ok;
}

}  // namespace orv_test
