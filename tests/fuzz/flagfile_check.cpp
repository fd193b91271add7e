/*
 * Reads the input as flag text, writes the resulting tile-to-byte map out as CSV and as JSON, and
 * reads each back, expecting an equal map. Text refused at first ends the check quietly; a refusal
 * or difference on the way back becomes a finding.
 */
#include <string>

#include "errors.h"
#include "flags.h"
#include "fuzz_checks.h"

namespace {

// The map as a flag file of the format, rows in tile order, as a designer might write it by hand.
std::string Written(const std::map<std::int32_t, std::uint8_t>& bytes, const TKindInfo& kind, bool csv) {
    std::string text = csv ? std::string("tile,") + kind.Flags[0].Name + "," + kind.Flags[1].Name + ",byte\n" : "[";
    for (const auto& [tile, byte] : bytes) {
        const std::string t = std::to_string(tile), b = std::to_string(byte);
        if (csv) {
            // Tile 5 with byte 6 gives 5,0,1,6: the two low bits, then the whole value.
            text += t + "," + std::to_string(byte & 1) + "," + std::to_string(byte >> 1 & 1) + "," + b + "\n";
        } else {
            // The opening bracket alone has size 1, so the first entry gets no comma. The second
            // flag reaches the reader only through the byte.
            text += std::string(text.size() > 1 ? "," : "") + "{\"tile\":" + t + ",\"" + kind.Flags[0].Name + "\":" +
                    (byte & 1 ? "true" : "false") + ",\"byte\":" + b + "}";
        }
    }
    return csv ? text : text + "]";
}

}  // namespace

void CheckFlagFile(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return;
    const bool csv = data[0] & 1;
    const TKindInfo& kind = data[0] & 2 ? ItemsKind : TerrainKind;
    // The early return keeps size - 1 from wrapping; a lone first byte gives empty text.
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::map<std::int32_t, std::uint8_t> bytes;
    try {
        bytes = ReadFlagText(text, csv ? "csv" : "json", kind);
    } catch (const Exception&) {
        return;  // refused with a message naming the line or entry
    }
    for (const bool again : {true, false}) {
        std::map<std::int32_t, std::uint8_t> back;
        try {
            back = ReadFlagText(Written(bytes, kind, again), again ? "csv" : "json", kind);
        } catch (const Exception& e) {
            Finding("what a flag file read does not read back when written again: " + e.Message());
        }
        if (back != bytes) Finding("a flag file read changes when written and read again");
    }
}
