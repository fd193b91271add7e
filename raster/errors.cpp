/*
 * Builds the user-visible text of a failure from templates and exceptions.
 */
#include "errors.h"

#include <exception>
#include <new>

std::string FormatMessage(const std::string& fmt, const std::string& arg) {
    const auto at = fmt.find("%s");
    if (at == std::string::npos) return fmt;
    return fmt.substr(0, at) + arg + fmt.substr(at + 2);
}

std::string ErrorBoxText(const std::string& message) {
    // Compared unsigned, so bytes from 0x80 up also get the dot; "Done!" stays as it is.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
    return message;
}

std::string CurrentExceptionMessage() {
    try {
        // Outside a catch block this rethrow would end in std::terminate.
        throw;
    } catch (const std::bad_alloc&) {
        return SOutOfMemory;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "";
    }
}
