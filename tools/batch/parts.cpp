/*
 * Gives readers one way to a batch's parts, whether they are files in a folder or scratch streams
 * shared by the whole run. ScratchParts holds its streams from open until its destructor, so
 * close_part closes only folder files.
 */
#include "batch/parts.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "common/scratch_file.h"

namespace batch {

ScratchParts::~ScratchParts() {
    for (std::FILE* f : {results_, gff3_, proteins_, genes_}) {
        if (f && !(f == results_ && results_are_output_)) std::fclose(f);
    }
}

bool ScratchParts::open(const BatchOptions& opt, std::FILE* results_output) {
    // An unwanted part counts as made, so the chain below stops only at a wanted part that fails.
    // Streams made before that are closed by the destructor.
    auto make = [](bool wanted, std::FILE** f) {
        if (wanted) *f = scratch_file::open();
        return !wanted || *f;
    };
    results_are_output_ = results_output != nullptr;
    if (results_output) results_ = results_output;
    return (results_ || make(true, &results_)) && make(!opt.gff3.empty(), &gff3_) &&
           make(!opt.proteins.empty(), &proteins_) && make(opt.compare || !opt.overview.empty(), &genes_);
}

std::FILE* ScratchParts::file(const char* name) const {
    if (std::strcmp(name, RESULTS_PART) == 0) return results_;
    if (std::strcmp(name, GFF3_PART) == 0) return gff3_;
    if (std::strcmp(name, PROTEINS_PART) == 0) return proteins_;
    if (std::strcmp(name, GENES_PART) == 0) return genes_;
    return nullptr;
}

std::string PartPlace::where() const { return scratch ? "a scratch file" : dir.string(); }

std::FILE* open_part(const PartPlace& place, const char* name) {
    if (!place.scratch) return std::fopen((place.dir / name).c_str(), "rb");
    std::FILE* f = place.scratch->file(name);
    // The stream was last used for writing, so it must be flushed and repositioned before it is
    // read. Going back to the start also lets one part be read several times.
    if (!f || std::fflush(f) != 0 || std::fseek(f, 0, SEEK_SET) != 0) return nullptr;
    return f;
}

void close_part(const PartPlace& place, std::FILE* part) {
    if (part && !place.scratch) std::fclose(part);
}

bool for_each_line(std::FILE* in, const std::function<void(const std::string&)>& line) {
    char* buf = nullptr;
    size_t size = 0;
    std::string text;
    // getline grows and reuses one buffer, freed after the loop. A last line without a line end is
    // still passed on, and a blank line arrives as an empty string.
    for (ssize_t n; (n = getline(&buf, &size, in)) > 0;) {
        text.assign(buf, size_t(n));
        if (text.back() == '\n') text.pop_back();
        line(text);
    }
    std::free(buf);
    return !std::ferror(in);
}

}  // namespace batch
