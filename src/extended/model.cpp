/*
 * Converts a model to a text format and back, and moves that text to and from disk. The writer
 * emits a version line, named parameters, tables and "end", followed by a checksum over all of
 * that. The loader checks version, checksum line and checksum before it parses, then reads the
 * sections in the same fixed order, so a change to the order on one side must be made on the
 * other. The caller's model is replaced only after the last check has passed.
 */
#include "extended/model.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace extended {

// U counts as T, so RNA letters get the same codes as DNA. Any other letter, N included, gives 4,
// one past the four real bases, so callers must handle it before indexing a table of four.
int base_code(char letter) {
    switch (letter) {
        case 'A': case 'a': return 0;
        case 'C': case 'c': return 1;
        case 'G': case 'g': return 2;
        case 'T': case 't': case 'U': case 'u': return 3;
        default: return 4;
    }
}

namespace {

const char* const kHeader = "orvellacite-model";

// The 32-bit FNV-1a hash: xor first, then multiply, with unsigned wrap-around as part of the
// method. The length argument lets the loader hash only the text before the checksum line.
std::uint32_t fnv1a(const std::string& text, std::size_t length) {
    std::uint32_t h = 2166136261u;
    for (std::size_t i = 0; i < length; ++i) {
        h ^= static_cast<unsigned char>(text[i]);
        h *= 16777619u;
    }
    return h;
}

// Puts 16 values on a line and ends the last line whether full or not: 20 values give lines of 16
// and 4. An empty table writes nothing. The line breaks are for people, as Reader splits on any
// whitespace.
void put_values(std::string& out, const std::vector<float>& values) {
    char buf[32];
    for (std::size_t i = 0; i < values.size(); ++i) {
        std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(values[i]));
        out += buf;
        out += (i % 16 == 15 || i + 1 == values.size()) ? '\n' : ' ';
    }
}

// 17 significant digits are enough for a double to be read back exactly.
void put_number(std::string& out, const char* name, double value) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s %.17g\n", name, value);
    out += buf;
}

// Reads the body word by word; every failure names what was expected.
struct Reader {
    std::istringstream in;
    std::string error;

    explicit Reader(const std::string& body) : in(body) {}

    bool word(const char* expected) {
        std::string w;
        if (!(in >> w) || w != expected) return fail(std::string("expected '") + expected + "'");
        return true;
    }
    bool number(double& v, const char* what) {
        std::string w;
        if (!(in >> w)) return fail(std::string("missing ") + what);
        char* end = nullptr;
        v = std::strtod(w.c_str(), &end);
        // *end refuses trailing characters, as in "1.5x". The isfinite test is needed because
        // strtod accepts "nan" and "inf", and NaN would slip through range comparisons.
        if (end == w.c_str() || *end || !std::isfinite(v)) return fail(std::string("bad number for ") + what + ": '" + w + "'");
        return true;
    }
    // Goes through a double, so "1e3" is accepted as 1000 and "2.5" is refused. The bounds passed
    // in are small enough for a double to hold each whole number exactly, and they are checked
    // before the cast.
    bool integer(long& v, long lo, long hi, const char* what) {
        double d;
        if (!number(d, what)) return false;
        if (d != std::floor(d) || d < lo || d > hi) return fail(std::string("bad value for ") + what);
        v = static_cast<long>(d);
        return true;
    }
    bool named(const char* name, double& v) { return word(name) && number(v, name); }
    // Allocates the full count before reading, so callers bound it first.
    bool values(std::vector<float>& out, std::size_t count, const char* what) {
        out.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            double d;
            if (!number(d, what)) return false;
            out[i] = static_cast<float>(d);
        }
        return true;
    }
    // Keeps the first message, the one nearest the cause, and returns false so that callers can
    // return it directly.
    bool fail(const std::string& message) {
        if (error.empty()) error = message;
        return false;
    }
};

// The number of values follows from the length, 16 for each position: a length of 9 needs 144
// values. No separate count is stored.
bool read_site(Reader& r, const char* name, SiteModel& site) {
    long offset = 0, length = 0;
    if (!r.word("site") || !r.word(name) || !r.integer(offset, -1000, 1000, "site offset") ||
        !r.integer(length, 1, 1000, "site length"))
        return false;
    site.offset = static_cast<int>(offset);
    site.length = static_cast<int>(length);
    return r.values(site.log_odds, static_cast<std::size_t>(length) * 16, name);
}

