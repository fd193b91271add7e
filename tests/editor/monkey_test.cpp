// The main window under random use: clicks, drags, the wheel and keys on the grid and the boxes, and every
// menu command, with every dialog answered at random over a pool of good, damaged and hostile archives and
// BMPs, missing files and targets that cannot be written. After each event the window must hold together
// (TMonkey::Check). The run is seeded: KORRABIN_MONKEY_SEED and KORRABIN_MONKEY_EVENTS (environment of this
// test program) repeat a failure or run longer; a failure prints the seed and every event up to it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "drawgrid.h"
#include "fixtures.h"
#include "paths.h"

namespace {

std::uint64_t EnvNumber(const char* name, std::uint64_t fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::strtoull(text, nullptr, 10) : fallback;
}

// The files the dialogs choose from, in a folder of the run's own. Saves may overwrite the archives.
class TPool {
public:
    TPool() {
        WriteArchive<TTerrTiles>(Path("terrain.tia"), 2);
        WriteArchive<TItemTiles>(Path("items.tia"), 3);
        WriteArchive<TTerrTiles>(Path("too_many_tiles.tia"), 2, 21);  // damaged: the sheet is short
        const auto terrain = ReadBytes(Path("terrain.tia"));
        WriteBytes(Path("cut.tia"), {terrain.begin(), terrain.begin() + 30});
        WriteBytes(Path("huge_count.tia"), Archive(0x7FFFFFFF));
        WriteBytes(Path("negative_count.tia"), Archive(0xFFFFFFFF));
        WriteBytes(Path("empty"), {});

        WriteSheetRows(Path("rows2.bmp"), 2);
        WriteSheetRows(Path("rows25.bmp"), 25);
        WriteSheet(Path("narrow.bmp"), 200, 100);
        WriteSheet(Path("wide.bmp"), 640, 64);
        WriteSheet(Path("short.bmp"), 320, 31);
        const auto sheet = ReadBytes(Path("rows2.bmp"));
        WriteBytes(Path("cut.bmp"), {sheet.begin(), sheet.begin() + 40});
        WriteBytes(Path("text.bmp"), {'n', 'o', 't', ' ', 'a', ' ', 'B', 'M', 'P'});
        // 54 bytes that claim 0 columns and 2147483647 rows.
        std::vector<unsigned char> hostile = {'B', 'M'};
        for (const std::uint32_t field : {54u, 0u, 54u, 40u, 0u, 0x7FFFFFFFu}) Append(hostile, field, 4);
        Append(hostile, 1, 2);   // planes
        Append(hostile, 24, 2);  // bits per pixel
        for (int field = 0; field < 6; ++field) Append(hostile, 0, 4);
        WriteBytes(Path("hostile.bmp"), hostile);

        QDir(Dir.path()).mkdir(QStringLiteral("links"));
        // A link whose target a save makes, and a link to itself.
        EXPECT_EQ(symlink("links/later.tia", FilePath(Path("link.tia")).c_str()), 0);
        EXPECT_EQ(symlink("loop.tia", FilePath(Path("loop.tia")).c_str()), 0);

        Archives = {Path("terrain.tia"),
                    Path("items.tia"),
                    Path("too_many_tiles.tia"),
                    Path("cut.tia"),
                    Path("huge_count.tia"),
                    Path("negative_count.tia"),
                    Path("empty"),
                    Path("rows2.bmp"),
                    Path("link.tia"),
                    Path("missing.tia"),
                    Dir.path()};
        Pictures = {Path("rows2.bmp"), Path("rows25.bmp"),  Path("narrow.bmp"), Path("wide.bmp"),
                    Path("short.bmp"), Path("cut.bmp"),     Path("text.bmp"),   Path("hostile.bmp"),
                    Path("empty"),     Path("terrain.tia"), Path("missing.bmp")};
        Targets = {Path("saved1.tia"), Path("saved2.tia"), Path("terrain.tia"),         Path("items.tia"),
                   Path("link.tia"),   Path("loop.tia"),   Path("no folder/saved.tia"), Path("rows2.bmp/saved.tia"),
                   Dir.path()};
    }

    QString Path(const char* name) const { return Dir.filePath(QString::fromUtf8(name)); }

