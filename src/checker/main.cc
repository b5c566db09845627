/*
 * Passes the command line to runCapacityCheck and exits with the status it returns.
 */
#include "checker/run_check.h"

int main(int argc, char** argv) { return capacity::check::runCapacityCheck(argc, argv); }
