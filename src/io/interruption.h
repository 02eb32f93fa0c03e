#pragma once

namespace corvane {

// SIGINT, SIGTERM and SIGHUP are noted instead of ending the process at
// once, so the run can stop the way the error trap does at its next read:
// what was formed is written out. A second signal ends the process at once.
// A file-size limit's SIGXFSZ is ignored, so the write fails with an errno.
void SetUpSignals();

// From now on SIGINT, SIGTERM and SIGHUP end the process at once: the run
// is already stopping, and what it writes out on its way is no longer
// stopped by the signal noted.
void LetSignalsEndTheProcess();

// True when a signal has been noted and the run has not yet begun to stop.
bool StopIsPending();

// The signal that asked the run to stop, or 0.
int NotedInterruption();

// Raises the RuntimeError that stops the run once a signal has been noted.
void StopIfInterrupted();

}  // namespace corvane