    QTemporaryDir Dir;
    QStringList Archives, Pictures, Targets;

private:
    static void Append(std::vector<unsigned char>& bytes, std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) bytes.push_back((unsigned char)(value >> (8 * i)));
    }
    // A terrain archive's head with the given count field and three attribute bytes, no sheet.
    static std::vector<unsigned char> Archive(std::uint32_t count) {
        const std::string head = "Varnsel_StockTTerrTiles";
        std::vector<unsigned char> bytes(head.begin(), head.end());
        Append(bytes, count, 4);
        Append(bytes, 0x030201, 3);
        return bytes;
    }
};

// The window with every modal dialog answered at random; each answer is added to the event's description.
class TMonkeyForm : public TMainForm {
public:
    TMonkeyForm(std::mt19937_64& random, const TPool& pool, std::string& log)
        : FRandom(random), FPool(pool), FLog(log) {}

    // The path the last confirmed file dialog returned; whether the last dialog was confirmed.
    QString Chosen;
    bool Accepted = false;
    QString Last;  // the object name of the last dialog shown

protected:
    int ExecuteModal(QDialog& dialog) override {
        FLog += "; " + dialog.objectName().toStdString() + ": ";
        auto* files = qobject_cast<QFileDialog*>(&dialog);
        const int result = files ? AnswerFile(*files) : AnswerButtons(dialog);
        Accepted = result == QDialog::Accepted;
        Last = dialog.objectName();
        return result;
    }

private:
    int Pick(int n) { return int(FRandom() % unsigned(n)); }

    int AnswerFile(QFileDialog& dialog) {
        if (Pick(6) == 0) {
            FLog += "Cancel";
            return QDialog::Rejected;
        }
        const QString name = dialog.objectName();
        const QStringList& paths = name == QStringLiteral("dlgSave")          ? FPool.Targets
                                   : name == QStringLiteral("dlgOpenPicture") ? FPool.Pictures
                                                                              : FPool.Archives;
        const QString path = paths[Pick(int(paths.size()))];
        FLog += "choose " + QDir(FPool.Dir.path()).relativeFilePath(path).toStdString();
        dialog.selectFile(path);
        Chosen = path;
        const QStringList selected = dialog.selectedFiles();
        if (!selected.isEmpty()) Chosen = selected.first();
        return QDialog::Accepted;
    }

    // Any other dialog (the kind dialog, the About box, a question): a few clicks on its buttons, then, if it
    // is still open, Escape.
    int AnswerButtons(QDialog& dialog) {
        dialog.show();
        for (int click = 0; click < 3 && dialog.isVisible(); ++click) {
            QList<QAbstractButton*> buttons;
            for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
                if (button->isVisible() && button->isEnabled()) buttons << button;
            if (buttons.isEmpty()) break;
            QAbstractButton* button = buttons[Pick(int(buttons.size()))];
            FLog += "click \"" + button->text().toStdString() + "\" ";
            button->click();
        }
        if (dialog.isVisible()) {
            FLog += "Escape";
            dialog.reject();
        }
        dialog.hide();
        return dialog.result();
    }

    std::mt19937_64& FRandom;
    const TPool& FPool;
    std::string& FLog;
};

std::optional<std::vector<unsigned char>> FileBytes(const QString& path) {
    if (!QFileInfo(path).isFile()) return std::nullopt;
    return ReadBytes(path);
}

class TMonkey {
public:
    explicit TMonkey(std::uint64_t seed) : FRandom(seed) { StartProgram(); }

    // Runs one random event; "" when the window still holds together, else what broke.
    std::string Step(std::string& description) {
        FLog.clear();
        const TBefore before = Observe();
        const std::size_t errors = FErrors.Texts.size();
        FKind = TKind::Other;
        FSaveTarget.reset();
        RandomEvent();
        QApplication::processEvents();
        description = FLog;
        for (std::size_t i = errors; i < FErrors.Texts.size(); ++i)
            description += " -> error \"" + FErrors.Texts[i] + "\"";
        const std::string broken = Check(before, FErrors.Texts.size() > errors);
        if (!FForm->isVisible()) StartProgram();  // Exit: the program ends, and the user starts it again
        return broken;
    }

private:
    enum class TKind { Other, Box, Replace, Save, Import };

    // What the checks compare with.
    struct TBefore {
        std::string Caption;
        int Tile;
        bool Pending;  // a tile was current and its boxes differed from its flags
        bool Box0, Box1;
    };

    int Pick(int n) { return int(FRandom() % unsigned(n)); }

    void StartProgram() {
        FForm = std::make_unique<TMonkeyForm>(FRandom, FPool, FLog);
        FForm->show();
        QApplication::processEvents();
    }

