// The document without a window: open, tick, undo, save, import and reload, what it signals on each, and
// what it says about the file on disk.
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUndoStack>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "document.h"
#include "fixtures.h"
#include "paths.h"

namespace {

// What the document told, one line per signal.
struct TSignals {
    // Each connected lambda holds this, so the object must stay at the address where it was built:
    // a copy or a move would leave the signals writing into the first one. Seen keeps the order in
    // which the signals came, and the tests compare that order too.
    explicit TSignals(TDocument& document) {
        QObject::connect(&document, &TDocument::SetReplaced, [this] { Seen.push_back("replaced"); });
        QObject::connect(&document, &TDocument::TilesChanged, [this] { Seen.push_back("tiles"); });
        // Only the two counts of the report are kept: a sheet of three rows over ten tiles reads
        // "imported 10 -> 30".
        QObject::connect(&document, &TDocument::Imported, [this](const TImportReport& report) {
            Seen.push_back("imported " + std::to_string(report.CountBefore) + " -> " +
                           std::to_string(report.CountAfter));
        });
        // The range is inclusive at both ends, so one changed tile reads "attrs 3-3".
        QObject::connect(&document, &TDocument::AttrsChanged, [this](int first, int last) {
            Seen.push_back("attrs " + std::to_string(first) + "-" + std::to_string(last));
        });
        // The folder is dropped because it is a temporary one whose name differs on each run.
        QObject::connect(&document, &TDocument::PathChanged, [this](const QString& path) {
            Seen.push_back("path " + QFileInfo(path).fileName().toStdString());
        });
        QObject::connect(&document, &TDocument::ModifiedChanged,
                         [this](bool modified) { Seen.push_back(modified ? "modified" : "unmodified"); });
    }
    // What was told since the last call.
    std::vector<std::string> Take() { return std::exchange(Seen, {}); }

    std::vector<std::string> Seen;
};

// googletest builds a new fixture for each test, so every test starts with an empty folder, a new
// document and no recorded signals.
class DocumentTest : public ::testing::Test {
protected:
    QString File(const char* name) const { return Dir.filePath(QLatin1String(name)); }
    // Copies the bytes of the whole set, so that a comparison also catches a change to a tile that
    // should have been left alone.
    std::vector<std::uint8_t> Attrs() const {
        std::vector<std::uint8_t> bytes;
        for (int n = 0; n < Document.Tiles().Count(); ++n) bytes.push_back(Document.Tiles().GetAttr(n));
        return bytes;
    }

