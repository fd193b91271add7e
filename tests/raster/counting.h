#pragma once
// What a read costs, counted rather than timed: the bytes asked of the stream and the largest single
// allocation made while the reader runs.
#include <cstddef>
#include <cstdint>

#include "bmp_bytes.h"
#include "streams.h"

class TCountingStream : public TMemoryStream {
public:
    explicit TCountingStream(const TBytes& bytes) : TMemoryStream(bytes) {}
    std::size_t Read(void* buffer, std::size_t count) override {
        Asked += count;
        return TMemoryStream::Read(buffer, count);
    }
    std::uint64_t Asked = 0;
};

// The largest block operator new has handed out since the last ResetLargestAllocation().
std::size_t LargestAllocation();
void ResetLargestAllocation();
