// Runs the program's own analysis pass headless, as the user-sequence run
// does, and reads back the big regions and the assembled gene.
#include <cstdio>
#include <cstring>
#include <vector>

#include "analysis/workspace.h"
#include "evaluate.h"
#include "platform/datadir.h"
#include "platform/platform.h"
#include "screen/console.h"
#include "screen/windows.h"
#include "splice/matrix.h"

namespace evaluate {

bool setup_analysis(const std::string& dictionary, const std::string& matrix_dir, std::string& error) {
    platform::Settings s;
    s.display = "headless";
    s.mouse = "none";
    s.drives['C' - 'A'] = matrix_dir;  // accep.mat and donor.mat are opened on the current drive
    platform::init(s);
    platform::set_data_dir(matrix_dir.c_str());
    for (const char* name : {"accep.mat", "donor.mat"}) {
        std::string path = matrix_dir + "/" + name;
        std::FILE* f = std::fopen(path.c_str(), "r");
        if (!f) {
            error = path + ": cannot open";
            return false;
        }
        std::fclose(f);
    }
    FRR = std::fopen(dictionary.c_str(), "rb");
    if (!FRR) {
        error = dictionary + ": cannot open";
        return false;
    }
    FWRITE = std::tmpfile();
    if (!FWRITE) {
        error = "cannot create a scratch results file";
        return false;
    }
    ini_okno();
    open_okno1(2, 78, 2, MAXY - 4, 0, 3, " ESC - continue/exit ", " Orvellacite K-tuple DNA Block Marker v2.0 ");
    return true;
}

PassResult analyse(const std::string& seq) {
    PassResult r;
    int n = static_cast<int>(seq.size());
    std::memcpy(POS1, seq.data(), static_cast<std::size_t>(n));
    POS1[n] = 0;
    NFT = 0;
    BIG_N_STORED = 0;
    N_STORED = 0;
    exc_vect[0] = 0;
    clrscr();
    std::rewind(FWRITE);  // the report is not needed; keep the scratch file small
    SEARCH_REGIONS(n, 0);
    for (int k = 0; k < BIG_N_STORED; ++k)
        r.big.push_back({BIG_REGIONS_STORAGE[k][REG_FIRST], BIG_REGIONS_STORAGE[k][REG_LAST], BIG_REGIONS_STORAGE[k][REG_FRAME]});
    // A gene exists only when small regions were stored. exc_vect[0] is
    // the chain's last exon; exc_ref leads back to its first.
    if (N_STORED > 0 && exc_vect[0] > 0) {
        std::vector<int> rows;
        for (int k = exc_vect[0]; k > 0 && static_cast<int>(rows.size()) < GENE_MAX; k = exc_ref[k - 1]) rows.push_back(k - 1);
        for (auto it = rows.rbegin(); it != rows.rend(); ++it)
            r.gene.push_back({REGIONS_STORAGE[*it][REG_FIRST], REGIONS_STORAGE[*it][REG_LAST], REGIONS_STORAGE[*it][REG_FRAME]});
    }
    return r;
}

}  // namespace evaluate
