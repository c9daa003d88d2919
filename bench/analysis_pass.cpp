// A whole analysis pass, drawing and results file included: on the example
// examples/ltbtnf.seq (8500 letters), on a real human genomic stretch of
// 9998 letters and on 1000 letters of it; the same passes with drawing off,
// as the batch tool runs them; and each stage of the pass by itself on the
// 9998 letters, drawing off.
#include <benchmark/benchmark.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "analysis/gene.h"
#include "analysis/hexamer.h"
#include "analysis/regions.h"
#include "analysis/report.h"
#include "analysis/workspace.h"
#include "sequence/seqread.h"
#include "platform/dos.h"
#include "platform/platform.h"
#include "screen/console.h"
#include "screen/windows.h"

namespace fs = std::filesystem;

namespace {

std::string sequence;  // the fixture's letters, upper case
std::string example;   // examples/ltbtnf.seq
std::string dictionary_source;

std::string read_letters(const fs::path& path) {
    std::ifstream in(path);
    std::string line, letters;
    std::getline(in, line);  // title
    while (std::getline(in, line))
        for (char c : line)
            if (std::isalpha(static_cast<unsigned char>(c))) letters += static_cast<char>(std::toupper(c));
    return letters;
}

// About half the bits set, the same bytes on every run.
void write_generated_dictionary(const fs::path& path) {
    std::vector<unsigned char> bytes(2097152);
    unsigned long long state = 0x2545F4914F6CDD1Dull;
    for (std::size_t i = 0; i < bytes.size(); i += 8) {
        state += 0x9E3779B97F4A7C15ull;
        unsigned long long z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        std::memcpy(&bytes[i], &z, 8);
    }
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
}

fs::path work;
bool drawing_now = true;

void start_platform(bool draw) {
    platform::Settings settings;
    settings.display = "headless";
    settings.drives['C' - 'A'] = work.string();
    settings.draw = draw;
    platform::init(settings);
    ini_okno();
    open_okno1(2, 78, 2, MAXY - 4, 0, 3, " ESC - continue/exit ", " Orvellacite K-tuple DNA Block Marker v2.0 ");
    drawing_now = draw;
}

// The work folder and the platform, drawing on or off.
void set_up(bool draw = true) {
    static bool done = false;
    if (done) {
        if (draw != drawing_now) start_platform(draw);
        return;
    }
    done = true;
    const fs::path src = ORV_SOURCE_DIR;
    sequence = read_letters(src / "tests/analysis/data/dj201g24_13501.seq");
    example = read_letters(src / "examples/ltbtnf.seq");

    work = fs::temp_directory_path() / ("orv-bench-analysis-" + std::to_string(getpid()));
    fs::create_directories(work);
    fs::copy_file(src / "tests/analysis/data/dj201g24_13501.seq", work / "STRETCH.SEQ",
                  fs::copy_options::overwrite_existing);
    for (const char* name : {"accep.mat", "donor.mat"}) {
        fs::path bundled = src / "data" / name;
        fs::copy_file(fs::exists(bundled) ? bundled : src / "tests/analysis/data" / name, work / name,
                      fs::copy_options::overwrite_existing);
    }
    fs::path bundled_dict = src / "data/PREP16_6.wrk";
    // ORV_BENCH_DICT=generated measures with the generated dictionary even
    // when the bundled one exists.
    const char* choice = std::getenv("ORV_BENCH_DICT");
    const bool generated = choice && std::string(choice) == "generated";
    if (!generated && fs::exists(bundled_dict) && fs::file_size(bundled_dict) == 2097152) {
        fs::copy_file(bundled_dict, work / "PREP16_6.wrk", fs::copy_options::overwrite_existing);
        dictionary_source = "data/PREP16_6.wrk";
    } else {
        write_generated_dictionary(work / "PREP16_6.wrk");
        dictionary_source = "generated, half the bits set";
    }

    start_platform(draw);
    FRR = dos::fopen("PREP16_6.wrk", "rb");
    FWRITE = dos::fopen("EXONS.RES", "w");
    if (!FRR || !FWRITE) {
        std::fprintf(stderr, "bench: cannot open the work files in %s\n", work.c_str());
        std::exit(1);
    }
}

void run_pass(benchmark::State& state, const std::string& letters) {
    const int length = static_cast<int>(letters.size());
    std::memcpy(POS1, letters.data(), letters.size());
    POS1[letters.size()] = 0;
    SEARCH_REGIONS(length, 0);  // warm: dictionary in memory, matrices loaded
    long reads = st_block_reads();
    for (auto _ : state) {
        std::memcpy(POS1, letters.data(), letters.size());
        POS1[letters.size()] = 0;
        std::rewind(FWRITE);
        SEARCH_REGIONS(length, 0);
        benchmark::DoNotOptimize(BIG_N_STORED);
    }
    state.counters["big"] = BIG_N_STORED;
    state.counters["small"] = N_STORED;
    state.counters["block_reads"] =
        benchmark::Counter(static_cast<double>(st_block_reads() - reads), benchmark::Counter::kAvgIterations);
    state.SetLabel(dictionary_source);
}

void BM_pass_ltbtnf(benchmark::State& state) {
    set_up();
    run_pass(state, example);
}
void BM_pass_9998(benchmark::State& state) {
    set_up();
    run_pass(state, sequence.substr(static_cast<std::size_t>(state.range(0)), 9998));
}
void BM_pass_1000(benchmark::State& state) {
    set_up();
    run_pass(state, sequence.substr(static_cast<std::size_t>(state.range(0)), 1000));
}

// The same passes, drawing off.
void BM_pass_nodraw_ltbtnf(benchmark::State& state) {
    set_up(false);
    run_pass(state, example);
}
void BM_pass_nodraw_9998(benchmark::State& state) {
    set_up(false);
    run_pass(state, sequence.substr(static_cast<std::size_t>(state.range(0)), 9998));
}
void BM_pass_nodraw_1000(benchmark::State& state) {
    set_up(false);
    run_pass(state, sequence.substr(static_cast<std::size_t>(state.range(0)), 1000));
}

// Stages of a pass over the 9998 letters, drawing off. Each one starts
// from the state a whole pass leaves and repeats only its own work.
constexpr int STAGE_LENGTH = 9998;

float stage_set_up() {
    set_up(false);
    std::memcpy(POS1, sequence.data(), STAGE_LENGTH);
    POS1[STAGE_LENGTH] = 0;
    std::rewind(FWRITE);
    SEARCH_REGIONS(STAGE_LENGTH, 0);
    return static_cast<float>(560.0 / STAGE_LENGTH);
}

void BM_stage_read(benchmark::State& state) {
    stage_set_up();
    int letters = 0;
    for (auto _ : state) {
        letters = READ_ONE_NUCL_SEQ("C:\\STRETCH.SEQ", SEQNAME, POS1, 9999, &FRAME_MAP[0][0]);
        benchmark::DoNotOptimize(letters);
    }
    state.counters["letters"] = letters;
}

void BM_stage_frame_maps(benchmark::State& state) {
    const float koeff = stage_set_up();
    for (auto _ : state) {
        std::memset(FRAME_MAP, 0, sizeof FRAME_MAP[0] * STAGE_LENGTH);
        pass_frame_maps(STAGE_LENGTH, koeff);
        benchmark::DoNotOptimize(FRAME_MAP);
    }
}

void BM_stage_sites(benchmark::State& state) {
    const float koeff = stage_set_up();
    for (auto _ : state) {
        pass_sites(STAGE_LENGTH, koeff);
        benchmark::DoNotOptimize(NSITEL);
    }
    state.counters["left"] = NSITEL;
    state.counters["right"] = NSITER;
}

void BM_stage_regions(benchmark::State& state) {
    const float koeff = stage_set_up();
    for (auto _ : state) {
        pass_big_regions(STAGE_LENGTH, koeff);
        benchmark::DoNotOptimize(BIG_N_STORED);
    }
    state.counters["big"] = BIG_N_STORED;
    pass_weight_profiles(STAGE_LENGTH, koeff);
    RESORT_BIG_WEIGHT();
}

// The small regions, their sort and the gene's dynamic programming.
void BM_stage_gene(benchmark::State& state) {
    stage_set_up();
    int chain = 0;
    for (auto _ : state) {
        chain = pass_gene();
        benchmark::DoNotOptimize(chain);
    }
    state.counters["small"] = N_STORED;
    state.counters["exons"] = chain;
}

// The weight profiles and the reports of the regions and the gene, on the
// screen and in the results file.
void BM_stage_output(benchmark::State& state) {
    const float koeff = stage_set_up();
    const int chain = pass_gene();
    // pass_gene leaves its scratch in FRAME_FUN: the profile of the regions again.
    pass_big_regions(STAGE_LENGTH, koeff);
    for (auto _ : state) {
        std::rewind(FWRITE);
        pass_weight_profiles(STAGE_LENGTH, koeff);
        REPORT_BIG_REGIONS(koeff);
        REPORT_GENE(chain, koeff);
        benchmark::DoNotOptimize(STROKA);
    }
}

}  // namespace

BENCHMARK(BM_pass_ltbtnf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_pass_9998)->Arg(0)->Unit(benchmark::kMillisecond);
// Letters 7301..8300 of the stretch: the first exons of the second gene.
BENCHMARK(BM_pass_1000)->Arg(7300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_pass_nodraw_ltbtnf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_pass_nodraw_9998)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_pass_nodraw_1000)->Arg(7300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_stage_read)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_stage_frame_maps)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_stage_sites)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_stage_regions)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_stage_gene)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_stage_output)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
