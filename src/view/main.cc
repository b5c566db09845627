#include "view/run.h"

int main(int argc, char** argv) { return capacity::view::runCapacityView(argc, argv); }
