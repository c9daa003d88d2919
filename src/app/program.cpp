#include "app/program.h"

#include <cstdio>
#include <string>

#include "analysis/workspace.h"
#include "app/bankrun.h"
#include "app/extendedrun.h"
#include "app/menu.h"
#include "app/startup.h"
#include "app/userrun.h"
#include "screen/filepick.h"

namespace app {

int run_program(const ProgramOptions& options) {
    extended::Model model;
    if (options.extended) {
        std::string error;
        if (!load_extended_model(model, error)) {
            std::fprintf(stderr, "orvellacite: %s\n", error.c_str());
            return 1;
        }
    }
    UserRunHooks hooks;
    hooks.wait = wait_for_esc;
    std::function<void(int)> bank_pass;
    if (options.extended) {
        hooks.pass = [&](const PassInfo& p) { run_extended_pass(model, p.length, p.strand == Strand::inverted); };
        bank_pass = [&](int length) { run_extended_pass(model, length, false); };
    }
    start_up();
    switch (choose_source()) {
    case Source::abandoned:
        break;
    case Source::user_file:
        get_filename("*.seq", filename, sizeof filename);
        if (filename[0]) run_user_sequence(filename, filename, hooks);
        break;
    case Source::bank_list:
        get_filename("*.nom", filename, sizeof filename);
        if (filename[0]) run_bank_list(filename, bank_pass);
        break;
    }
    shut_down();
    return 0;
}

}  // namespace app
