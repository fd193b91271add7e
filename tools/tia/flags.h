#pragma once
// The two kinds by their command-line names, their flags, flag changes ("3,7-12:pass,target") and the
// flag files (CSV and JSON) that extract writes and pack reads.
#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "kinds.h"
#include "tiles.h"

// A wrong command line found after parsing: exit status 2.
class TUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Tiles and flag names, as given: "3,7-12:pass,target". The names are checked against a kind later,
// once the archive is loaded.
struct TFlagChange {
    std::vector<std::pair<std::int32_t, std::int32_t>> Tiles;  // first, last (inclusive)
    bool AllTiles = false;                                     // "all:pass": every tile of the archive
    std::vector<std::string> Names;                            // in lower case
};
// TUsageError for bad syntax or a name that is no flag of either kind. Names and "all" in any case.
TFlagChange ParseFlagChange(const std::string& text);
// The bits the names stand for in kind; TUsageError for a flag of the other kind.
std::uint8_t NamedFlagBits(const TKindInfo& kind, const std::vector<std::string>& names);

// The flag files: "csv" or "json" by the name's extension (any case); TUsageError for anything else.
std::string FlagFileFormat(const std::string& path);

// One row per tile: tile, the kind's two flags as 0/1, the whole attribute byte.
std::string FlagsCsv(const TAttrTiles& tiles);
nlohmann::ordered_json FlagsJson(const TAttrTiles& tiles);
// What a file in either format, written by FlagsCsv or FlagsJson or by hand, sets: tile -> byte. A row
// without its byte gets the byte its two flags make; a row with one must agree with its flags. Fails
// with an Exception naming the line or entry at fault.
std::map<std::int32_t, std::uint8_t> ReadFlagFile(const std::string& path, const TKindInfo& kind);
// The same from the text of a file in format ("csv" or "json"). A JSON nested deeper than a flag file's
// few levels is refused.
std::map<std::int32_t, std::uint8_t> ReadFlagText(const std::string& text, const std::string& format,
                                                  const TKindInfo& kind);

// Only the letters A to Z lowered: names and extensions on the command line.
std::string AsciiLower(std::string text);

// The whole file, for the flag files and an archive's stored bytes.
std::string ReadWholeFile(const std::string& path);

// JSON as text, with any invalid UTF-8 (a file name in another encoding) replaced.
std::string DumpJson(const nlohmann::ordered_json& json);
