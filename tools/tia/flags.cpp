/*
 * Converts tiles' attribute bytes to and from CSV and JSON flag files, and parses the
 * "tiles:flags" argument of a command. Both readers collect each tile in a TFlagRow and pass it to
 * AddRow, which settles the byte and refuses bad or repeated tiles; the reader then puts the line
 * or entry in front of the message. What FlagsCsv and FlagsJson write is in the form the readers
 * take. Throughout, a kind's first flag is bit value 1 and its second is 2. Tile numbers are not
 * checked here against the count of a set, so callers must do that before they index with them.
 */
#include "flags.h"

#include <charconv>
#include <optional>
#include <sstream>

#include "errors.h"
#include "streams.h"

namespace {

// Tells a flag of the other kind from a word that is no flag, so the message can say which it is.
// The match is exact: ParseFlagChange lowers the case first, while the file readers do not, so
// "Pass" is refused in a file.
const TKindInfo* KindOfFlag(const std::string& name) {
    for (const TKindInfo& kind : TileKinds)
        if (name == kind.Flags[0].Name || name == kind.Flags[1].Name) return &kind;
    return nullptr;
}

// Which bit of kind the name is; -1 when it is none of its two.
int FlagBit(const TKindInfo& kind, const std::string& name) {
    // The result is a position and not a mask: 1 stands for the second flag, whose bit value is 1
    // << 1 = 2.
    for (int bit = 0; bit < 2; ++bit)
        if (name == kind.Flags[bit].Name) return bit;
    return -1;
}

std::string OtherKindMessage(const std::string& name, const TKindInfo& kind) {
    return "flag \"" + name + "\" is not one of " + kind.Name + " (" + kind.Flags[0].Name + ", " + kind.Flags[1].Name +
           ")";
}

// Empty parts are kept: "4,1,," gives "4", "1", "" and "". Empty text gives one empty part, so the
// result has at least one element and ReadCsv can look at cells[0] without a check.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    for (;;) {
        const auto at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

// A whole decimal number that fits the type, nothing else.
template <class T>
std::optional<T> Number(const std::string& text) {
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it can't use, so the end test is what refuses "12x".
    // A value too large for T sets ec. A minus sign is accepted, but a plus sign or a leading
    // blank is not.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::uint8_t ByteOf(bool flag0, bool flag1) { return std::uint8_t((flag0 ? 1 : 0) | (flag1 ? 2 : 0)); }

// One tile's row of a flag file; the file's reader checks each row the same way.
struct TFlagRow {
    // AddRow refuses -1, so a row whose number was never set can't pass for tile 0.
    std::int64_t Tile = -1;
    // Unset is not the same as false: beside a byte, an unset flag is not compared with it;
    // without a byte, it counts as false.
    std::optional<bool> Flag[2];
    // Wider than a byte so that a value such as 256 reaches AddRow's range check and does not wrap
    // to 0.
    std::optional<std::int64_t> Byte;
};

void AddRow(std::map<std::int32_t, std::uint8_t>& bytes, const TFlagRow& row) {
    // The range is tested on the 64-bit value, before the cast to the map's 32-bit key could
    // change it.
    if (row.Tile < 0 || row.Tile > INT32_MAX) throw Exception("tile " + std::to_string(row.Tile) + " is out of range");
    std::uint8_t byte = ByteOf(row.Flag[0].value_or(false), row.Flag[1].value_or(false));
    // A given byte wins over the flags, for it can carry bits that no flag names; the flags that
    // are set only have to agree with it. Byte 6 with the first flag false and the second true is
    // stored as 6, because 6 & 1 is 0 and 6 >> 1 & 1 is 1. With the first flag true it is refused.
    if (row.Byte) {
        if (*row.Byte < 0 || *row.Byte > 255) throw Exception("byte " + std::to_string(*row.Byte) + " is out of range");
        byte = std::uint8_t(*row.Byte);
        for (int bit = 0; bit < 2; ++bit)
            if (row.Flag[bit] && *row.Flag[bit] != bool(byte >> bit & 1))
                throw Exception("byte " + std::to_string(byte) + " does not match the flags");
    }
    // emplace leaves an existing entry alone and reports false, so a second row for a tile is an
    // error even when its byte is the same.
    if (!bytes.emplace(std::int32_t(row.Tile), byte).second)
        throw Exception("tile " + std::to_string(row.Tile) + " is listed twice");
}

// Plain integers split at commas: no quoting or escapes to handle, so no CSV library is needed.
std::map<std::int32_t, std::uint8_t> ReadCsv(const std::string& text, const TKindInfo& kind) {
    std::map<std::int32_t, std::uint8_t> bytes;
    std::istringstream lines(text);
    std::string line;
    // 0 until the header has been read, then 3 or 4: the number of cells each later row must have.
    std::size_t columns = 0;
    // Blank lines are counted though they are skipped, so the number in a message is the line's
    // place in the file.
    for (int number = 1; std::getline(lines, line); ++number) {
        // getline splits at '\n' only; in a file with CRLF ends the '\r' would otherwise stick to
        // the last cell and fail its check.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        const std::string where = "line " + std::to_string(number) + ": ";
        const std::vector<std::string> cells = Split(line, ',');
        if (columns == 0) {
            // The header names the kind's flags, so a file of the other kind is caught here.
            for (std::size_t i = 1; i < cells.size() && i < 3; ++i)
                if (FlagBit(kind, cells[i]) < 0 && KindOfFlag(cells[i]))
                    throw Exception(where + OtherKindMessage(cells[i], kind));
            const bool header = cells.size() >= 3 && cells.size() <= 4 && cells[0] == "tile" &&
                                cells[1] == kind.Flags[0].Name && cells[2] == kind.Flags[1].Name &&
                                (cells.size() == 3 || cells[3] == "byte");
            if (!header)
                throw Exception(where + "the header must be \"tile," + kind.Flags[0].Name + "," + kind.Flags[1].Name +
                                "\" or \"tile," + kind.Flags[0].Name + "," + kind.Flags[1].Name + ",byte\"");
            columns = cells.size();
            continue;
        }
        // Under a four-column header, "5,1,0," is accepted and "5,1,0" is not: the byte may be
        // empty, but its comma must be there.
        if (cells.size() != columns)
            throw Exception(where + std::to_string(cells.size()) + " fields, expected " + std::to_string(columns));
        TFlagRow row;
        const auto tile = Number<std::int64_t>(cells[0]);
        if (!tile) throw Exception(where + "tile \"" + cells[0] + "\" is not a number");
        row.Tile = *tile;
        for (int bit = 0; bit < 2; ++bit) {
            const std::string& cell = cells[std::size_t(bit) + 1];
            if (cell != "0" && cell != "1")
                throw Exception(where + kind.Flags[bit].Name + " must be 0 or 1, not \"" + cell + "\"");
            row.Flag[bit] = cell == "1";
        }
        // With an empty cell row.Byte stays unset and AddRow builds the byte from the flags;
        // "5,1,0," stores 1 for tile 5.
        if (columns == 4 && !cells[3].empty()) {
            const auto byte = Number<std::int64_t>(cells[3]);
            if (!byte) throw Exception(where + "byte \"" + cells[3] + "\" is not a number");
            row.Byte = *byte;
        }
        try {
            AddRow(bytes, row);
        } catch (const Exception& e) {
            throw Exception(where + e.Message());
        }
    }
    // Reached with 0 when the text is empty or has only blank lines. A header without rows is
    // valid and gives an empty map.
    if (columns == 0) throw Exception("no header line");
    return bytes;
}

// A flag file is an array of flat objects: two levels. Deeper nesting is refused while parsing, before a
// document exists whose destruction or copy would recurse once per level.
constexpr int MaxJsonDepth = 8;

std::map<std::int32_t, std::uint8_t> ReadJson(const std::string& text, const TKindInfo& kind) {
    nlohmann::json doc;
    const nlohmann::json::parser_callback_t bound = [](int depth, nlohmann::json::parse_event_t event,
                                                       nlohmann::json&) {
        // The outermost array starts at depth 0 and its objects at 1, so eight levels pass and the
        // ninth is refused. This Exception is not one of the JSON library's, so it goes past the
        // catch below with its own text.
        if (depth >= MaxJsonDepth && (event == nlohmann::json::parse_event_t::object_start ||
                                      event == nlohmann::json::parse_event_t::array_start))
            throw Exception("the JSON is nested deeper than " + std::to_string(MaxJsonDepth) +
                            " levels; a flag file is an array of objects");
        // Returning false would drop the value from the document without an error.
        return true;
    };
    try {
        doc = nlohmann::json::parse(text, bound);
    } catch (const nlohmann::json::exception& e) {
        throw Exception(e.what());
    }
    if (!doc.is_array()) throw Exception("the JSON must be an array of objects");
    std::map<std::int32_t, std::uint8_t> bytes;
    for (std::size_t i = 0; i < doc.size(); ++i) {
        const std::string where = "entry " + std::to_string(i) + ": ";
        const nlohmann::json& entry = doc[i];
        if (!entry.is_object()) throw Exception(where + "not an object");
        // A fresh row per entry, so nothing carries over from the one before. Flags may be left
        // out here, unlike in CSV: {"tile": 4} stores 0 for tile 4.
        TFlagRow row;
        for (const auto& [key, value] : entry.items()) {
            if (key == "tile" || key == "byte") {
                // True for signed and unsigned integers; 3.0 is parsed as a floating-point number
                // and refused.
                if (!value.is_number_integer()) throw Exception(where + "\"" + key + "\" must be an integer");
                // Unsigned values past the signed range read as negative here and are refused as such.
                const auto number = value.get<std::int64_t>();
                if (key == "tile")
                    row.Tile = number;
                else
                    row.Byte = number;
            } else if (const int bit = FlagBit(kind, key); bit >= 0) {
                if (!value.is_boolean()) throw Exception(where + "\"" + key + "\" must be true or false");
                row.Flag[bit] = value.get<bool>();
            } else if (KindOfFlag(key)) {
                throw Exception(where + OtherKindMessage(key, kind));
            } else {
                throw Exception(where + "unknown field \"" + key + "\"");
            }
        }
        // Without this test AddRow would complain about tile -1, a number the file does not
        // contain.
        if (!entry.contains("tile")) throw Exception(where + "no \"tile\"");
        try {
            AddRow(bytes, row);
        } catch (const Exception& e) {
            throw Exception(where + e.Message());
        }
    }
    return bytes;
}

}  // namespace

// Works on bytes and ignores the locale: only A to Z change, and the bytes of UTF-8 letters pass
// through.
std::string AsciiLower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return text;
}

