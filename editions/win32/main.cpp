// Entry point of the Windows command-prompt edition.
#include "database/run.h"

int main(int argc, char** argv) { return vokMain(argc, argv); }
