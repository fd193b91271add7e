#pragma once
// File signatures: the fixed text a file must start with.
#include <string>

#include "translate.h"

class TStream;

// Reads as many bytes as text has and compares them with it, ignoring the case of ASCII letters;
// fails with "File signature not match" when they differ or the stream ends first.
void CheckSignature(TStream& stream, const std::string& text);

inline constexpr const char* SSignatureNotMatch = KORRABIN_TRANSLATE_NOOP("Errors", "File signature not match");