// "3,7-12:pass,target" gives the ranges 3-3 and 7-12 and the two names. "all" sets AllTiles and
// may stand beside ranges. The archive's kind is not known here, so names of both kinds get
// through; NamedFlagBits refuses those that don't fit.
TFlagChange ParseFlagChange(const std::string& text) {
    const auto colon = text.find(':');
    const std::string example = " (e.g. \"3,7-12:pass,target\")";
    if (colon == std::string::npos)
        throw TUsageError("\"" + text + "\": tiles and flags must be split by ':'" + example);
    TFlagChange change;
    for (const std::string& item : Split(text.substr(0, colon), ',')) {
        if (AsciiLower(item) == "all") {
            change.AllTiles = true;
            continue;
        }
        const auto dash = item.find('-');
        // Without a dash, substr takes the whole item and last becomes a copy of first, so a
        // single tile is a range of one. "-5" has its dash at 0 and leaves first empty, so it is
        // refused, as is "7-".
        const auto first = Number<std::int32_t>(item.substr(0, dash));
        const auto last = dash == std::string::npos ? first : Number<std::int32_t>(item.substr(dash + 1));
        // The two optionals are tested before they are read. last needs no test against 0, since
        // it may not be below first.
        if (!first || !last || *first < 0 || *last < *first)
            throw TUsageError("\"" + text + "\": \"" + item + "\" is no tile number or range" + example);
        change.Tiles.emplace_back(*first, *last);
    }
    for (const std::string& given : Split(text.substr(colon + 1), ',')) {
        const std::string name = AsciiLower(given);
        if (!KindOfFlag(name))
            throw TUsageError("\"" + text + "\": \"" + given +
                              "\" is no flag (terrain: pass, target; items: push, box)");
        // The lowered name is stored, because FlagBit later compares it exactly.
        change.Names.push_back(name);
    }
    return change;
}

