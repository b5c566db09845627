/*
 * Program entry: the exit status is whatever the capacity run returns.
 */
#include "cli/run.h"

int main(int argc, char** argv) { return capacity::cli::runCapacityAnalysis(argc, argv); }
