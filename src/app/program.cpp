#include "app/program.h"

#include "analysis/workspace.h"
#include "app/bankrun.h"
#include "app/menu.h"
#include "app/startup.h"
#include "app/userrun.h"
#include "screen/filepick.h"

namespace app {

int run_program() {
    start_up();
    switch (choose_source()) {
    case Source::abandoned:
        break;
    case Source::user_file:
        get_filename("*.seq", filename, sizeof filename);
        if (filename[0]) run_user_sequence(filename, filename, {nullptr, wait_for_esc, false, {}});
        break;
    case Source::bank_list:
        get_filename("*.nom", filename, sizeof filename);
        if (filename[0]) run_bank_list(filename);
        break;
    }
    shut_down();
    return 0;
}

}  // namespace app