    QCheckBox* Box(int bit) const {
        const bool terrain = dynamic_cast<const TTerrTiles*>(&FForm->Tiles()) != nullptr;
        return bit == 0 ? (terrain ? FForm->cbxCanPass : FForm->cbxCanMove)
                        : (terrain ? FForm->cbxTarget : FForm->cbxSource);
    }
    int CurrentTile() const {
        return FForm->grdPreview->Col() + FForm->grdPreview->Row() * FForm->grdPreview->ColCount();
    }
    bool HasTile() const { return CurrentTile() < FForm->Tiles().Count(); }
    bool BoxesDiffer() const {
        const std::uint8_t attr = FForm->Tiles().GetAttr(CurrentTile());
        return Box(0)->isChecked() != bool(attr & 1) || Box(1)->isChecked() != bool(attr & 2);
    }
    TBefore Observe() const {
        return {FForm->windowTitle().toStdString(), CurrentTile(), HasTile() && BoxesDiffer(), Box(0)->isChecked(),
                Box(1)->isChecked()};
    }

    QPoint RandomPoint() {
        const QSize size = FForm->grdPreview->viewport()->size();
        return {Pick(size.width()), Pick(size.height())};
    }

    static std::string Text(const QPoint& p) { return std::to_string(p.x()) + "," + std::to_string(p.y()); }

    static std::string Text(Qt::KeyboardModifiers modifiers) {
        return modifiers & Qt::ShiftModifier ? " with Shift" : modifiers & Qt::ControlModifier ? " with Ctrl" : "";
    }

    Qt::KeyboardModifiers RandomModifiers() {
        static const Qt::KeyboardModifiers choices[] = {Qt::NoModifier, Qt::NoModifier, Qt::NoModifier,
                                                        Qt::ShiftModifier, Qt::ControlModifier};
        return choices[Pick(5)];
    }

    void RandomEvent() {
        TDrawGrid& grid = *FForm->grdPreview;
        QWidget* viewport = grid.viewport();
        const int roll = Pick(100);
        if (roll < 25) {
            const QPoint p = RandomPoint();
            const Qt::KeyboardModifiers modifiers = RandomModifiers();
            FLog = "click grid at " + Text(p) + Text(modifiers);
            QTest::mouseClick(viewport, Qt::LeftButton, modifiers, p);
        } else if (roll < 32) {
            const QPoint from = RandomPoint(), to = RandomPoint();
            FLog = "drag grid " + Text(from) + " to " + Text(to);
            QTest::mousePress(viewport, Qt::LeftButton, {}, from);
            QTest::mouseMove(viewport, (from + to) / 2);
            QTest::mouseMove(viewport, to);
            QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
        } else if (roll < 40) {
            const QPoint p = RandomPoint();
            const int delta = (Pick(2) ? 120 : -120) * (1 + Pick(3));
            FLog = "wheel " + std::to_string(delta) + " at " + Text(p);
            QWheelEvent wheel(p, viewport->mapToGlobal(p), {}, {0, delta}, Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &wheel);
        } else if (roll < 58) {
            static const Qt::Key keys[] = {Qt::Key_Left,   Qt::Key_Right,    Qt::Key_Up,     Qt::Key_Down,
                                           Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Home,   Qt::Key_End,
                                           Qt::Key_Tab,    Qt::Key_Space,    Qt::Key_Return, Qt::Key_A};
            const Qt::Key key = keys[Pick(int(std::size(keys)))];
            const Qt::KeyboardModifiers modifiers = RandomModifiers();
            // Mostly on the grid, sometimes wherever the focus is (a box there takes it as a tick).
            QWidget* target = Pick(4) ? static_cast<QWidget*>(&grid) : QApplication::focusWidget();
            if (!target) target = &grid;
            FLog = "key " + QKeySequence(key).toString().toStdString() + Text(modifiers) + " on " +
                   target->objectName().toStdString();
            if (target != &grid) FKind = TKind::Box;
            QTest::keyClick(target, key, modifiers);
        } else if (roll < 62) {
            Drop();
        } else if (roll < 78) {
            const int bit = Pick(2);
            FLog = "click box " + std::to_string(bit);
            FKind = TKind::Box;
            QCheckBox* box = Box(bit);
            QTest::mouseClick(box, Qt::LeftButton, {}, {8, box->height() / 2});
        } else {
            MenuCommand();
        }
    }

