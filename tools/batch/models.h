// The gene models of the GFF3 and protein parts once every worker is done:
// where two windows of a tiled record found the same gene, one model is
// kept; models whose spliced CDS holds an internal stop are counted. The
// parts are read in order and each model is chosen as soon as no later one
// can overlap it, so that memory holds the models near the place reached.
#pragma once
#include <deque>
#include <string>
#include <vector>

#include "batch/inputs.h"
#include "batch/options.h"
#include "batch/parts.h"
#include "batch/records.h"

namespace batch {

// A gene model as its part names it.
struct ModelPlace {
    std::string seqid;        // as in the GFF3's first column (FASTA: the title's)
    int pass_no;              // the N of "SEQID.pN"
    char strand;              // '+' or '-'
    std::vector<Interval> exons;
};

// Of models found by different windows that overlap on one strand, the one
// whose exons lie farthest from an edge its window shares with another
// window is kept (the earlier pass on a tie). The models come in the order
// of the parts: by record, and within a record by window.
class ModelChoice {
public:
    // `records`: the records the windows were cut from (none without
    // --records); models of other seqids and of untiled records are kept.
    ModelChoice(const BatchOptions& opt, const std::vector<InputRecord>& records);
    // A line of pass `pass_no` of `seqid` was read: models that no model of
    // this pass or a later one can overlap are chosen.
    void reach(const std::string& seqid, int pass_no);
    // The next model; `marked`: it has an internal stop.
    void add(ModelPlace model, bool marked);
    // The end of the parts: every model is chosen.
    void finish();
    // Whether the earliest model not yet taken is kept; false while it
    // waits for models that may overlap it.
    bool take(bool* kept);

    size_t kept() const { return kept_; }                // models kept so far
    size_t kept_marked() const { return kept_marked_; }  // of them with an internal stop

private:
    struct Model {
        int pass_no;
        bool marked;
        long first, last;  // the span of its exons
        long distance;     // from the nearest shared window edge
        enum { waiting, kept, dropped } fate;
    };
    // Models of one strand that overlap one another, directly or through
    // others: their spans cover [first, last].
    struct Group {
        long first, last;
        std::vector<size_t> members;  // numbers of the models
    };
    void choose(const Group& group);
    void decide(Model* m, bool kept);
    void close_groups(long before);
    Model& model(size_t number) { return models_[number - first_number_]; }

    const std::vector<InputRecord>& records_;
    long tile_length_, tile_overlap_;
    size_t record_ = 0;        // the record of `seqid_` in `records_`, if tiled_
    std::string seqid_;        // the record being read
    bool tiled_ = false;       // it has two windows or more
    std::deque<Model> models_; // the models not yet taken, by number
    size_t first_number_ = 0;  // the number of models_.front()
    std::vector<Group> groups_[2];  // the open groups of each strand
    size_t kept_ = 0, kept_marked_ = 0;
};

// The lines of a GFF3 part (`gff3`) or a proteins part as the joined output
// has them: without those of the models dropped by the choice, in order,
// each given on once its model is chosen.
class ModelLines {
public:
    ModelLines(const BatchOptions& opt, const std::vector<InputRecord>& records, bool gff3);
    // The next line of the part (without its line end), written as `text`;
    // `out` gets what is now given on.
    void add(const std::string& line, const std::string& text, std::string* out);
    // The end of the parts.
    void finish(std::string* out);
    const ModelChoice& choice() const { return choice_; }

private:
    // A text of the part: one model's lines, or lines of none.
    struct Piece {
        bool model = false;
        std::string text;
    };
    void end_piece();
    void give(std::string* out);

    bool gff3_;
    ModelChoice choice_;
    Piece open_;                             // the piece being read
    ModelPlace open_model_{"", 0, '+', {}};  // its model (GFF3)
    bool open_marked_ = false;
    std::deque<Piece> pending_;  // pieces read, not yet given on
};

// Reads the parts `model_part` (GFF3 or proteins, `gff3`) of the batches
// at `places` and counts on standard error the kept models marked with an
// internal stop.
void count_marked_models(const BatchOptions& opt, const std::vector<InputRecord>& records,
                         const std::vector<PartPlace>& places, const char* model_part, bool gff3);

}  // namespace batch
