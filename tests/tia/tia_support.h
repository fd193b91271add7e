#pragma once
// Running tia's commands in-process, and sheets in the header forms and compressions tia reports.
#include <string>
#include <utility>
#include <vector>

#include "bmp_bytes.h"
#include "fixtures.h"

struct TRun {
    int Status;
    std::string Out;
    std::string Err;
};
TRun Tia(const std::vector<std::string>& args);
// Runs a shell command line in a process of its own; its exit status and standard output.
std::pair<int, std::string> Shell(const std::string& command);

// Sheets of whole tile rows, 320 pixels wide.
Bytes Rle8Sheet(int rows);
Bytes V5Sheet(int rows);        // 124-byte header, 24 bits
Bytes CoreSheet(int rows);      // 12-byte OS/2 core header, 4 bits
Bytes BitFieldSheet(int rows);  // 16 bits, 5-6-5 masks

// A terrain or item archive of count tiles on sheet, attribute bytes using all eight bits.
Bytes Archive(const std::string& kind, std::int32_t count, const Bytes& sheet, std::uint8_t seed = 0);
