// Entry point of the plain DOS edition and of the 16-bit edition: the run
// leaves the drive and directory it went to selected, where on DOS they
// outlive the program.
#include "database/run.h"

int main(int argc, char** argv) { return vokMain(argc, argv); }