    // Member order matters. The folder comes first and so is removed last, after the document;
    // Told comes after Document because its constructor connects to it.
    QTemporaryDir Dir;
    TDocument Document;
    TSignals Told{Document};
};

using Strings = std::vector<std::string>;

TEST_F(DocumentTest, StartsEmptyAndOpensEitherKindWithANewHistory) {
    // Kinds are compared by address: each is one shared object, not a value.
    EXPECT_EQ(&Document.Tiles().Kind(), &TerrainKind);
    EXPECT_EQ(Document.Tiles().Count(), 0);
    EXPECT_TRUE(Document.FileName().isEmpty());
    EXPECT_FALSE(Document.Modified());

    // Two rows would make 20 tiles, but the count written over them is 15, so the check below
    // shows that the count comes from the archive and not from the sheet's height.
    WriteArchive<TTerrTiles>(File("terrain.TIA"), 2, 15);
    WriteArchive<TItemTiles>(File("items.TIA"), 3);
    Document.Open(File("terrain.TIA"));
    EXPECT_EQ(Told.Take(), (Strings{"path terrain.TIA", "replaced"}));
    EXPECT_EQ(&Document.Tiles().Kind(), &TerrainKind);
    EXPECT_EQ(Document.Tiles().Count(), 15);

    // Gives the document a step and a change, so that the next Open has something to clear. Take
    // then drops the signals of the tick itself.
    Document.ChangeAttrs({4}, {3}, QStringLiteral("tick"));
    Told.Take();
    Document.Open(File("items.TIA"));
    // The tick is what makes "unmodified" appear here; the first Open, from an unchanged set, did
    // not signal it.
    EXPECT_EQ(Told.Take(), (Strings{"unmodified", "path items.TIA", "replaced"}));
    EXPECT_EQ(&Document.Tiles().Kind(), &ItemsKind);
    EXPECT_EQ(Document.Tiles().Count(), 30);
    EXPECT_EQ(Document.History().count(), 0);
    EXPECT_FALSE(Document.Modified());

    // New keeps the path, as Save then writes there.
    Document.New(TerrainKind);
    EXPECT_EQ(Told.Take(), (Strings{"replaced"}));
    EXPECT_EQ(&Document.Tiles().Kind(), &TerrainKind);
    EXPECT_EQ(Document.Tiles().Count(), 0);
    EXPECT_EQ(Document.FileName(), File("items.TIA"));
}

// The set, its path, its history and its changes stay; nothing is signalled.
TEST_F(DocumentTest, AFailedOpenLeavesEverythingAsItWas) {
    WriteArchive<TTerrTiles>(File("good.TIA"), 1, -1, [](int) { return std::uint8_t(0); });
    Document.Open(File("good.TIA"));
    Document.ChangeAttrs({4}, {3}, QStringLiteral("tick"));
    // The address shows that the very same set object survives, not an equal one loaded again.
    const TAttrTiles* set = &Document.Tiles();
    Told.Take();
    WriteBytes(File("bad.TIA"), {'n', 'o', 't', ' ', 'a', 'n', ' ', 'a', 'r', 'c', 'h', 'i', 'v', 'e'});
    // Fails in the item attempt after its count was read.
    WriteArchive<TItemTiles>(File("short count.TIA"), 1, 11);
    // Three ways to fail: bytes that are no archive, a count of 11 over a sheet of ten tiles, and
    // a file that was never written. The state is checked after each, so one failure cannot hide
    // behind the next.
    for (const char* name : {"bad.TIA", "short count.TIA", "missing.TIA"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(Document.Open(File(name)), std::exception);
        EXPECT_EQ(Told.Take(), Strings{});
        EXPECT_EQ(&Document.Tiles(), set);
        EXPECT_EQ(Document.Tiles().Count(), 10);
        EXPECT_EQ(Document.FileName(), File("good.TIA"));
        EXPECT_EQ(Document.History().count(), 1);
        EXPECT_TRUE(Document.Modified());
    }
    // Save then writes what the set held, where it was.
    EXPECT_EQ(Document.Save(Document.FileName()), TDiskChange::None);
    // Read back through the tile class and not through a document, so the check does not lean on
    // the code under test.
    TTerrTiles saved;
    saved.LoadFromFile(FilePath(File("good.TIA")));
    EXPECT_EQ(saved.GetAttr(4), 3);
}

TEST_F(DocumentTest, TicksAreStepsThatUndoAndRedoThroughItsSignals) {
    WriteArchive<TTerrTiles>(File("a.TIA"), 1, -1, [](int) { return std::uint8_t(0); });
    Document.Open(File("a.TIA"));
    Told.Take();

    // Tiles and bytes pair up by position and need not be sorted: tile 2 gets 1, tile 7 gets 2,
    // tile 5 gets 3. The signal spans the lowest to the highest tile, 2-7, though tiles between
    // them did not change.
    Document.ChangeAttrs({2, 7, 5}, {1, 2, 3}, QStringLiteral("three"));
    EXPECT_EQ(Told.Take(), (Strings{"attrs 2-7", "modified"}));
    EXPECT_EQ(Document.History().undoText(), QStringLiteral("three"));
    // The same bytes again are no step.
    Document.ChangeAttrs({2}, {1}, QStringLiteral("same"));
    EXPECT_EQ(Told.Take(), Strings{});
    EXPECT_EQ(Document.History().count(), 1);

    Document.Undo();
    // Undoing back to the state that was opened also ends the modified state, after the bytes have
    // been signalled.
    EXPECT_EQ(Told.Take(), (Strings{"attrs 2-7", "unmodified"}));
    EXPECT_EQ(Attrs(), std::vector<std::uint8_t>(10, 0));
    Document.Redo();
    EXPECT_EQ(Told.Take(), (Strings{"attrs 2-7", "modified"}));
    EXPECT_EQ(Attrs(), (std::vector<std::uint8_t>{0, 0, 1, 0, 0, 3, 0, 2, 0, 0}));
    // Nothing left to redo, and past the first step nothing to undo: no signal.
    Document.Redo();
    Document.Undo();
    Document.Undo();
    // Three calls leave one pair of signals, that of the first Undo; the Redo before it and the
    // Undo after it found no step.
    EXPECT_EQ(Told.Take(), (Strings{"attrs 2-7", "unmodified"}));
}

TEST_F(DocumentTest, KeepFlagsOnlyClearsTheOtherBitsWithoutAStepOrAChange) {
    // Tile 3 holds 0xF6, binary 11110110, whose two low bits are 2. The other tiles hold 1 and
    // have no bit to clear.
    WriteArchive<TItemTiles>(File("a.TIA"), 1, -1, [](int n) { return std::uint8_t(n == 3 ? 0xF6 : 1); });
    Document.Open(File("a.TIA"));
    Told.Take();
    Document.KeepFlagsOnly(3);
    EXPECT_EQ(Document.Tiles().GetAttr(3), 2);
    EXPECT_EQ(Told.Take(), (Strings{"attrs 3-3"}));
    Document.KeepFlagsOnly(4);
    // Tile 4 already holds nothing but flags, so the call is silent.
    EXPECT_EQ(Told.Take(), Strings{});
    EXPECT_EQ(Document.History().count(), 0);
    EXPECT_FALSE(Document.Modified());
}

TEST_F(DocumentTest, SaveWritesTheSetAsItHoldsItAndMarksItSaved) {
    // The bytes run from 0 to 133 in steps of 7. Many have bits above the two flags, such as tile
    // 5 with 35, so a save that masked them would differ from the source.
    WriteArchive<TTerrTiles>(File("a.TIA"), 2, -1, [](int n) { return std::uint8_t(n * 7); });
    Document.Open(File("a.TIA"));
    Document.Save(File("copy.TIA"));
    // Bits beyond the flags are kept as the file had them.
    EXPECT_EQ(ReadBytes(File("copy.TIA")), ReadBytes(File("a.TIA")));

    // The first and the last of the 20 tiles, to catch a write that misses either end.
    Document.ChangeAttrs({0, 19}, {2, 1}, QStringLiteral("two"));
    Told.Take();
    Document.Save(File("b.TIA"));
    EXPECT_EQ(Told.Take(), (Strings{"path b.TIA", "unmodified"}));
    EXPECT_FALSE(Document.Modified());
    // Saving marks the present state as saved but keeps the steps, so the user can still undo past
    // a save.
    EXPECT_TRUE(Document.History().canUndo());
    const std::vector<std::uint8_t> saved = Attrs();
    TDocument again;
    again.Open(File("b.TIA"));
    for (int n = 0; n < again.Tiles().Count(); ++n) EXPECT_EQ(again.Tiles().GetAttr(n), saved[std::size_t(n)]) << n;
    EXPECT_EQ(saved[0], 2);
    EXPECT_EQ(saved[19], 1);

    // A failed save keeps the path and the changes.
    Document.ChangeAttrs({1}, {3}, QStringLiteral("one"));
    Told.Take();
    // The folder does not exist, so the file cannot be created.
    EXPECT_THROW(Document.Save(File("no folder/c.TIA")), std::exception);
    EXPECT_EQ(Told.Take(), Strings{});
    EXPECT_EQ(Document.FileName(), File("b.TIA"));
    EXPECT_TRUE(Document.Modified());
}

TEST_F(DocumentTest, ImportIsOneStepThatUndoRestoresWhole) {
    WriteArchive<TTerrTiles>(File("a.TIA"), 1, -1, [](int) { return std::uint8_t(1); });
    Document.Open(File("a.TIA"));
    WriteSheetRows(File("sheet.bmp"), 3);
    Told.Take();

    const TImportReport report = Document.Import(File("sheet.bmp"));
    EXPECT_EQ(report.CountBefore, 10);
    EXPECT_EQ(report.CountAfter, 30);
    // Here "modified" comes before the import's own signal, while a tick signals its bytes first.
    // Undo and Redo below signal "tiles" and not "imported", as no new report is made.
    EXPECT_EQ(Told.Take(), (Strings{"modified", "imported 10 -> 30"}));
    EXPECT_EQ(Document.Tiles().RowCount(), 3);

    Document.Undo();
    EXPECT_EQ(Told.Take(), (Strings{"tiles", "unmodified"}));
    EXPECT_EQ(Document.Tiles().Count(), 10);
    EXPECT_EQ(Document.Tiles().RowCount(), 1);
    EXPECT_EQ(Attrs(), std::vector<std::uint8_t>(10, 1));
    Document.Redo();
    EXPECT_EQ(Told.Take(), (Strings{"tiles", "modified"}));
    EXPECT_EQ(Document.Tiles().Count(), 30);
}

TEST_F(DocumentTest, AFailedImportStartsANewHistoryAndCountsAsAChange) {
    WriteArchive<TTerrTiles>(File("a.TIA"), 1);
    Document.Open(File("a.TIA"));
    Document.ChangeAttrs({0}, {3}, QStringLiteral("tick"));
    // The bytes start as a bitmap does but end long before a full header, so the reading fails
    // after the import has begun.
    WriteBytes(File("broken.bmp"), {'B', 'M', 0, 0});
    Told.Take();
    EXPECT_THROW(Document.Import(File("broken.bmp")), std::exception);
    EXPECT_EQ(Document.History().count(), 0);
    // The history is empty and yet the set counts as changed, so the modified state cannot be
    // worked out from the number of steps alone.
    EXPECT_TRUE(Document.Modified());
    // Nothing a failed import did is undone by a later save's history.
    Document.Save(File("a.TIA"));
    EXPECT_FALSE(Document.Modified());
}

TEST_F(DocumentTest, TellsWhatAnotherProgramDidToTheFile) {
    const QString path = File("a.TIA");
    WriteArchive<TTerrTiles>(path, 1);
    Document.Open(path);
    EXPECT_EQ(Document.DiskChange(path), TDiskChange::None);
    EXPECT_FALSE(Document.TakeReloadOffer());

    // Replaced under the same name: another file, another stamp.
    WriteArchive<TItemTiles>(File("other.TIA"), 2);
    // QFile::rename does not replace an existing file, so the old one has to go first.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::rename(File("other.TIA"), path));
    EXPECT_EQ(Document.DiskChange(path), TDiskChange::Changed);
    // The answer concerns the document's own file; for another path there is nothing to compare
    // with.
    EXPECT_EQ(Document.DiskChange(File("elsewhere.TIA")), TDiskChange::None);
    EXPECT_TRUE(Document.TakeReloadOffer());
    // Taking the offer uses it up: one change on disk is offered once, though DiskChange could
    // still report it.
    EXPECT_FALSE(Document.TakeReloadOffer());

    Told.Take();
    Document.Reload();
    // No "path" line, as the name stays the same. The kind does follow the file, from terrain to
    // items.
    EXPECT_EQ(Told.Take(), (Strings{"replaced"}));
    EXPECT_EQ(&Document.Tiles().Kind(), &ItemsKind);
    EXPECT_EQ(Document.Tiles().Count(), 20);
    EXPECT_EQ(Document.DiskChange(path), TDiskChange::None);

    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(Document.DiskChange(path), TDiskChange::Deleted);
    // A deleted file leaves nothing to reload, so it brings no offer.
    EXPECT_FALSE(Document.TakeReloadOffer());
    // Save refuses to write over what it did not see, until told it may.
    EXPECT_EQ(Document.Save(path), TDiskChange::Deleted);
    EXPECT_FALSE(QFile::exists(path));
    Document.AllowOverwrite(path);
    EXPECT_EQ(Document.Save(path), TDiskChange::None);
    // The save also renews what the document knows of the file, so its own write does not count as
    // another program's.
    EXPECT_EQ(Document.DiskChange(path), TDiskChange::None);
}

}  // namespace
