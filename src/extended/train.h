// Estimating a Model from annotated sequences: the coding and non-coding
// Markov models, the site windows, the length distributions and the
// transition parameters.
#pragma once
#include <string>
#include <vector>

#include "extended/model.h"

namespace extended {

struct Interval {
    long begin = 0, end = 0;  // 0-based, half-open, forward strand
};

struct TrainingCds {
    std::vector<Interval> parts;  // transcript order
    bool reverse = false;
    bool partial = false;  // an end marked open in the annotation
    bool pseudo = false;   // a pseudogene: kept out of every count, and out of the non-coding DNA
};

struct TrainingSequence {
    std::string name;
    std::string sequence;
    std::vector<TrainingCds> cds;
    std::vector<Interval> excluded;  // held out: nothing inside is counted
};

struct TrainOptions {
    int order = 5;                 // Markov order of the coding and non-coding models
    double context_weight = 256;   // pseudocounts drawn from the next lower order
    double site_pseudocounts = 4;  // pseudocounts of each site window position
    int acceptor_offset = -26, acceptor_length = 30;
    int donor_offset = -4, donor_length = 14;
    int start_offset = -10, start_length = 16;
    int stop_offset = -3, stop_length = 12;
    double intergenic_mean = 0;    // 0: measured from the sequences
    double coding_weight = 0.9, site_weight = 1.0, exon_bonus = 0.0, partial_log_p = -20.0;
};

// What the training used and left out.
struct TrainReport {
    long cds = 0, used = 0, duplicates = 0, pseudo = 0, held_out = 0, partial = 0;
    long bad_length = 0, bad_start = 0, bad_stop = 0, internal_stop = 0, bad_splice = 0, unknown_bases = 0;
    long genes = 0, single = 0, introns = 0, coding_bases = 0, noncoding_bases = 0;
    long acceptors = 0, donors = 0;
};

// False with a message when nothing usable remains or the data are too
// few for the order asked.
bool train_model(const std::vector<TrainingSequence>& sequences, const TrainOptions& options, Model& model,
                 TrainReport& report, std::string& error);

}  // namespace extended
