#pragma once
// What bringing a picture to a sheet did (columns filled or cut, rows cut, tiles lost, alpha dropped), in
// the words tia prints and the editor shows, translated: one table of phrases, each in both forms.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bitmap.h"
#include "translate.h"

// A phrase with %1, %2 ... for its numbers: Text as the command line prints it, Caption the window's
// source text (context "ImportReport"), whose English translation is Text.
struct TReportPhrase {
    const char* Text;
    const char* Caption;
};

struct TReportPart {
    const TReportPhrase* Phrase;
    std::vector<std::int64_t> Numbers;
};

// One line of the report: its parts, joined by ", " and put after the size line's head when it has one.
struct TReportLine {
    const TReportPhrase* Head = nullptr;  // "%1 x %2: %3", the picture's size and the parts
    std::vector<std::int64_t> HeadNumbers;
    std::vector<TReportPart> Parts;
};

// What the import rules did to a picture that held facts, leaving count tiles; empty for one that fit.
std::vector<TReportLine> ImportFindings(const TReadFacts& facts, std::int32_t count);

// The phrase's form to fill: its Text for the command line, a translated Caption for a window.
using TPhraseForm = std::function<std::string(const TReportPhrase&)>;
std::string PhraseText(const TReportPhrase& phrase);
// %1, %2 ... replaced by the numbers, in that form.
std::string PartText(const TReportPart& part, const TPhraseForm& form);
std::string LineText(const TReportLine& line, const TPhraseForm& form);

// Every phrase of the table, for the translation checks.
const std::vector<const TReportPhrase*>& ReportPhrases();
