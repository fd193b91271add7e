#include "filesig.h"

#include <vector>

#include "errors.h"
#include "streams.h"

namespace {

// Only a to z fold: every other byte must match exactly.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

}  // namespace

void CheckSignature(TStream& stream, const std::string& text) {
    std::vector<char> bytes(text.size());
    if (stream.Read(bytes.data(), bytes.size()) != bytes.size()) throw Exception(SSignatureNotMatch);
    for (std::size_t i = 0; i < text.size(); ++i)
        if (AsciiLower(bytes[i]) != AsciiLower(text[i])) throw Exception(SSignatureNotMatch);
}
