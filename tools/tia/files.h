#pragma once
// What the tia commands share about files: the error tied to a file, opening an archive as the editor does,
// refusing to write over an input, and writing several outputs that replace their targets together.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "errors.h"
#include "flags.h"
#include "streams.h"
#include "tiles.h"

// A failure tied to a file, reported as "FILE: message".
class TFileError : public std::runtime_error {
public:
    TFileError(std::string file, const std::string& message) : std::runtime_error(message), File(std::move(file)) {}
    std::string File;
};

// Runs a step on a file; whatever it throws becomes the file's error with the editor's text for it, and
// for a damaged picture what is wrong with it.
template <class F>
auto OnFile(const std::string& file, F&& step) -> decltype(step()) {
    try {
        return step();
    } catch (const TUsageError&) {
        throw;
    } catch (const TInvalidImage& e) {
        throw TFileError(file, e.Message() + " (" + e.Reason() + ").");
    } catch (const TStreamWriteError& e) {
        throw TFileError(file, e.Reason().empty() ? ErrorBoxText(e.Message()) : e.Message() + " (" + e.Reason() + ").");
    } catch (...) {
        throw TFileError(file, ErrorBoxText(CurrentExceptionMessage()));
    }
}

// The same failure, told as what the file really is when that is not what the command reads.
[[noreturn]] void RethrowNamed(const TFileError& e, bool wantArchive);

// Refuses, before anything is written, an output that is one of the inputs (the same file by device and
// inode, through any link) or another output.
void RefuseOverwritingInputs(const std::vector<std::string>& inputs, const std::vector<std::string>& outputs);

// A sheet shorter than its headers say loads with its missing pixels as 0; tia says so.
std::uint64_t MissingBytes(const TAttrTiles& tiles);
std::string ShortSheetText(std::uint64_t missing);
// For a command that goes on with such a sheet: "FILE: sheet is N bytes short; its missing pixels read as
// black" on err, nothing for a whole one.
void WarnIfShort(const std::string& file, const TAttrTiles& tiles, std::ostream& err);

// Each file in turn; a file that fails is reported and the rest still run. Returns 1 when any failed.
int EachFile(const std::vector<std::string>& files, std::ostream& err,
             const std::function<void(const std::string&)>& action);

// The archive as the editor's Open reads it; a TFileError that names what the file is when it is no archive.
// headOnly and held as for OpenTiles: the sheet's headers alone, and a lock the caller holds.
std::unique_ptr<TAttrTiles> Open(const std::string& file, TSheetHead* headOnly = nullptr,
                                 const TLockedFile* held = nullptr);

// Files written together: each goes in its own new file beside the target, and they replace their targets
// only once every one is complete.
class TOutputs {
public:
    void Add(const std::string& path, const std::function<void(TStream&)>& write) {
        OnFile(path, [&] {
            FStreams.push_back({path, std::make_unique<TSafeFileWriteStream>(path)});
            write(*FStreams.back().second);
        });
    }
    void Add(const std::string& path, const void* data, std::size_t size) {
        Add(path, [&](TStream& stream) { stream.WriteBuffer(data, size); });
    }
    // count bytes of the open file source from offset on (TSafeFileWriteStream::CopyFrom).
    void AddCopy(const std::string& path, int source, std::uint64_t offset, std::uint64_t count) {
        Add(path, [&](TStream&) { FStreams.back().second->CopyFrom(source, offset, count); });
    }
    void Commit() {
        // Not a structured binding: clang 14 (the fuzz build) cannot capture one.
        for (auto& output : FStreams) OnFile(output.first, [&] { output.second->Commit(); });
    }

private:
    std::vector<std::pair<std::string, std::unique_ptr<TSafeFileWriteStream>>> FStreams;
};