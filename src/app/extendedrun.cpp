// The screen of an extended pass keeps every row and plot of the faithful
// pass and fills it from the extended analysis: the frame maps tick where
// a window's coding log-odds is above 0, the sites are those the site
// models accept, the candidates are the best exons from each accepted left
// site, and the regions, the profile and the gene rows show the genes.
#include "app/extendedrun.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "analysis/report.h"
#include "analysis/workspace.h"
#include "extended/pass.h"
#include "extended/report.h"
#include "platform/bgi.h"
#include "platform/datadir.h"
#include "screen/console.h"
#include "sequence/translate.h"

namespace app {

namespace {

constexpr int XSHIFT = 50;
constexpr int WINDOW = 18;  // bases of a frame-map window, as in the faithful maps

void show(int row, int colour, const char* text) {
    gotoxy(1, row);
    textcolor(colour);
    cprintf("%s", text);
}

void mark(int first, int last, int y, float koeff) {
    int x1 = plot_x(XSHIFT, first, koeff), x2 = plot_x(XSHIFT, last, koeff);
    bgi::circle(x1, y, 1);
    bgi::circle(x2, y, 1);
    bgi::line(x1, y, x2, y);
}

// A text cut for the screen after `keep` letters, with ".." for the rest.
std::string shortened(const std::string& text, std::size_t keep) {
    if (text.size() <= keep) return text;
    return text.substr(0, keep) + std::string(std::min<std::size_t>(text.size() - keep, 2), '.');
}

bool is_stop(const char* s) {
    return s[0] == 'T' && ((s[1] == 'A' && (s[2] == 'A' || s[2] == 'G')) || (s[1] == 'G' && s[2] == 'A'));
}

bool is_base(char c) { return c == 'A' || c == 'C' || c == 'G' || c == 'T'; }

enum class Window { stop, coding, none };

// The window of six codons at index i: a stop codon before any codon with
// a letter that is not a base, else coding when its log-odds is above 0.
Window classify(const extended::Pass& pass, int i, int frame) {
    const char* s = pass.sequence.c_str() + i;
    for (int k = 0; k < 6; ++k, s += 3) {
        if (!is_base(s[0]) || !is_base(s[1]) || !is_base(s[2])) return Window::none;
        if (is_stop(s)) return Window::stop;
    }
    return extended::coding_log_odds(pass.sums, frame, i + 1, i + WINDOW) > 0 ? Window::coding : Window::none;
}

// Three tick rows from yshift, 15 pixels apart, window by window: stops
// three long yellow ticks, coding windows a short tick in the frame's
// colour, the rest a long white tick.
void draw_frame_maps(const extended::Pass& pass, int yshift, float koeff, int IDL1) {
    for (int i = 0; i + WINDOW < IDL1; ++i) {
        const int f = (i + 4) % 3;
        const int y = yshift + 15 * f;
        switch (classify(pass, i, f)) {
        case Window::stop:
            bgi::setcolor(14);
            for (int d = 1; d <= 3; ++d) {
                int x = plot_x(XSHIFT, i + d, koeff);
                bgi::line(x, y, x, y + 6);
            }
            break;
        case Window::coding: {
            int x = plot_x(XSHIFT, i + 1, koeff);
            bgi::setcolor(f + 2);
            bgi::line(x, y, x, y + 4);
            break;
        }
        case Window::none: {
            int x = plot_x(XSHIFT, i + 1, koeff);
            bgi::setcolor(15);
            bgi::line(x, y, x, y + 6);
            break;
        }
        }
    }
}

// The accepted sites as ticks on the four rows from yshift + 5.
void draw_sites(const extended::Pass& pass, int yshift, float koeff) {
    bgi::setcolor(3);
    bgi::outtextxy(5, yshift + 5, "Start");
    bgi::outtextxy(5, yshift + 15, "3'Acc");
    bgi::outtextxy(5, yshift + 25, "5'Don");
    bgi::outtextxy(5, yshift + 35, "Stop");
    for (const extended::ScoredSite& s : pass.sites) {
        if (s.score <= 0) continue;
        int row = 0, position = static_cast<int>(s.anchor) + 1, colour = 10;
        switch (s.kind) {
        case extended::SiteKind::start: row = 0; break;
        case extended::SiteKind::acceptor: row = 1; break;
        case extended::SiteKind::donor: row = 2, position -= 1, colour = 12; break;  // the exon's last base
        case extended::SiteKind::stop: row = 3, colour = 12; break;
        }
        int x = plot_x(XSHIFT, position, koeff), y = yshift + 5 + 10 * row;
        bgi::setcolor(colour);
        bgi::line(x, y, x, y + 5);
    }
}

void draw_candidates(const extended::Pass& pass, float koeff) {
    for (const extended::ExonCandidate& c : pass.candidates) {
        bgi::setcolor(c.frame + 2);
        mark(static_cast<int>(c.first), static_cast<int>(c.last), 185 + 5 * c.frame, koeff);
    }
}

// The weight profile of the genes' exons, each over its positions in its frame.
void draw_profile(const std::vector<extended::ReportedExon>& exons, int IDL1, float koeff) {
    std::memset(FRAME_FUN, 0, sizeof FRAME_FUN[0] * IDL1);
    for (const extended::ReportedExon& e : exons) {
        const i16 w = static_cast<i16>(std::clamp(e.weight, 1, 32767));
        for (long p = std::max(e.first - 1, 0L); p < e.last && p < IDL1; ++p) FRAME_FUN[p][e.frame] = w;
    }
    OUTPUT_FUNCTION(XSHIFT, 248, koeff, IDL1);
}

// Rows 21 to 29 as the faithful region report fills them, with the exons.
void show_exons(const std::vector<extended::ReportedExon>& exons, float koeff) {
    const bool rows = MAXY >= 30;
    if (rows) {
        show(21, 11, " Coding regions data:");
        static const char* const labels[4] = {" Start: ", " End:   ", " Frame: ", " Weight:"};
        textcolor(3);
        for (int r = 0; r < 4; ++r) {
            gotoxy(2, 22 + r);
            cprintf("%s", labels[r]);
        }
        show(26, 11, " AminoAcid sequences of possible coding regions:");
    }
    for (std::size_t k = 0; k < exons.size(); ++k) {
        const extended::ReportedExon& e = exons[k];
        if (rows && k < 10) {
            const long values[4] = {e.first, e.last, e.frame, e.weight};
            textcolor(3);
            for (int v = 0; v < 4; ++v) {
                gotoxy(11 + 6 * static_cast<int>(k), 22 + v);
                cprintf("%5ld", values[v]);
            }
        }
        if (rows && k < 3) {
            gotoxy(1, 27 + static_cast<int>(k));
            textcolor(3);
            cprintf("  %-73.73s", shortened(e.translation, 70).c_str());
        }
        bgi::setcolor(14);
        mark(static_cast<int>(e.first), static_cast<int>(e.last), 217, koeff);
    }
}

// Rows 26 to 29 as the faithful gene report fills them: every gene's exons
// (genes apart by "; ") and the proteins (apart by " | ").
void show_genes(const extended::Pass& pass, float koeff) {
    textcolor(11);
    if (MAXY >= 30) show_gene_headings();
    textcolor(3);
    std::string proteins;
    for (std::size_t g = 0; g < pass.genes.size(); ++g) {
        const extended::Gene& gene = pass.genes[g];
        if (g > 0) proteins += " | ";
        proteins += extended::gene_protein(pass, gene);
        for (std::size_t k = 0; k < gene.exons.size(); ++k) {
            const extended::Exon& e = gene.exons[k];
            if (MAXY >= 30) cprintf("%s%ld-%ld", k > 0 ? "," : g > 0 ? "; " : "", e.first, e.last);
            bgi::setcolor(15);
            mark(static_cast<int>(e.first), static_cast<int>(e.last), 240, koeff);
        }
    }
    gotoxy(1, 29);
    clreol();
    gotoxy(1, 28);
    clreol();
    textcolor(3);
    cprintf("%-74s", shortened(proteins, 150).c_str());
}

}  // namespace

bool load_extended_model(extended::Model& model, std::string& error) {
    std::FILE* f = platform::open_data_file("extended.model", "rb");
    if (!f) {
        error = "extended.model: not found in the data folder";
        return false;
    }
    std::string text;
    char buffer[1 << 16];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, got);
    std::fclose(f);
    if (!extended::model_from_text(text, model, error)) {
        error = "extended.model: " + error;
        return false;
    }
    return true;
}