    // A file from the pool dropped on the window: an archive opens, a picture imports, the rest is refused.
    void Drop() {
        QStringList files = FPool.Archives + FPool.Pictures;
        const QString path = files[Pick(int(files.size()))];
        FLog = "drop " + QDir(FPool.Dir.path()).relativeFilePath(path).toStdString();
        const QString suffix = QFileInfo(path).suffix().toLower();
        // The drop is carried out after it has finished, and a question about a changed set may stop it: only
        // the import's refresh is certain, so a dropped archive counts as any other event.
        if (suffix == QStringLiteral("bmp")) FKind = TKind::Import;
        FForm->Accepted = true;
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QWidget* target = Pick(2) ? static_cast<QWidget*>(FForm.get()) : FForm->grdPreview->viewport();
        const QPointF at(5, 5);
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
    }

    // Mostly the editor's own commands by weight; now and then any item of any menu, so that commands added
    // later are used too.
    void MenuCommand() {
        const int roll = Pick(100);
        QAction* item = roll < 10   ? FForm->mnuNew
                        : roll < 28 ? FForm->mnuOpen
                        : roll < 43 ? FForm->mnuSave
                        : roll < 58 ? FForm->mnuSaveAs
                        : roll < 80 ? FForm->mnuImport
                        : roll < 83 ? FForm->mnuAbout
                        : roll < 85 ? FForm->mnuExit
                                    : nullptr;
        if (!item) {
            QList<QAction*> items;
            for (QAction* top : FForm->menuBar()->actions())
                if (top->menu())
                    for (QAction* entry : top->menu()->actions())
                        if (!entry->isSeparator() && !entry->menu()) items << entry;
            item = items[Pick(int(items.size()))];
        }
        FLog = item->objectName().toStdString();
        if (!item->isEnabled()) {
            FLog += " (disabled)";
            item->trigger();
            return;
        }
        const bool save = item == FForm->mnuSave || item == FForm->mnuSaveAs;
        const QString known = FForm->FileName();
        const bool asks = item == FForm->mnuSaveAs || known.isEmpty();
        if (save) {
            // Where the save will write, and what is there now, for the check of a failed save.
            FKind = TKind::Save;
            std::vector<std::pair<QString, std::optional<std::vector<unsigned char>>>> targets;
            for (const QString& path : asks ? FPool.Targets : QStringList{known})
                targets.emplace_back(path, FileBytes(path));
            FTargetsBefore = std::move(targets);
        }
        if (item == FForm->mnuImport) FKind = TKind::Import;
        FForm->Accepted = false;
        FForm->Chosen.clear();
        item->trigger();
        // New and Open replace the set once their dialog is confirmed, also when the load then fails.
        // (A question about the changed set may come first, and stop the command.)
        if (FForm->Accepted && ((item == FForm->mnuNew && FForm->Last == QStringLiteral("TileKindDlg")) ||
                                (item == FForm->mnuOpen && FForm->Last == QStringLiteral("dlgOpen"))))
            FKind = TKind::Replace;
        if (save) FSaveTarget = asks ? FForm->Chosen : known;
    }

