/*
 * Turns the facts about a picture that was read into report lines, then into text. ImportFindings
 * picks phrases and numbers without wording anything; PartText and LineText later ask the caller's
 * form function for each phrase and fill in the numbers, so one finding serves both the command
 * line and a window. Parts point at the constants below, which live as long as the program.
 */
#include "importreport.h"

#include "tiles.h"

namespace {

const TReportPhrase SizeHead = {"%1 x %2: %3", KORRABIN_TRANSLATE_NOOP("ImportReport", "%1 x %2：%3")};
const TReportPhrase Joiner = {", ", KORRABIN_TRANSLATE_NOOP("ImportReport", "，")};
const TReportPhrase ColumnFilled = {"column %1 filled with white",
                                    KORRABIN_TRANSLATE_NOOP("ImportReport", "第 %1 欄補成白色")};
const TReportPhrase ColumnsFilled = {"columns %1\u2013%2 filled with white",
                                     KORRABIN_TRANSLATE_NOOP("ImportReport", "第 %1–%2 欄補成白色")};
const TReportPhrase ColumnsAndRowsDropped = {"%1 columns and %2 rows dropped",
                                             KORRABIN_TRANSLATE_NOOP("ImportReport", "捨去 %1 欄與 %2 列")};
const TReportPhrase ColumnDropped = {"column %1 dropped", KORRABIN_TRANSLATE_NOOP("ImportReport", "捨去第 %1 欄")};
const TReportPhrase ColumnsDropped = {"columns %1\u2013%2 dropped",
                                      KORRABIN_TRANSLATE_NOOP("ImportReport", "捨去第 %1–%2 欄")};
const TReportPhrase RowDropped = {"row %1 dropped", KORRABIN_TRANSLATE_NOOP("ImportReport", "捨去第 %1 列")};
const TReportPhrase RowsDropped = {"rows %1\u2013%2 dropped",
                                   KORRABIN_TRANSLATE_NOOP("ImportReport", "捨去第 %1–%2 列")};
// The Caption names %2 before %1. Fill goes by the digit, so the numbers stay in the order lost,
// total for both forms.
const TReportPhrase TilesLost = {"%1 of %2 tiles lost",
                                 KORRABIN_TRANSLATE_NOOP("ImportReport", "%2 張圖片中失去 %1 張")};
const TReportPhrase AlphaDropped = {
    "%1 pixels not opaque: their alpha dropped, colours kept",
    KORRABIN_TRANSLATE_NOOP("ImportReport", "%1 個像素不是不透明：去掉透明度，保留顏色")};

// A range of one column or row takes the singular phrase with a single number; both ends are
// inclusive.
TReportPart Range(const TReportPhrase& one, const TReportPhrase& many, std::int64_t first, std::int64_t last) {
    return first == last ? TReportPart{&one, {first}} : TReportPart{&many, {first, last}};
}

// Replaces %1 ... %9 by the given texts; a % not followed by one of them stays.
std::string Fill(const std::string& format, const std::vector<std::string>& values) {
    std::string text;
    for (std::size_t i = 0; i < format.size(); ++i) {
        // Index of the value asked for: '1' gives 0. A character below '1' wraps to a huge number
        // and a % at the very end gets values.size(), so both fail the test below and the % is
        // copied.
        const std::size_t n = i + 1 < format.size() ? std::size_t(format[i + 1] - '1') : values.size();
        if (format[i] == '%' && n < values.size()) {
            // Inserted text is not scanned again, so a % inside a value stays as it is.
            text += values[n];
            ++i;
        } else {
            text += format[i];
        }
    }
    return text;
}

}  // namespace

std::vector<TReportLine> ImportFindings(const TReadFacts& facts, std::int32_t count) {
    const std::int64_t w = facts.Width, h = facts.Height;
    // Columns and rows are numbered from 0. With a 320-pixel sheet and 32-pixel tiles, a 300 x 70
    // picture has columns 300–319 filled and, as 70 % 32 is 6, rows 64–69 dropped.
    const std::int64_t extraCols = w > SheetWidth ? w - SheetWidth : 0, extraRows = h % TileSize;
    TReportLine size{&SizeHead, {w, h}, {}};
    if (w < SheetWidth) size.Parts.push_back(Range(ColumnFilled, ColumnsFilled, w, SheetWidth - 1));
    // When both are cut, one phrase gives the two amounts instead of two ranges.
    if (extraCols && extraRows)
        size.Parts.push_back({&ColumnsAndRowsDropped, {extraCols, extraRows}});
    else if (extraCols)
        size.Parts.push_back(Range(ColumnDropped, ColumnsDropped, SheetWidth, w - 1));
    else if (extraRows)
        size.Parts.push_back(Range(RowDropped, RowsDropped, h - extraRows, h - 1));
    // Counts whole tiles only: 700 x 64 holds 21 * 2 = 42, and if 20 are left the line says 22 of
    // 42 lost. A narrow picture can hold fewer than count, which is no loss.
    const std::int64_t tiles = (w / TileSize) * (h / TileSize);
    if (tiles > count) size.Parts.push_back({&TilesLost, {tiles - count, tiles}});
    std::vector<TReportLine> lines;
    if (!size.Parts.empty()) lines.push_back(std::move(size));
    // Without a head, LineText gives the parts alone, with no picture size before them.
    if (facts.NonOpaque) lines.push_back({nullptr, {}, {{&AlphaDropped, {std::int64_t(facts.NonOpaque)}}}});
    return lines;
}

std::string PhraseText(const TReportPhrase& phrase) { return phrase.Text; }

std::string PartText(const TReportPart& part, const TPhraseForm& form) {
    std::vector<std::string> numbers;
    for (const std::int64_t n : part.Numbers) numbers.push_back(std::to_string(n));
    return Fill(form(*part.Phrase), numbers);
}

std::string LineText(const TReportLine& line, const TPhraseForm& form) {
    std::string parts;
    // The joiner goes through form too, since its punctuation differs between the two forms.
    for (const TReportPart& part : line.Parts) parts += (parts.empty() ? "" : form(Joiner)) + PartText(part, form);
    if (!line.Head) return parts;
    std::vector<std::string> values;
    for (const std::int64_t n : line.HeadNumbers) values.push_back(std::to_string(n));
    // The joined parts come after the head's two numbers, which makes them %3.
    values.push_back(parts);
    return Fill(form(*line.Head), values);
}

// A phrase added above must also be listed here by hand, or the callers of this list miss it.
const std::vector<const TReportPhrase*>& ReportPhrases() {
    static const std::vector<const TReportPhrase*> phrases = {
        &SizeHead,       &Joiner,     &ColumnFilled, &ColumnsFilled, &ColumnsAndRowsDropped, &ColumnDropped,
        &ColumnsDropped, &RowDropped, &RowsDropped,  &TilesLost,     &AlphaDropped};
    return phrases;
}