bool read_length(Reader& r, const char* name, LengthModel& lengths) {
    long size = 0;
    double tail = 0;
    if (!r.word("length") || !r.word(name) || !r.integer(size, 1, 1000000, "length table size") ||
        !r.number(tail, "length tail"))
        return false;
    // Zero is refused along with positive values: as a log probability it would mean staying with
    // certainty, a tail that never falls off.
    if (tail >= 0) return r.fail(std::string("length tail of ") + name + " must be negative");
    lengths.tail_log_stay = static_cast<float>(tail);
    return r.values(lengths.log_p, static_cast<std::size_t>(size), name);
}

}  // namespace

// The names and order of the sections are a contract with model_from_text, which expects each word
// in turn. Changing them makes files already written unreadable unless kModelVersion changes as
// well.
std::string model_to_text(const Model& m) {
    std::string out = std::string(kHeader) + " " + std::to_string(kModelVersion) + "\n";
    out += "order " + std::to_string(m.order) + "\n";
    put_number(out, "intron_mean", m.intron_mean);
    out += "intron_min " + std::to_string(m.intron_min) + "\n";
    put_number(out, "intergenic_mean", m.intergenic_mean);
    put_number(out, "p_single", m.p_single);
    put_number(out, "p_terminal", m.p_terminal);
    out += "exon_max " + std::to_string(m.exon_max) + "\n";
    put_number(out, "coding_weight", m.coding_weight);
    put_number(out, "site_weight", m.site_weight);
    put_number(out, "exon_bonus", m.exon_bonus);
    put_number(out, "partial_log_p", m.partial_log_p);
    out += "coding " + std::to_string(m.coding.size()) + "\n";
    put_values(out, m.coding);
    const std::pair<const char*, const SiteModel*> sites[] = {
        {"acceptor", &m.acceptor}, {"donor", &m.donor}, {"start", &m.start}, {"stop", &m.stop}};
    for (const auto& [name, site] : sites) {
        out += std::string("site ") + name + " " + std::to_string(site->offset) + " " + std::to_string(site->length) + "\n";
        put_values(out, site->log_odds);
    }
    const std::pair<const char*, const LengthModel*> lengths[] = {
        {"single", &m.single}, {"initial", &m.initial}, {"internal", &m.internal}, {"terminal", &m.terminal}};
    for (const auto& [name, len] : lengths) {
        char buf[64];
        // Nine significant digits bring a float back exactly.
        std::snprintf(buf, sizeof buf, " %.9g\n", static_cast<double>(len->tail_log_stay));
        out += std::string("length ") + name + " " + std::to_string(len->log_p.size()) + buf;
        put_values(out, len->log_p);
    }
    out += "end\n";
    char sum[32];
    // Hashes everything up to and including "end\n". The zero padding to eight digits matters, as
    // the loader checks the exact length of this line.
    std::snprintf(sum, sizeof sum, "checksum %08x\n", fnv1a(out, out.size()));
    return out + sum;
}

