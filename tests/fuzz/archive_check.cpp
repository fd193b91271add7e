/*
 * Writes one fuzz input to a file, loads it as an archive and checks what came out. An input
 * refused with an Exception ends the check quietly. A set that loads must have tiles that fit its
 * sheet, and must come back the same after a save and a second load.
 */
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "errors.h"
#include "fuzz_checks.h"
#include "tiles.h"

namespace {

// A folder of this process under TMPDIR for the archive files, removed at exit. (A crash skips that; the
// fuzz script runs the targets with a TMPDIR of its own and removes it.)
class TScratch {
public:
    TScratch() {
        const char* tmp = std::getenv("TMPDIR");
        // An unset or empty TMPDIR falls back to /tmp. mkdtemp overwrites the six X's in place, so
        // the folder's name is known only after the call.
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/archive_check.XXXXXX";
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("no scratch folder in " + pattern);
        FDir = pattern;
    }
    ~TScratch() {
        // rmdir takes only an empty folder, so the files go first.
        for (const char* name : {"input.tia", "saved.tia"}) ::unlink(Path(name).c_str());
        ::rmdir(FDir.c_str());
    }
    std::string Path(const char* name) const { return FDir + "/" + name; }

private:
    std::string FDir;
};

}  // namespace

void CheckArchive(const std::uint8_t* data, std::size_t size) {
    // Made on the first call and kept, so each input overwrites the same two files.
    static const TScratch scratch;
    const std::string input = scratch.Path("input.tia"), saved = scratch.Path("saved.tia");
    std::FILE* file = std::fopen(input.c_str(), "wb");
    if (!file || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0)
        throw std::runtime_error("cannot write " + input);

    // As the editor opens a file.
    std::unique_ptr<TAttrTiles> tiles;
    try {
        tiles = OpenTiles(input);
    } catch (const Exception&) {
        return;
    }

    if (tiles->Count() < 1) Finding("an archive without tiles loaded");
    if (tiles->Bitmap().Width() < SheetWidth) Finding("a sheet narrower than 320 pixels loaded");
    // Multiplied in 64 bits so that a huge row count cannot overflow. At 10 tiles a row, 2 rows
    // give 20, too few for 25 tiles.
    if (std::int64_t(tiles->RowCount()) * TilesPerRow < tiles->Count())
        Finding("a sheet too short for its count loaded");

    try {
        tiles->SaveToFile(saved);
    } catch (const Exception& e) {
        Finding("a set that loaded cannot be saved: " + e.Message());
    }
    std::unique_ptr<TAttrTiles> again;
    try {
        again = OpenTiles(saved);
    } catch (const Exception& e) {
        // again is still null here and is used unchecked below, so Finding must not return.
        Finding("a set that loaded saves to an archive that does not: " + e.Message());
    }
    if (again->ClassName() != tiles->ClassName()) Finding("the kind changes when saved and loaded again");
    if (again->Count() != tiles->Count()) Finding("the count changes when saved and loaded again");
    for (std::int32_t i = 0; i < tiles->Count(); ++i)
        if (again->GetAttr(i) != tiles->GetAttr(i)) Finding("an attribute byte changes when saved and loaded again");
    const TBitmapImage &a = tiles->Bitmap().Image(), &b = again->Bitmap().Image();
    // SameRows is reached only when size, depth and colour table agree.
    if (a.Width != b.Width || a.Height != b.Height || a.BitCount != b.BitCount || a.Colors != b.Colors ||
        !a.SameRows(b))
        Finding("the sheet changes when saved and loaded again");
}
