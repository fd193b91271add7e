/*
 * Recognises files by their leading bytes, with two different answers to a mismatch.
 * CheckSignature reads from a stream the caller already has and throws when the text differs,
 * leaving the stream just past it on success, so consecutive calls check consecutive fields.
 * FileKindOf opens a path itself and turns a read error or an unknown start into a value, which
 * FileKindText puts into words.
 */
#include "filesig.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "errors.h"
#include "pngcodec.h"
#include "streams.h"
#include "tiles.h"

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

TFileKind FileKindOf(const std::string& path) {
    // Zero-filled, so a file shorter than 16 bytes is compared against zeros after its end.
    std::uint8_t head[16] = {};
    std::size_t got = 0;
    try {
        TFileReadStream stream(path);
        got = stream.Read(head, sizeof head);
    } catch (const Exception&) {
        return TFileKind::Unknown;
    }
    if (got == 0) return TFileKind::Empty;
    auto starts = [&](const char* text, std::size_t at = 0) {
        return std::memcmp(head + at, text, std::strlen(text)) == 0;
    };
    const std::string signature = ArchiveSignature;
    bool archive = true;
    // Folds case as CheckSignature does; the signature has to fit in head.
    for (std::size_t i = 0; i < signature.size(); ++i)
        archive = archive && AsciiLower(char(head[i])) == AsciiLower(signature[i]);
    if (archive) return TFileKind::Archive;
    if (IsPng(head, sizeof head)) return TFileKind::Png;
    if (starts("BM")) return TFileKind::Bmp;
    if (head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) return TFileKind::Jpeg;
    if (starts("GIF87a") || starts("GIF89a")) return TFileKind::Gif;
    // Bytes 4 to 7 hold the RIFF size, which varies, so they are skipped.
    if (starts("RIFF") && starts("WEBP", 8)) return TFileKind::WebP;
    // strlen stops at a zero byte, so the zeros in these signatures are tested by hand.
    if ((starts("II*") && head[3] == 0) || (starts("MM") && head[2] == 0 && head[3] == '*')) return TFileKind::Tiff;
    if (starts("qoif")) return TFileKind::Qoi;
    return TFileKind::Unknown;
}

const char* FileKindText(TFileKind kind) {
    switch (kind) {
    case TFileKind::Unknown: return "";
    case TFileKind::Empty: return "an empty file";
    case TFileKind::Archive: return "a tile archive";
    case TFileKind::Bmp: return "a BMP image";
    case TFileKind::Png: return "a PNG image";
    case TFileKind::Jpeg: return "a JPEG image";
    case TFileKind::Gif: return "a GIF image";
    case TFileKind::WebP: return "a WebP image";
    case TFileKind::Tiff: return "a TIFF image";
    case TFileKind::Qoi: return "a QOI image";
    }
    return "";
}
