// Entry point of the bash edition: its go-script "vok.go" is sourced by the
// shell function of shell/vok.bash after the program ends.
#include "database/run.h"

int main(int argc, char** argv) { return vokMain(argc, argv); }
