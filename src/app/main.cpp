/*
 * Passes the command line to runProgram and returns its result as the exit code.
 */
#include "app/ProgramEntry.h"

int main(int argc, char** argv) { return tarvonel::runProgram(argc, argv); }
