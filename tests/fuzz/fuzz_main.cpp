// The libFuzzer entry point of one target; FUZZ_CHECK names its check (fuzz_checks.h).
#include <cstdio>
#include <cstdlib>

#include "fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        FUZZ_CHECK(data, size);
    } catch (const TFuzzFinding& finding) {
        // Say what differed, then crash so that libFuzzer keeps the input.
        std::fprintf(stderr, "finding: %s\n", finding.what());
        std::abort();
    }
    return 0;
}
