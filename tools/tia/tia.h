#pragma once
// The tia command line: tile archives inspected, checked, unpacked, packed and re-flagged without a window.
#include <iosfwd>

// Runs one command line. Returns the exit status: 0 done, 1 a file failed (to load, to be written, or a
// check found a bad archive), 2 the command line was wrong. Nothing is written on any failure.
int RunTia(int argc, const char* const* argv, std::ostream& out, std::ostream& err);
