// The marker logs/.running exists while a run of the page is under way; one left behind
// means the previous run did not end cleanly.
#pragma once

namespace host {

// Answers whether the marker was there (logging one "unclean-exit" entry if so) and sets it
// for this run. False without a data folder; never fails.
bool check_unclean_exit();

// Removes the marker; every failure is ignored.
void mark_clean_exit();

}  // namespace host
