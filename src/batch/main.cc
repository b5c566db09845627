/*
 * Passes argc and argv to runAssessMany and exits with its result.
 */
#include "batch/run.h"

int main(int argc, char** argv) { return capacity::batch::runAssessMany(argc, argv); }