bool model_from_text(const std::string& text, Model& model, std::string& error) {
    // Text without any newline leaves eol at npos, and the whole text is taken as the first line.
    // It cannot reach the use of eol below, because the search for "end\nchecksum " fails first.
    std::size_t eol = text.find('\n');
    std::string first = text.substr(0, eol);
    if (first.rfind(kHeader, 0) != 0) {
        error = "not a model file (no 'orvellacite-model' line)";
        return false;
    }
    std::string version = first.substr(std::char_traits<char>::length(kHeader));
    // Compares the whole rest of the line, so a longer number that merely starts with the
    // supported version is refused, as is a trailing carriage return.
    if (version != " " + std::to_string(kModelVersion)) {
        error = "model version '" + version.substr(version.empty() ? 0 : 1) + "' is not supported (this program reads version " +
                std::to_string(kModelVersion) + ")";
        return false;
    }
    // The checksum line closes the file; without it the file was cut short.
    std::size_t end_pos = text.rfind("end\nchecksum ");
    // The last occurrence is taken, and "end" must begin its line, so a longer word ending in
    // "end" does not count.
    if (end_pos == std::string::npos || (end_pos > 0 && text[end_pos - 1] != '\n')) {
        error = "model file is truncated (no checksum line)";
        return false;
    }
    // The 4 is the length of "end\n", which makes the hashed range the same one the writer used.
    std::size_t body_end = end_pos + 4;
    std::string sum_line = text.substr(body_end);
    unsigned stored = 0;
    char tail = 0;
    // The %c has to catch the newline, which shows that the line is complete. The size test adds
    // what sscanf lets pass: "checksum 1a\n" converts two items but has 12 characters, not 18, and
    // text after the line is refused too.
    if (std::sscanf(sum_line.c_str(), "checksum %8x%c", &stored, &tail) != 2 || tail != '\n' ||
        sum_line.size() != std::string("checksum 00000000\n").size()) {
        error = "model file is truncated or damaged (bad checksum line)";
        return false;
    }
    if (stored != fnv1a(text, body_end)) {
        error = "model file is damaged (checksum mismatch)";
        return false;
    }

    // The body starts after the version line and still holds the closing "end", which the parser
    // asks for last.
    Reader r(text.substr(eol + 1, body_end - eol - 1));
    Model m;
    long order = 0, intron_min = 0, exon_max = 0, coding_count = 0;
    bool ok = r.word("order") && r.integer(order, 1, 8, "order") && r.named("intron_mean", m.intron_mean) &&
              r.word("intron_min") && r.integer(intron_min, 1, 100000, "intron_min") &&
              r.named("intergenic_mean", m.intergenic_mean) && r.named("p_single", m.p_single) &&
              r.named("p_terminal", m.p_terminal) && r.word("exon_max") &&
              r.integer(exon_max, 3, 10000000, "exon_max") && r.named("coding_weight", m.coding_weight) &&
              r.named("site_weight", m.site_weight) && r.named("exon_bonus", m.exon_bonus) &&
              r.named("partial_log_p", m.partial_log_p) && r.word("coding") &&
              r.integer(coding_count, 0, 1L << 30, "coding size");
    if (ok) {
        m.order = static_cast<int>(order);
        m.intron_min = static_cast<int>(intron_min);
        m.exon_max = static_cast<int>(exon_max);
        // The order must be stored before contexts() is asked for the table size. Checking here
        // means a wrong count is refused before values() allocates for it.
        if (static_cast<std::size_t>(coding_count) != 3 * m.contexts() * 4) ok = r.fail("coding table size does not match the order");
    }
    ok = ok && r.values(m.coding, static_cast<std::size_t>(coding_count), "coding") &&
         read_site(r, "acceptor", m.acceptor) && read_site(r, "donor", m.donor) && read_site(r, "start", m.start) &&
         read_site(r, "stop", m.stop) && read_length(r, "single", m.single) && read_length(r, "initial", m.initial) &&
         read_length(r, "internal", m.internal) && read_length(r, "terminal", m.terminal) && r.word("end");
    // The mean intron must exceed the shortest one, so that the length beyond the minimum has a
    // positive mean. p_single lies strictly between 0 and 1, while p_terminal may be exactly 1.
    if (ok && !(m.intron_mean > m.intron_min && m.intergenic_mean > 1 && m.p_single > 0 && m.p_single < 1 &&
                m.p_terminal > 0 && m.p_terminal <= 1))
        ok = r.fail("transition parameters out of range");
    if (ok) {
        std::string extra;
        // Reached when an earlier "end" closes the sections but more words follow before the final
        // one.
        if (r.in >> extra) ok = r.fail("unexpected '" + extra + "' after the last section");
    }
    if (!ok) {
        error = "model file is damaged: " + r.error;
        return false;
    }
    model = std::move(m);
    return true;
}

bool save_model(const std::string& path, const Model& model, std::string& error) {
    std::ofstream out(path, std::ios::binary);
    out << model_to_text(model);
    // Closing before the test flushes the buffer, so a failure that shows only then, such as a
    // full disk, is still reported. A failed open is caught by the same test.
    out.close();
    if (!out) {
        error = path + ": cannot write";
        return false;
    }
    return true;
}

bool load_model(const std::string& path, Model& model, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot open";
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    // The parser's message does not know the file, so the path is put in front here. On failure
    // the caller's model keeps its old contents.
    if (!model_from_text(ss.str(), model, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

}  // namespace extended
