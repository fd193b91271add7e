#pragma once
// File signatures: the fixed text a file must start with, and what a file is by its first bytes.
#include <string>

#include "translate.h"

class TStream;

// Reads as many bytes as text has and compares them with it, ignoring the case of ASCII letters;
// fails with "File signature not match" when they differ or the stream ends first.
void CheckSignature(TStream& stream, const std::string& text);

inline constexpr const char* SSignatureNotMatch = KORRABIN_TRANSLATE_NOOP("Errors", "File signature not match");

// What a file is by its first bytes, for telling a user who picked the wrong one.
enum class TFileKind { Unknown, Empty, Archive, Bmp, Png, Jpeg, Gif, WebP, Tiff, Qoi };

// Unknown also for a file that cannot be read.
TFileKind FileKindOf(const std::string& path);
// "a JPEG image", "a tile archive", "an empty file"; "" for Unknown. tia's English words; the editor names
// the kinds in the window's language itself.
const char* FileKindText(TFileKind kind);
