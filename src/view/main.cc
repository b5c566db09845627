// src/view: the program capacity_view, a thin main over one runner per mode.

#include "view/run.h"

int main(int argc, char** argv) { return capacity::view::runCapacityView(argc, argv); }