    std::string Check(const TBefore& before, bool failed) const {
        const TAttrTiles& tiles = FForm->Tiles();
        if (tiles.AttrCount() != std::size_t(tiles.Count()))
            return std::to_string(tiles.AttrCount()) + " attribute bytes for " + std::to_string(tiles.Count()) +
                   " tiles";

        // The panel shows the current tile; its boxes differ from the tile's flags only while the user's
        // ticks wait for the next selection request.
        const std::vector<int> selection = FForm->grdPreview->Selection();
        if (selection.size() > 1 && selection.back() < tiles.Count()) {
            // Several tiles: their numbers, and each box checked, clear or partly checked as the tiles are.
            const bool range = selection.back() - selection.front() + 1 == int(selection.size());
            const std::string label =
                range ? "編號: " + std::to_string(selection.front()) + " - " + std::to_string(selection.back())
                      : "編號: 已選取 " + std::to_string(selection.size()) + " 張圖片";
            if (FForm->lblTileNo->text().toStdString() != label)
                return "the panel shows \"" + FForm->lblTileNo->text().toStdString() + "\" for " + label;
            for (const int bit : {0, 1}) {
                const auto set = std::count_if(selection.begin(), selection.end(),
                                               [&](int n) { return tiles.GetAttr(n) & (1 << bit); });
                const Qt::CheckState state = set == 0                                  ? Qt::Unchecked
                                             : set == std::ptrdiff_t(selection.size()) ? Qt::Checked
                                                                                       : Qt::PartiallyChecked;
                if (Box(bit)->checkState() != state)
                    return "box " + std::to_string(bit) + " does not show the selected tiles' flags";
            }
        } else if (selection.size() <= 1 && HasTile()) {
            const std::string number = "編號: " + std::to_string(CurrentTile());
            if (FForm->lblTileNo->text().toStdString() != number)
                return "the panel shows \"" + FForm->lblTileNo->text().toStdString() + "\" for tile " +
                       std::to_string(CurrentTile());
            const bool unchanged = before.Pending && before.Tile == CurrentTile() &&
                                   before.Box0 == Box(0)->isChecked() && before.Box1 == Box(1)->isChecked();
            if (BoxesDiffer() && FKind != TKind::Box && (FKind == TKind::Replace || !unchanged))
                return "the boxes do not show the flags of tile " + std::to_string(CurrentTile()) + " (byte " +
                       std::to_string(tiles.GetAttr(CurrentTile())) + ")";
        }

        // The caption is the title and the archive's name as of the last refresh: a command that refreshes
        // shows the name it leaves; any other event leaves the caption as it was (a failed save has already
        // taken the new name, and shows it only from the next refresh on).
        const QString name = FForm->FileName().isEmpty() ? QStringLiteral("Untitled") : FForm->FileName();
        const std::string caption =
            QStringLiteral("%1 - %2").arg(QString::fromUtf8(ApplicationTitle), name).toStdString();
        const std::string shown = FForm->windowTitle().toStdString();
        const bool refreshed = FKind == TKind::Replace ||
                               (FKind == TKind::Save && !failed && FSaveTarget && !FSaveTarget->isEmpty()) ||
                               (FKind == TKind::Import && !failed && FForm->Accepted);
        if (shown != caption && (refreshed || shown != before.Caption))
            return "the caption is \"" + shown + "\", expected \"" + caption + "\"";

        if (FKind == TKind::Save && failed) {
            for (const auto& [path, bytes] : FTargetsBefore)
                if (FileBytes(path) != bytes) return "a failed save changed " + path.toStdString();
        }
        if (FKind == TKind::Save && !failed && FSaveTarget && !FSaveTarget->isEmpty()) {
            // What a save reports as done must open again as the same set.
            std::unique_ptr<TAttrTiles> saved;
            if (dynamic_cast<const TTerrTiles*>(&tiles))
                saved = std::make_unique<TTerrTiles>();
            else
                saved = std::make_unique<TItemTiles>();
            try {
                saved->LoadFromFile(FilePath(*FSaveTarget));
            } catch (const std::exception& e) {
                return "the archive saved as " + FSaveTarget->toStdString() + " does not open: " + e.what();
            }
            if (saved->Count() != tiles.Count()) return "the saved archive holds another count";
            for (int i = 0; i < tiles.Count(); ++i)
                if (saved->GetAttr(i) != tiles.GetAttr(i)) return "the saved archive holds other flags";
        }
        return "";
    }

    std::mt19937_64 FRandom;
    TPool FPool;
    TErrorBoxCapture FErrors;
    std::string FLog;
    std::unique_ptr<TMonkeyForm> FForm;
    TKind FKind = TKind::Other;
    std::optional<QString> FSaveTarget;
    std::vector<std::pair<QString, std::optional<std::vector<unsigned char>>>> FTargetsBefore;
};

TEST(Monkey, TheWindowHoldsTogetherUnderRandomUse) {
    const std::uint64_t seed = EnvNumber("KORRABIN_MONKEY_SEED", 13);
    const std::uint64_t events = EnvNumber("KORRABIN_MONKEY_EVENTS", 3000);
    TMonkey monkey(seed);
    std::vector<std::string> done;
    for (std::uint64_t i = 0; i < events; ++i) {
        std::string description;
        const std::string broken = monkey.Step(description);
        done.push_back(description);
        if (broken.empty()) continue;
        std::ostringstream report;
        report << "seed " << seed << ", event " << done.size() << " of " << events << ": " << broken
               << "\nrepeat with KORRABIN_MONKEY_SEED=" << seed << " KORRABIN_MONKEY_EVENTS=" << done.size()
               << "\nevents:\n";
        for (std::size_t k = 0; k < done.size(); ++k) report << "  " << k + 1 << ". " << done[k] << "\n";
        FAIL() << report.str();
    }
}

}  // namespace
