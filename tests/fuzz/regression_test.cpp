// Every fuzz check on its committed seeds (among them what the campaigns kept) and on every input a
// campaign found (regressions/<target>/): the ordinary build and the sanitizer build run what the fuzzer ran.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <vector>

#include "fuzz_checks.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> FilesIn(const fs::path& dir, const std::string& extension = "") {
    std::vector<fs::path> files;
    std::error_code missing;  // a target without findings has no folder yet
    for (const auto& entry : fs::directory_iterator(dir, missing))
        if (entry.is_regular_file() && (extension.empty() || entry.path().extension() == extension))
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

void RunOn(void (*check)(const std::uint8_t*, std::size_t), const std::vector<fs::path>& files) {
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        try {
            check(bytes.data(), bytes.size());
        } catch (const std::exception& e) {
            ADD_FAILURE() << file << ": " << e.what();
        }
    }
}

const fs::path Inputs = FUZZ_INPUTS;

struct TTarget {
    const char* Name;
    void (*Check)(const std::uint8_t*, std::size_t);
    std::vector<fs::path> Seeds;
};

void PrintTo(const TTarget& target, std::ostream* out) { *out << target.Name; }

// The BMP target starts from the raster fixtures and from what its campaigns kept.
std::vector<fs::path> BmpSeeds() {
    std::vector<fs::path> seeds = FilesIn(RASTER_FIXTURES, ".bmp");
    const std::vector<fs::path> kept = FilesIn(Inputs / "corpus" / "bmp");
    seeds.insert(seeds.end(), kept.begin(), kept.end());
    return seeds;
}

class FuzzInputs : public ::testing::TestWithParam<TTarget> {};

TEST_P(FuzzInputs, SeedsAndFindingsPassTheCheck) {
    const TTarget& target = GetParam();
    ASSERT_FALSE(target.Seeds.empty()) << "no seeds found: the test would check nothing";
    RunOn(target.Check, target.Seeds);
    RunOn(target.Check, FilesIn(Inputs / "regressions" / target.Name));
}

INSTANTIATE_TEST_SUITE_P(, FuzzInputs,
                         ::testing::Values(TTarget{"bmp", CheckBmp, BmpSeeds()},
                                           TTarget{"archive", CheckArchive, FilesIn(Inputs / "corpus" / "archive")},
                                           TTarget{"blit", CheckTransparentBlit, FilesIn(Inputs / "corpus" / "blit")},
                                           TTarget{"png", CheckPng, FilesIn(Inputs / "corpus" / "png")},
                                           TTarget{"flagfile", CheckFlagFile, FilesIn(Inputs / "corpus" / "flagfile")}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
