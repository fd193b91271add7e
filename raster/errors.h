#pragma once
// The one exception class: every failure carries the exact text the user sees.
#include <stdexcept>
#include <string>
#include <utility>

#include "translate.h"

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

// Messages raised by the bitmap and stream layer; the error box shows them translated.
inline constexpr const char* SStreamRead = KORRABIN_TRANSLATE_NOOP("Errors", "Stream read error");
inline constexpr const char* SStreamWrite = KORRABIN_TRANSLATE_NOOP("Errors", "Stream write error");
inline constexpr const char* SOutOfMemory = KORRABIN_TRANSLATE_NOOP("Errors", "Out of memory");
inline constexpr const char* SInvalidBitmap = KORRABIN_TRANSLATE_NOOP("Errors", "Bitmap image is not valid");
inline constexpr const char* SFOpenError = KORRABIN_TRANSLATE_NOOP("Errors", "Cannot open file %s");
inline constexpr const char* SFCreateError = KORRABIN_TRANSLATE_NOOP("Errors", "Cannot create file %s");

// Replaces the first "%s" in fmt with arg.
std::string FormatMessage(const std::string& fmt, const std::string& arg);

// The text the error box shows: the message, with "." appended when it is not empty and its last
// character sorts after ".". GUI-free so the command-line tool prints the same text.
std::string ErrorBoxText(const std::string& message);

// Inside a catch block: the message of the exception being handled ("Out of memory" for a failed
// allocation, "" for anything that is no std::exception).
std::string CurrentExceptionMessage();

// A file the system would not open or create: the message is "Cannot open file %s" or "Cannot create file
// %s", Error() the system's error number (EACCES, ENOENT, ENOSPC, EROFS, ...), for windows that say why.
class TFileSystemError : public Exception {
public:
    TFileSystemError(const std::string& message, int error) : Exception(message), FError(error) {}
    int Error() const { return FError; }

private:
    int FError;
};

// A failure with the reason a window shows under it, already in the window's language (UTF-8): what the
// caller knew about the file that the failure itself could not say ("a JPEG image").
class TExplainedError : public Exception {
public:
    TExplainedError(const std::string& message, std::string detail) : Exception(message), FDetail(std::move(detail)) {}
    const std::string& Detail() const { return FDetail; }

private:
    std::string FDetail;
};

// A damaged picture file: the message is the one every damaged bitmap gets, so the editor shows the same
// box for a PNG as for a BMP; Reason says what is wrong, for tools that can show more.
class TInvalidImage : public Exception {
public:
    explicit TInvalidImage(std::string reason) : Exception(SInvalidBitmap), FReason(std::move(reason)) {}
    const std::string& Reason() const { return FReason; }

private:
    std::string FReason;
};