// The first flag gives 1, the second 2 and both 3. A repeated name changes nothing, and an empty
// list gives 0.
std::uint8_t NamedFlagBits(const TKindInfo& kind, const std::vector<std::string>& names) {
    std::uint8_t mask = 0;
    for (const std::string& name : names) {
        const int bit = FlagBit(kind, name);
        if (bit < 0) throw TUsageError(OtherKindMessage(name, kind));
        mask |= std::uint8_t(1u << bit);
    }
    return mask;
}

std::string FlagFileFormat(const std::string& path) {
    // The last dot decides, so "flags.old.JSON" is "json". A path without a dot gets an empty
    // extension and is refused.
    const auto dot = path.rfind('.');
    const std::string ext = AsciiLower(dot == std::string::npos ? "" : path.substr(dot + 1));
    if (ext == "csv" || ext == "json") return ext;
    throw TUsageError("\"" + path + "\": a flag file must end in .csv or .json");
}

// The byte column keeps bits the two flag columns can't show: byte 6 of tile 0 becomes "0,0,1,6",
// which ReadCsv turns back into 6.
std::string FlagsCsv(const TAttrTiles& tiles) {
    const TKindInfo& kind = KindOf(tiles);
    std::string text = std::string("tile,") + kind.Flags[0].Name + "," + kind.Flags[1].Name + ",byte\n";
    for (std::int32_t i = 0; i < tiles.Count(); ++i) {
        const std::uint8_t byte = tiles.GetAttr(i);
        text += std::to_string(i) + "," + std::to_string(byte & 1) + "," + std::to_string(byte >> 1 & 1) + "," +
                std::to_string(byte) + "\n";
    }
    return text;
}

