// The source menu: a user sequence file or a list of bank entries.
#pragma once

namespace app {

enum class Source { abandoned, user_file, bank_list };

// Shows the two-line menu and lets the user choose a line with Enter.
// Esc abandons. The menu window is closed when a line was chosen; when the
// menu is abandoned it stays open, as the top window that shutdown closes.
Source choose_source();

}  // namespace app
