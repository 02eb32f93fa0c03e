/*
 * Hands the command line to RunCorvane; if that returns, the status is 0.
 */
#include "driver/corvane.h"

int main(int argc, char** argv) { corvane::RunCorvane(argc, argv); }
