#include "files.h"

#include <sys/stat.h>

#include <filesystem>
#include <ostream>

#include "filesig.h"

// The same failure, told as what the file really is when that is not what the command reads.
[[noreturn]] void RethrowNamed(const TFileError& e, bool wantArchive) {
    const TFileKind found = FileKindOf(e.File);
    const bool readable =
        wantArchive ? found == TFileKind::Archive : found == TFileKind::Bmp || found == TFileKind::Png;
    // An empty file keeps the reader's own message.
    if (found == TFileKind::Unknown || found == TFileKind::Empty || readable) throw e;
    const std::string kind = FileKindText(found);
    throw TFileError(e.File, wantArchive ? "is " + kind + ", not a tile archive."
                                         : "is " + kind + "; tia reads BMP and PNG sheets.");
}

// Refuses, before anything is written, an output that is one of the inputs (the same file by device and
// inode, through any link) or another output.
void RefuseOverwritingInputs(const std::vector<std::string>& inputs, const std::vector<std::string>& outputs) {
    auto sameFile = [](const std::string& a, const std::string& b) {
        struct stat sa {
        }, sb{};
        if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0)
            return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
        // One of them does not exist yet: the same name is the same file.
        std::error_code failed;
        const auto ca = std::filesystem::weakly_canonical(a, failed), cb = std::filesystem::weakly_canonical(b, failed);
        return failed ? a == b : ca == cb;
    };
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        if (outputs[i].empty()) continue;
        for (const std::string& input : inputs)
            if (!input.empty() && sameFile(outputs[i], input))
                throw TUsageError(outputs[i] + ": is the input " + input + "; nothing was written");
        for (std::size_t j = 0; j < i; ++j)
            if (!outputs[j].empty() && sameFile(outputs[i], outputs[j]))
                throw TUsageError(outputs[i] + ": is also the output " + outputs[j] + "; nothing was written");
    }
}

std::uint64_t MissingBytes(const TAttrTiles& tiles) { return tiles.Bitmap().Image().MissingBytes; }
std::string ShortSheetText(std::uint64_t missing) { return "sheet is " + std::to_string(missing) + " bytes short"; }

void WarnIfShort(const std::string& file, const TAttrTiles& tiles, std::ostream& err) {
    if (const std::uint64_t missing = MissingBytes(tiles))
        err << file << ": " << ShortSheetText(missing) << "; its missing pixels read as black\n";
}

int EachFile(const std::vector<std::string>& files, std::ostream& err,
             const std::function<void(const std::string&)>& action) {
    int status = 0;
    for (const std::string& file : files) {
        try {
            action(file);
        } catch (const TFileError& e) {
            err << e.File << ": " << e.what() << "\n";
            status = 1;
        }
    }
    return status;
}

std::unique_ptr<TAttrTiles> Open(const std::string& file, TSheetHead* headOnly, const TLockedFile* held) {
    try {
        return OnFile(file, [&] { return OpenTiles(file, headOnly, held); });
    } catch (const TFileError& e) {
        RethrowNamed(e, true);
    }
}
