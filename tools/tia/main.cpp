/*
 * Hands the command line and the standard streams to RunTia, whose result becomes the exit status.
 */
#include <iostream>

#include "tia.h"

int main(int argc, char** argv) { return RunTia(argc, argv, std::cout, std::cerr); }
