/*
 * Turns a sequence into the numbers the gene search reads. Letters become base codes, and one pass
 * over the codes adds a coding log-odds value per base to six running sums, three frames on each
 * strand, so that the score of any stretch is the difference of two boundaries. Site windows are
 * scored separately, on the codes of the strand they lie on.
 */
#include "extended/scoring.h"

namespace extended {

std::vector<std::uint8_t> encode(const std::string& sequence) {
    std::vector<std::uint8_t> codes(sequence.size());
    for (std::size_t i = 0; i < sequence.size(); ++i) codes[i] = static_cast<std::uint8_t>(base_code(sequence[i]));
    return codes;
}

std::vector<std::uint8_t> reverse_complement(const std::vector<std::uint8_t>& codes) {
    std::vector<std::uint8_t> out(codes.size());
    for (std::size_t k = 0; k < codes.size(); ++k) {
        std::uint8_t c = codes[codes.size() - 1 - k];
        // Known codes pair up as 0 with 3 and 1 with 2; the code for an unknown base stays as it
        // is.
        out[k] = c < 4 ? static_cast<std::uint8_t>(3 - c) : c;
    }
    return out;
}

void FrameSums::start(std::size_t bases) {
    off_.assign(bases + 1, 0.0f);
    base_.assign((bases >> kBlockBits) + 1, 0.0);
    sum_ = 0;
    next_ = 0;
}

void FrameSums::add(float value) {
    sum_ += value;
    std::size_t i = ++next_;
    // At boundary 4096, 8192 and so on the block's base must be set before the offset is taken,
    // which makes the offset there 0 and keeps later ones small.
    if ((i & ((std::size_t{1} << kBlockBits) - 1)) == 0) base_[i >> kBlockBits] = sum_;
    off_[i] = static_cast<float>(sum_ - base_[i >> kBlockBits]);
}

CodingSums coding_sums(const Model& model, const std::vector<std::uint8_t>& codes) {
    CodingSums sums;
    std::size_t n = codes.size();
    for (int f = 0; f < 3; ++f) {
        sums.forward[f].start(n);
        sums.reverse[f].start(n);
    }
    const std::size_t mask = model.contexts() - 1;
    const int order = model.order;
    const float w = static_cast<float>(model.coding_weight);
    std::size_t context = 0;  // the forward strand's last `order` bases before j
    long known = 0;           // how many bases before j are known, up to the order
    for (std::size_t j = 0; j < n; ++j) {
        std::uint8_t b = codes[j];
        float fwd[3] = {0, 0, 0}, rev[3] = {0, 0, 0};
        // An unknown base restarts the count, so a base scores 0 until a full context of known
        // bases precedes it.
        if (b < 4 && known >= order)
            for (int p = 0; p < 3; ++p) fwd[p] = model.coding_at(p, context, b);
        // The reverse strand reads leftwards: its context is the complement
        // of the bases to the right, the nearest one last.
        if (b < 4 && j + order < n) {
            std::size_t rc = 0;
            bool ok = true;
            for (int m = order; m >= 1 && ok; --m) {
                std::uint8_t c = codes[j + m];
                ok = c < 4;
                rc = (rc << 2) | static_cast<std::size_t>(3 - (ok ? c : 0));
            }
            if (ok)
                for (int p = 0; p < 3; ++p) rev[p] = model.coding_at(p, rc, 3 - b);
        }
        for (int f = 0; f < 3; ++f) {
            // Adding 3 keeps the unsigned subtraction from wrapping. For j = 7 and f = 2 the
            // forward position is 8 % 3 = 2 and the reverse one (2 + 3 - 1) % 3 = 1.
            sums.forward[f].add(w * fwd[(j + 3 - f) % 3]);
            sums.reverse[f].add(w * rev[(f + 3 - j % 3) % 3]);
        }
        if (b < 4) {
            context = ((context << 2) | b) & mask;
            ++known;
        } else {
            known = 0;
        }
    }
    return sums;
}

float site_score(const SiteModel& site, const std::vector<std::uint8_t>& codes, long anchor) {
    long n = static_cast<long>(codes.size());
    float score = 0;
    int prev = 4;
    for (int k = 0; k < site.length; ++k) {
        long j = anchor + site.offset + k;
        int b = j >= 0 && j < n ? codes[j] : 4;
        // From the second position on, the score depends on the base before, so one unknown base
        // silences its own position and the next.
        if (b < 4 && (k == 0 || prev < 4)) score += site.at(k, k == 0 ? 0 : prev, b);
        prev = b;
    }
    return score;
}

}  // namespace extended
