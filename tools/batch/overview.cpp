/*
 * Builds the whole picture as one SVG string in memory, which the caller writes out. The width is
 * fixed and the height grows with the number of rows; after the legend, each row gets its name and
 * length, then a base line, the boxes and the axis. The boxes and the axis turn sequence positions
 * into x with the same scale, so ticks and boxes line up within a row, but not between rows of
 * different lengths.
 */
#include "batch/overview.h"

#include <algorithm>
#include <cstdio>

namespace batch {

namespace {

// A row's drawing runs from 8 above its line (boxes) to 19 below it (tick labels), which must fit
// in ROW. The bar ends at 820, so 40 are left on the right for the half of a centred label that
// sticks out.
constexpr int WIDTH = 860, LABEL = 200, BAR = 620, ROW = 30, TOP = 44;

std::string xml_escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '"') out += "&quot;";
        else if (static_cast<unsigned char>(c) >= 32) out.push_back(c);
    }
    return out;
}

std::string boxes(const std::vector<Interval>& v, long length, int y, int h, const char* colour) {
    std::string out;
    for (const Interval& i : v) {
        // Intervals are 1-based with both ends included, and are clipped to the record; one wholly
        // outside is skipped. The left edge uses a - 1 so that a single base has a width: with
        // length 1000, 101-200 runs from x 262.0 to 324.0. The length must be at least 1, and the
        // 0.8 minimum keeps very short exons visible.
        long a = std::max(i.first, 1L), b = std::min(i.last, length);
        if (a > b) continue;
        double x0 = LABEL + (a - 1) * double(BAR) / length, x1 = LABEL + b * double(BAR) / length;
        char buf[160];
        std::snprintf(buf, sizeof buf, "<rect x=\"%.1f\" y=\"%d\" width=\"%.1f\" height=\"%d\" fill=\"%s\"/>\n",
                      x0, y, std::max(x1 - x0, 0.8), h, colour);
        out += buf;
    }
    return out;
}

// A tick step of 1, 2 or 5 times a power of ten giving at most 6 steps.
long tick_step(long length) {
    for (long power = 1;; power *= 10) {
        for (long m : {1L, 2L, 5L}) {
            // The division drops the remainder: 6999 still takes steps of 1000, while 7000 gives 7
            // and moves on to 2000.
            if (length / (m * power) <= 6) return m * power;
        }
    }
}

// A position as a tick label: "0", "500 bp", "2 kb", "1.5 kb".
std::string tick_label(long v) {
    char buf[32];
    if (v == 0) return "0";
    // One decimal is enough for the steps tick_step picks: from 1000 up, labels that are not whole
    // kb come from steps of 200 or 500.
    if (v < 1000) std::snprintf(buf, sizeof buf, "%ld bp", v);
    else if (v % 1000 == 0) std::snprintf(buf, sizeof buf, "%ld kb", v / 1000);
    else std::snprintf(buf, sizeof buf, "%.1f kb", v / 1000.0);
    return buf;
}

// The row's axis: ticks below its line (one path), labelled in bp or kb.
std::string axis(long length, int y) {
    std::string ticks, labels;
    long step = tick_step(length);
    char buf[200];
    // Tick v stands at the right edge of base v, as the boxes end there, and 0 at the left edge of
    // the first base. The last tick can fall short of the record's end.
    for (long v = 0; v <= length; v += step) {
        double x = LABEL + v * double(BAR) / length;
        std::snprintf(buf, sizeof buf, "M%.1f %dv3", x, y + 9);
        ticks += buf;
        std::snprintf(buf, sizeof buf,
                      "<text x=\"%.1f\" y=\"%d\" font-size=\"8\" fill=\"#707070\" text-anchor=\"middle\">%s</text>",
                      x, y + 19, tick_label(v).c_str());
        labels += buf;
    }
    return "<path d=\"" + ticks + "\" stroke=\"#a0a0a0\"/>" + labels + "\n";
}

}  // namespace

std::string overview_svg(const std::vector<OverviewRow>& rows) {
    int height = TOP + ROW * static_cast<int>(rows.size()) + 10;
    char buf[256];
    std::snprintf(buf, sizeof buf,
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" "
                  "font-family=\"monospace\" font-size=\"12\">\n",
                  WIDTH, height);
    std::string out = buf;
    out += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    out += "<rect x=\"200\" y=\"10\" width=\"14\" height=\"6\" fill=\"#303030\"/>"
           "<text x=\"220\" y=\"17\">annotated CDS (direct strand)</text>\n";
    out += "<rect x=\"480\" y=\"10\" width=\"14\" height=\"6\" fill=\"#d04010\"/>"
           "<text x=\"500\" y=\"17\">exons of the assembled gene</text>\n";
    for (size_t r = 0; r < rows.size(); r++) {
        const OverviewRow& row = rows[r];
        int y = TOP + ROW * static_cast<int>(r) + ROW / 2;
        // The name is cut before it is escaped, so no entity is split, and 16 characters grow to
        // at most 96, which fits in buf.
        std::snprintf(buf, sizeof buf, "<text x=\"4\" y=\"%d\">%s</text><text x=\"%d\" y=\"%d\" "
                      "fill=\"#707070\" text-anchor=\"end\">%ld</text>\n",
                      y + 4, xml_escape(row.name.substr(0, 16)).c_str(), LABEL - 8, y + 4, row.length);
        out += buf;
        // An empty record keeps its name and length but gets no drawing, since boxes and axis
        // divide by the length.
        if (row.length < 1) continue;
        std::snprintf(buf, sizeof buf, "<line x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\" stroke=\"#a0a0a0\"/>\n",
                      LABEL, y, LABEL + BAR, y);
        out += buf;
        if (row.annotated) out += boxes(row.annotation, row.length, y - 8, 7, "#303030");
        out += boxes(row.predicted, row.length, y + 1, 7, "#d04010");
        out += axis(row.length, y);
    }
    out += "</svg>\n";
    return out;
}

}  // namespace batch
