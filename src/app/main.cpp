// orvellacite: the interactive program. It takes no command-line arguments;
// the platform stand-in reads its settings from the environment.
#include "app/program.h"
#include "platform/platform.h"

int main() {
    platform::init();
    return app::run_program();
}
