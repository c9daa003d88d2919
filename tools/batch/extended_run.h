// The extended analysis of the batch: every input analysed whole by the
// extended engine, a long one in overlapping chunks whose genes are merged
// once, the work of --jobs threads split by inputs and by chunks. It writes
// the parts of worker folder 0 that write_outputs joins.
#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "batch/evidence.h"
#include "batch/extended_results.h"
#include "batch/inputs.h"
#include "batch/options.h"
#include "batch/records.h"

namespace batch {

// Chunks of a long sequence: CHUNK_LETTERS each, overlapping by
// CHUNK_OVERLAP; a sequence that fits is one chunk.
constexpr long CHUNK_LETTERS = 1000000;
constexpr long CHUNK_OVERLAP = 100000;

// The genes that chunks found, merged into one list for the whole
// sequence: a gene cut by an edge its chunk shares with another is dropped;
// of genes of different chunks overlapping on one strand, the one farther
// from such an edge is kept (the earlier chunk on a tie). `found[c]` holds
// the genes of chunk `chunks[c]` in the sequence's coordinates. Forward order.
std::vector<extended::Gene> merge_chunk_genes(const std::vector<Window>& chunks,
                                              const std::vector<std::vector<extended::Gene>>& found);

// The model file of the extended analysis: extended.model of --data, else
// of the current folder, else of the installed data folder.
std::filesystem::path extended_model_path(const BatchOptions& opt);

// Hands each input to the extended analysis as it comes: `feed` calls the
// function it is given once an input (see stream_inputs). The inputs are
// analysed in order into worker folder 0 of `work`, a wave of them at a
// time, so that memory holds one wave. Returns an exit status; errors are
// reported on standard error.
using FeedInputs = std::function<int(const TakeInput&)>;
int run_extended(const BatchOptions& opt, const std::filesystem::path& work, const Evidence& evidence,
                 const FeedInputs& feed);

}  // namespace batch