void run_extended_pass(const extended::Model& model, int IDL1, bool inverted, const extended::PreparedProteins* evidence) {
    if (IDL1 < 1) return;
    if (IDL1 > SEQ_MAX) IDL1 = SEQ_MAX;
    POS1[SEQ_MAX] = 0;
    for (int i = 0; i < IDL1; ++i)
        if (POS1[i] == 'U') POS1[i] = 'T';
    const float koeff = static_cast<float>(560.0 / IDL1);
    const std::string letters(POS1, static_cast<std::size_t>(IDL1));
    extended::Hints hints;
    if (evidence) {
        extended::AlignReport report;
        hints = extended::align_prepared(inverted ? reverse_complement(letters) : letters, *evidence, {}, report);
    }
    const extended::Pass pass = extended::analyse_pass(letters, model, inverted, hints);
    const std::vector<extended::ReportedExon> exons = extended::reported_exons(pass);

    show(5, 11, " Frame Maps: ");
    SETKA(XSHIFT, 70, IDL1, koeff);
    draw_frame_maps(pass, 75, koeff, IDL1);
    draw_sites(pass, 120, koeff);
    show(2, 11, " Bank CDS map: ");
    DRAW_BANK_CDS(XSHIFT, 25, koeff, IDL1);
    show(13, 3, " Exon debug info:");
    draw_candidates(pass, koeff);
    draw_profile(exons, IDL1, koeff);
    if (FWRITE) std::fputs(extended::pass_report(pass).c_str(), FWRITE);

    if (pass.genes.empty()) {
        if (MAXY >= 30) show(22, 12, " Can't reveal exact coding regions..");
        return;
    }
    show(15, 11, " Possible coding regions:");
    show_exons(exons, koeff);
    show(17, 11, " Possible gene:");
    show_genes(pass, koeff);
}

}  // namespace app
