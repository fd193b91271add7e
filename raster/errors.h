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

// What is damaged in a picture file, in English as tools print it: one of the texts below (context
// "ImageDamage"), its "%s", when it has one, filled by Arg (a number, a size, a chunk's name, a library's own
// words). Windows show Text in their language with Arg put in.
struct TDamage {
    const char* Text = "";
    std::string Arg;
    std::string English() const { return FormatMessage(Text, Arg); }
};

inline constexpr const char* SPngEnds =
    KORRABIN_TRANSLATE_NOOP("ImageDamage", "the PNG file ends before its image does");
inline constexpr const char* SPngChunkTooLong =
    KORRABIN_TRANSLATE_NOOP("ImageDamage", "PNG: a chunk's length is past the largest a PNG allows");
inline constexpr const char* SPngDataEnds =
    KORRABIN_TRANSLATE_NOOP("ImageDamage", "the PNG's image data ends before the image does");
inline constexpr const char* SPngDataEndless =
    KORRABIN_TRANSLATE_NOOP("ImageDamage", "the PNG's image data does not end");
inline constexpr const char* SPngDataPastImage =
    KORRABIN_TRANSLATE_NOOP("ImageDamage", "the PNG's image data goes on past the image");
inline constexpr const char* SPngIdatChecksum =
    KORRABIN_TRANSLATE_NOOP("ImageDamage", "PNG: an IDAT chunk's checksum is wrong");
inline constexpr const char* SPngStreamDamaged =
    KORRABIN_TRANSLATE_NOOP("ImageDamage", "the PNG's IDAT stream is damaged (%s)");
inline constexpr const char* SPngIendData = KORRABIN_TRANSLATE_NOOP("ImageDamage", "PNG: an IEND chunk with data");
inline constexpr const char* SPngIendChecksum =
    KORRABIN_TRANSLATE_NOOP("ImageDamage", "PNG: the IEND chunk's checksum is wrong");
inline constexpr const char* SPngChunkAfterData =
    KORRABIN_TRANSLATE_NOOP("ImageDamage", "PNG: a %s chunk after the image data");
inline constexpr const char* SPngChunkChecksum =
    KORRABIN_TRANSLATE_NOOP("ImageDamage", "PNG: the %s chunk's checksum is wrong");
inline constexpr const char* SPngRowFilter =
    KORRABIN_TRANSLATE_NOOP("ImageDamage", "the PNG's image data has a row filter PNG does not define");
inline constexpr const char* SPngLibrary = KORRABIN_TRANSLATE_NOOP("ImageDamage", "PNG: %s");
inline constexpr const char* SPngNoImageData = KORRABIN_TRANSLATE_NOOP("ImageDamage", "PNG: no image data");
inline constexpr const char* STooManyPixels =
    KORRABIN_TRANSLATE_NOOP("ImageDamage", "%s pixels are more than a sheet may hold");
inline constexpr const char* SBmpEndsInHeaders =
    KORRABIN_TRANSLATE_NOOP("ImageDamage", "the BMP file ends within its headers");
inline constexpr const char* SBmpNoSignature =
    KORRABIN_TRANSLATE_NOOP("ImageDamage", "the BMP file does not start with BM");
inline constexpr const char* SBmpPlanes = KORRABIN_TRANSLATE_NOOP("ImageDamage", "the BMP's plane count is %s, not 1");
inline constexpr const char* SBmpNegativeWidth = KORRABIN_TRANSLATE_NOOP("ImageDamage", "the BMP's width is negative");
inline constexpr const char* SBmpCompression =
    KORRABIN_TRANSLATE_NOOP("ImageDamage", "the BMP's compression %s is not one this program reads");
inline constexpr const char* SBmpBitCount =
    KORRABIN_TRANSLATE_NOOP("ImageDamage", "the BMP's %s bits per pixel do not go with its header and compression");
inline constexpr const char* SBmpRleTopDown =
    KORRABIN_TRANSLATE_NOOP("ImageDamage", "the BMP is run-length encoded but stores its top row first");
inline constexpr const char* SBmpTableTooLong =
    KORRABIN_TRANSLATE_NOOP("ImageDamage", "the BMP's colour table of %s entries is past the pixel limit");
inline constexpr const char* SBmpEndsInTable =
    KORRABIN_TRANSLATE_NOOP("ImageDamage", "the BMP file ends within its colour table");

// Every text above, for the translation checks.
inline constexpr const char* DamageTexts[] = {
    SPngEnds,          SPngChunkTooLong, SPngDataEnds,     SPngDataEndless,    SPngDataPastImage, SPngIdatChecksum,
    SPngStreamDamaged, SPngIendData,     SPngIendChecksum, SPngChunkAfterData, SPngChunkChecksum, SPngRowFilter,
    SPngLibrary,       SPngNoImageData,  STooManyPixels,   SBmpEndsInHeaders,  SBmpNoSignature,   SBmpPlanes,
    SBmpNegativeWidth, SBmpCompression,  SBmpBitCount,     SBmpRleTopDown,     SBmpTableTooLong,  SBmpEndsInTable};

// A picture file refused for what its bytes say: the message the refusal has always had ("Stream read
// error", "Out of memory", "Bitmap image is not valid"), and what is damaged, for the windows.
class TImageDamage : public Exception {
public:
    TImageDamage(const char* message, TDamage damage) : Exception(message), FDamage(std::move(damage)) {}
    const TDamage& Damage() const { return FDamage; }

private:
    TDamage FDamage;
};

// A damaged PNG: the message is the one every damaged bitmap gets, so the editor shows the same box for a
// PNG as for a BMP; Reason says in English what is wrong, for tools that print more.
class TInvalidImage : public TImageDamage {
public:
    explicit TInvalidImage(const char* text, std::string arg = {})
        : TImageDamage(SInvalidBitmap, {text, std::move(arg)}), FReason(Damage().English()) {}
    const std::string& Reason() const { return FReason; }

private:
    std::string FReason;
};