nlohmann::ordered_json FlagsJson(const TAttrTiles& tiles) {
    const TKindInfo& kind = KindOf(tiles);
    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    for (std::int32_t i = 0; i < tiles.Count(); ++i) {
        const std::uint8_t byte = tiles.GetAttr(i);
        // The casts to bool matter: without them the flags would be written as 0 and 1, which
        // ReadJson refuses.
        rows.push_back({{"tile", i},
                        {kind.Flags[0].Name, bool(byte & 1)},
                        {kind.Flags[1].Name, bool(byte >> 1 & 1)},
                        {"byte", byte}});
    }
    return rows;
}

std::map<std::int32_t, std::uint8_t> ReadFlagFile(const std::string& path, const TKindInfo& kind) {
    return ReadFlagText(ReadWholeFile(path), FlagFileFormat(path), kind);
}

std::map<std::int32_t, std::uint8_t> ReadFlagText(const std::string& text, const std::string& format,
                                                  const TKindInfo& kind) {
    // Whatever is not "csv" is read as JSON, so format should be a result of FlagFileFormat.
    return format == "csv" ? ReadCsv(text, kind) : ReadJson(text, kind);
}

std::string ReadWholeFile(const std::string& path) {
    TFileReadStream stream(path);
    std::string text(std::size_t(stream.Remaining()), '\0');
    stream.ReadBuffer(text.data(), text.size());
    return text;
}

// Text that is not valid UTF-8, as a file name can be, gets replacement characters; the library's
// default would throw in the middle of a report. Non-ASCII letters are written as they are, not as
// escapes.
std::string DumpJson(const nlohmann::ordered_json& json) {
    return json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}
