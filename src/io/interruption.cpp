/*
 * Turns stop signals into a number that the run polls at points of its own choosing. The handler
 * only stores that number, and ordinary code later throws or winds down because of it.
 */
#include "io/interruption.h"

#include <csignal>
#include <initializer_list>

#include "text/runtime_error.h"

namespace corvane {

namespace {

volatile std::sig_atomic_t noted_signal = 0;
bool stopping = false;

void NoteSignal(int signal_number) { noted_signal = signal_number; }

}  // namespace

void SetUpSignals() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGXFSZ, &ignore, nullptr);

  // Without SA_RESTART, so that a read waiting on a pipe or terminal returns
  // and the run stops there.
  struct sigaction note {};
  note.sa_handler = NoteSignal;
  // Each signal's handler is dropped at its first delivery: a repeated SIGINT ends the process,
  // while a SIGTERM after a SIGINT is still noted and replaces the number.
  note.sa_flags = static_cast<int>(SA_RESETHAND);
  sigemptyset(&note.sa_mask);
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    ::sigaction(signal_number, &note, nullptr);
  }
}

void LetSignalsEndTheProcess() {
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) ::signal(signal_number, SIG_DFL);
  stopping = true;
}

bool StopIsPending() { return noted_signal != 0 && !stopping; }

int NotedInterruption() { return noted_signal; }

void StopIfInterrupted() {
  if (noted_signal != 0) throw RuntimeError(ErrorCode::Interrupted);
}

}  // namespace corvane
