// The main window under random use: clicks, drags, the wheel and keys on the grid and the boxes, every
// menu command (the recent files too) by menu and by shortcut, drops, and another program writing over,
// renaming over or deleting the open archive, with every dialog answered at random over a pool of good,
// damaged and hostile archives, BMPs and PNGs, missing files and targets that cannot be written. After each
// event the window must hold together (TMonkey::Check): among other things, a save writes the bytes the set
// held plus the user's pending tick and nothing else, the question about changes comes only for a set the
// user changed, and Undo takes back the user's last step. The run is seeded: KORRABIN_MONKEY_SEED and
// KORRABIN_MONKEY_EVENTS (environment of this test program) repeat a failure or run longer; a failure prints
// the seed and every event up to it.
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
#include <QLineEdit>
#include <QFileInfo>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWheelEvent>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bitmap.h"
#include "drawgrid.h"
#include "fixtures.h"
#include "paths.h"
#include "pngcodec.h"
#include "streams.h"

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
        // Bytes with bits besides the two flags set, which only the user's own tick may clear.
        WriteArchive<TTerrTiles>(Path("busy.tia"), 2, -1, [](int i) { return std::uint8_t(i * 37 + 5); });
        WriteArchive<TTerrTiles>(Path("too_many_tiles.tia"), 2, 21);  // damaged: the sheet is short
        const auto terrain = ReadBytes(Path("terrain.tia"));
        Written[0] = terrain;
        Written[1] = ReadBytes(Path("items.tia"));
        WriteBytes(Path("cut.tia"), {terrain.begin(), terrain.begin() + 30});
        // Opens, its sheet short by 1,000 bytes: told at Open, asked about at the first Save.
        WriteBytes(Path("short_sheet.tia"), {terrain.begin(), terrain.end() - 1000});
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
        // PNG sheets: a palette one, an RGB one of 25 rows, one cut short and one with a broken checksum.
        WritePngOf(Path("rows2.bmp"), Path("rows2.png"), true);
        WritePngOf(Path("rows25.bmp"), Path("rows25.png"), false);
        auto png = ReadBytes(Path("rows2.png"));
        WriteBytes(Path("cut.png"), {png.begin(), png.begin() + std::ptrdiff_t(png.size() / 2)});
        png[30] ^= 0x40;  // inside the header chunk: its checksum no longer fits
        WriteBytes(Path("bad_crc.png"), png);

        QDir(Dir.path()).mkdir(QStringLiteral("links"));
        // A link whose target a save makes, and a link to itself.
        EXPECT_EQ(symlink("links/later.tia", FilePath(Path("link.tia")).c_str()), 0);
        EXPECT_EQ(symlink("loop.tia", FilePath(Path("loop.tia")).c_str()), 0);

        Archives = {Path("terrain.tia"),
                    Path("items.tia"),
                    Path("busy.tia"),
                    Path("too_many_tiles.tia"),
                    Path("cut.tia"),
                    Path("short_sheet.tia"),
                    Path("huge_count.tia"),
                    Path("negative_count.tia"),
                    Path("empty"),
                    Path("rows2.bmp"),
                    Path("link.tia"),
                    Path("missing.tia"),
                    Dir.path()};
        Pictures = {Path("rows2.bmp"),  Path("rows25.bmp"),  Path("narrow.bmp"), Path("wide.bmp"),
                    Path("short.bmp"),  Path("cut.bmp"),     Path("text.bmp"),   Path("hostile.bmp"),
                    Path("empty"),      Path("terrain.tia"), Path("missing.bmp"), Path("rows2.png"),
                    Path("rows25.png"), Path("cut.png"),     Path("bad_crc.png")};
        Targets = {Path("saved1.tia"), Path("saved2.tia"), Path("terrain.tia"),         Path("items.tia"),
                   Path("link.tia"),   Path("loop.tia"),   Path("no folder/saved.tia"), Path("rows2.bmp/saved.tia"),
                   Dir.path()};
    }

    QString Path(const char* name) const { return Dir.filePath(QString::fromUtf8(name)); }

    QTemporaryDir Dir;
    QStringList Archives, Pictures, Targets;
    // Two good archives as first written, a terrain and an items one, for another program to write.
    std::vector<unsigned char> Written[2];

private:
    // The BMP sheet at from as a PNG at to: as RGB, or with a colour table of the sheet's colours.
    static void WritePngOf(const QString& from, const QString& to, bool palette) {
        TBitmap sheet;
        sheet.LoadFromFile(FilePath(from));
        const TBitmapImage& rgb = sheet.Image();
        TBitmapImage image = rgb;
        if (palette) {
            image.Reset(rgb.Width, rgb.Height, 8);
            image.Colors.clear();
            for (int y = 0; y < rgb.Height; ++y)
                for (int x = 0; x < rgb.Width; ++x) {
                    const TColor c = rgb.Pixel(x, y);
                    auto at = std::find_if(image.Colors.begin(), image.Colors.end(),
                                           [&](const TRGBQuad& q) { return q.Color() == c; });
                    if (at == image.Colors.end())
                        at = image.Colors.insert(at, TRGBQuad{GetBValue(c), GetGValue(c), GetRValue(c), 0});
                    image.SetPixelValue(x, y, std::uint32_t(at - image.Colors.begin()));
                }
        }
        TMemoryStream out;
        WritePng(image, out);
        WriteBytes(to, {out.Data().begin(), out.Data().end()});
    }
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
    // Every dialog of the event by object name, with its result; told of each as it comes up.
    std::vector<std::pair<QString, int>> Answers;
    std::function<void(const QString& name)> OnDialog;

protected:
    int ExecuteModal(QDialog& dialog) override {
        FLog += "; " + dialog.objectName().toStdString() + ": ";
        if (OnDialog) OnDialog(dialog.objectName());
        auto* files = qobject_cast<QFileDialog*>(&dialog);
        const int result = files ? AnswerFile(*files) : AnswerButtons(dialog);
        Accepted = result == QDialog::Accepted;
        Last = dialog.objectName();
        Answers.emplace_back(Last, result);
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
        // A field (Go to tile) gets a number, good or past the end, letters or nothing.
        for (QLineEdit* field : dialog.findChildren<QLineEdit*>()) {
            static const char* const texts[] = {"0", "7", "29", "300", "99999999999", "abc", "", "-1"};
            const char* text = texts[Pick(int(std::size(texts)))];
            FLog += "type \"" + std::string(text) + "\" ";
            field->setText(QString::fromLatin1(text));
        }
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
        FBefore = Observe();
        const std::size_t errors = FErrors.Texts.size();
        FKind = TKind::Other;
        FSaveTarget.reset();
        FHistoryStep = false;
        FSaved = false;
        FMayReplace = false;
        FKnown.clear();
        FQuestionBroken.clear();
        FForm->Answers.clear();
        RandomEvent();
        QApplication::processEvents();
        description = FLog;
        for (std::size_t i = errors; i < FErrors.Texts.size(); ++i)
            description += " -> error \"" + FErrors.Texts[i] + "\"";
        std::string broken = FQuestionBroken;
        if (broken.empty()) broken = Check(FErrors.Texts.size() > errors);
        if (!FForm->isVisible()) StartProgram();  // Exit: the program ends, and the user starts it again
        return broken;
    }

private:
    enum class TKind { Other, Box, Replace, Save, Import, Undo, Redo };

    // The set as the checks compare it: its count, attribute bytes and sheet.
    struct TSetState {
        int Count = 0;
        std::vector<std::uint8_t> Attrs;
        std::size_t Sheet = 0;  // a hash of the sheet's size, depth and rows
        // Equal in what the user sees and steps change: bits 2 to 7 of a byte may go when its tile is left.
        bool SameFlags(const TSetState& other) const {
            if (Count != other.Count || Sheet != other.Sheet || Attrs.size() != other.Attrs.size()) return false;
            for (std::size_t i = 0; i < Attrs.size(); ++i)
                if ((Attrs[i] & 3) != (other.Attrs[i] & 3)) return false;
            return true;
        }
    };

    // What the checks compare with.
    struct TBefore {
        std::string Caption;
        int Tile = 0;
        bool Pending = false;  // one tile was selected and its boxes differed from its flags
        bool Box0 = false, Box1 = false;
        std::uint64_t ShortBy = 0;  // the set's sheet as opened lacks that many bytes
        TSetState Set;
        // The set with the pending tick written into its tile, as the next selection or a save writes it.
        TSetState Committed;
    };

    int Pick(int n) { return int(FRandom() % unsigned(n)); }

    void StartProgram() {
        FForm = std::make_unique<TMonkeyForm>(FRandom, FPool, FLog);
        FForm->OnDialog = [this](const QString& name) { OnDialog(name); };
        FForm->show();
        FForm->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(FForm.get()));
        QApplication::processEvents();
        FUndo.clear();
        FRedo.clear();
        FTouched = false;
        FOutside = false;
    }

    // The question about changes comes up only for a set the user changed since it was opened or saved.
    void OnDialog(const QString& name) {
        if (name != QStringLiteral("dlgSaveChanges") || !FQuestionBroken.empty()) return;
        // The event itself may have changed the set before the question (a reload offered after an import).
        const bool changedNow = !SetState().SameFlags(FBefore.Set) || FHistoryStep ||
                                (FKind == TKind::Import && FForm->Accepted);
        if (!FTouched && !FOutside && !FBefore.Pending && !Pending() && !changedNow)
            FQuestionBroken = "the question about changes came up for a set the user did not change";
    }

    QCheckBox* Box(int bit) const {
        const bool terrain = dynamic_cast<const TTerrTiles*>(&FForm->Tiles()) != nullptr;
        return bit == 0 ? (terrain ? FForm->cbxCanPass() : FForm->cbxCanMove())
                        : (terrain ? FForm->cbxTarget() : FForm->cbxSource());
    }
    int CurrentTile() const {
        return FForm->grdPreview->Col() + FForm->grdPreview->Row() * FForm->grdPreview->ColCount();
    }
    bool HasTile() const { return CurrentTile() < FForm->Tiles().Count(); }
    bool BoxesDiffer() const {
        const std::uint8_t attr = FForm->Tiles().GetAttr(CurrentTile());
        return Box(0)->isChecked() != bool(attr & 1) || Box(1)->isChecked() != bool(attr & 2);
    }
    bool Pending() const { return FForm->grdPreview->Selection().size() <= 1 && HasTile() && BoxesDiffer(); }

    TSetState SetState() const {
        const TAttrTiles& tiles = FForm->Tiles();
        TSetState state;
        state.Count = tiles.Count();
        for (std::size_t i = 0; i < tiles.AttrCount(); ++i) state.Attrs.push_back(tiles.GetAttr(int(i)));
        const TBitmapImage& sheet = tiles.Bitmap().Image();
        std::string key = std::to_string(sheet.Width) + "x" + std::to_string(sheet.Height) + "x" +
                          std::to_string(sheet.BitCount) + ":";
        for (int y = 0; y < sheet.Height; ++y)
            key.append(reinterpret_cast<const char*>(sheet.ScanLine(y)), sheet.Stride());
        for (const TRGBQuad& q : sheet.Colors) key += std::to_string(q.Color()) + ",";
        state.Sheet = std::hash<std::string>()(key);
        return state;
    }

    TBefore Observe() const {
        TBefore before{FForm->windowTitle().toStdString(), CurrentTile(), Pending(), Box(0)->isChecked(),
                       Box(1)->isChecked(), 0, SetState(), {}};
        before.Committed = before.Set;
        before.ShortBy = FForm->Document().ShortBy();
        if (before.Pending)
            before.Committed.Attrs[std::size_t(before.Tile)] = std::uint8_t((before.Box0 ? 1 : 0) | (before.Box1 ? 2 : 0));
        return before;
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

    std::string Relative(const QString& path) const {
        return QDir(FPool.Dir.path()).relativeFilePath(path).toStdString();
    }

    void RandomEvent() {
        TDrawGrid& grid = *FForm->grdPreview;
        QWidget* viewport = grid.viewport();
        const int roll = Pick(100);
        if (roll < 22) {
            const QPoint p = RandomPoint();
            const Qt::KeyboardModifiers modifiers = RandomModifiers();
            FLog = "click grid at " + Text(p) + Text(modifiers);
            QTest::mouseClick(viewport, Qt::LeftButton, modifiers, p);
        } else if (roll < 28) {
            const QPoint from = RandomPoint(), to = RandomPoint();
            FLog = "drag grid " + Text(from) + " to " + Text(to);
            QTest::mousePress(viewport, Qt::LeftButton, {}, from);
            QTest::mouseMove(viewport, (from + to) / 2);
            QTest::mouseMove(viewport, to);
            QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
        } else if (roll < 34) {
            const QPoint p = RandomPoint();
            const int delta = (Pick(2) ? 120 : -120) * (1 + Pick(3));
            FLog = "wheel " + std::to_string(delta) + " at " + Text(p);
            QWheelEvent wheel(p, viewport->mapToGlobal(p), {}, {0, delta}, Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &wheel);
        } else if (roll < 50) {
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
            // Ctrl with a key may be a shortcut of the menus.
            if (modifiers & Qt::ControlModifier) {
                if (QAction* item = ItemFor(QKeySequence(QKeyCombination(Qt::ControlModifier, key)))) {
                    Command(item, [&] { QTest::keyClick(target, key, modifiers); });
                    return;
                }
            }
            QTest::keyClick(target, key, modifiers);
        } else if (roll < 55) {
            Drop();
        } else if (roll < 69) {
            const int bit = Pick(2);
            FLog = "click box " + std::to_string(bit);
            FKind = TKind::Box;
            QCheckBox* box = Box(bit);
            QTest::mouseClick(box, Qt::LeftButton, {}, {8, box->height() / 2});
        } else if (roll < 75) {
            Shortcut();
        } else if (roll < 79) {
            OtherProgram();
        } else if (roll < 82) {
            // The user comes back to the window from another one.
            FLog = "activate the window";
            QEvent activation(QEvent::ActivationChange);
            QApplication::sendEvent(FForm.get(), &activation);
        } else {
            MenuCommand();
        }
    }

    // A file from the pool dropped on the window: an archive opens, a picture imports, the rest is refused.
    void Drop() {
        QStringList files = FPool.Archives + FPool.Pictures;
        const QString path = files[Pick(int(files.size()))];
        FLog = "drop " + Relative(path);
        const QString suffix = QFileInfo(path).suffix().toLower();
        // The drop is carried out after it has finished, and a question about a changed set may stop it: only
        // the import's refresh is certain, so a dropped archive counts as any other event.
        if (suffix == QStringLiteral("bmp") || suffix == QStringLiteral("png")) FKind = TKind::Import;
        else FMayReplace = true;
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

    // Every item of every menu, the recent files' submenu included.
    QList<QAction*> AllItems() const {
        QList<QAction*> items;
        std::function<void(QMenu*)> add = [&](QMenu* menu) {
            for (QAction* entry : menu->actions())
                if (entry->menu())
                    add(entry->menu());
                else if (!entry->isSeparator())
                    items << entry;
        };
        for (QAction* top : FForm->menuBar()->actions())
            if (top->menu()) add(top->menu());
        return items;
    }

    QAction* ItemFor(const QKeySequence& keys) const {
        for (QAction* item : AllItems())
            if (item->shortcuts().contains(keys)) return item;
        return nullptr;
    }

    // A menu command by its shortcut, pressed where the focus is.
    void Shortcut() {
        std::vector<std::pair<QKeySequence, QAction*>> shortcuts;
        for (QAction* item : AllItems())
            for (const QKeySequence& keys : item->shortcuts()) shortcuts.emplace_back(keys, item);
        const auto& [keys, item] = shortcuts[std::size_t(Pick(int(shortcuts.size())))];
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : FForm->grdPreview;
        FLog = "shortcut " + keys.toString().toStdString() + " on " + target->objectName().toStdString() + ": ";
        Command(item, [&, keys = keys] { QTest::keySequence(target, keys); });
    }

    // Another program writes the open archive: tia's way (a flag changed, the file replaced), in place, by a
    // rename over it, or deletes it.
    void OtherProgram() {
        const QString path = FForm->FileName();
        if (path.isEmpty() || !QFileInfo(path).isFile()) {
            FLog = "another program: no archive to write";
            return;
        }
        FOtherWrote = QFileInfo(path).absoluteFilePath();
        const int other = Pick(2);
        const char* otherName = other == 0 ? "a terrain archive" : "an items archive";
        switch (Pick(4)) {
            case 0: {
                FLog = "another program sets a flag in " + Relative(path);
                try {
                    const std::unique_ptr<TAttrTiles> tiles = OpenTiles(FilePath(path));
                    const int n = Pick(tiles->Count());
                    tiles->SetAttr(n, std::uint8_t(tiles->GetAttr(n) ^ (1 + Pick(2))));
                    tiles->SaveToFile(FilePath(path));
                } catch (const Exception& e) {
                    FLog += " (it cannot: " + e.Message() + ")";
                }
                break;
            }
            case 1:
                FLog = "another program writes " + std::string(otherName) + " over " + Relative(path) + " in place";
                WriteBytes(path, FPool.Written[other]);
                break;
            case 2: {
                FLog = "another program renames " + std::string(otherName) + " over " + Relative(path);
                const QString temporary = path + QStringLiteral(".new");
                WriteBytes(temporary, FPool.Written[other]);
                EXPECT_EQ(std::rename(FilePath(temporary).c_str(), FilePath(path).c_str()), 0);
                break;
            }
            default:
                FLog = "another program deletes " + Relative(path);
                QFile::remove(path);
                break;
        }
    }

    // Mostly the editor's own commands by weight; now and then any item of any menu, so that commands added
    // later are used too.
    void MenuCommand() {
        const int roll = Pick(100);
        QAction* item = roll < 8    ? FForm->mnuNew
                        : roll < 22 ? FForm->mnuOpen
                        : roll < 34 ? FForm->mnuSave
                        : roll < 44 ? FForm->mnuSaveAs
                        : roll < 55 ? FForm->mnuImport
                        : roll < 58 ? FForm->mnuReimport
                        : roll < 66 ? FForm->mnuUndo
                        : roll < 72 ? FForm->mnuRedo
                        : roll < 74 ? FForm->mnuAbout
                        : roll < 76 ? FForm->mnuExit
                                    : nullptr;
        if (!item) {
            const QList<QAction*> items = AllItems();
            item = items[Pick(int(items.size()))];
        }
        FLog = item->objectName().toStdString();
        Command(item, [item] { item->trigger(); });
    }

    // Runs a menu command the given way (the menu or its shortcut), with what the checks need to know.
    void Command(QAction* item, const std::function<void()>& run) {
        FLog += (FLog.empty() || FLog.back() == ' ' ? "" : " ") + item->objectName().toStdString();
        if (!item->isEnabled()) {
            FLog += " (disabled)";
            run();
            return;
        }
        const bool save = item == FForm->mnuSave || item == FForm->mnuSaveAs;
        const QString known = FForm->FileName();
        FKnown = known;
        if (FForm->mnuRecent->actions().contains(item) || item == FForm->mnuExit) FMayReplace = true;
        const bool asks = item == FForm->mnuSaveAs || known.isEmpty();
        if (save) {
            // Where the save will write, and what is there now, for the check of a failed save.
            FKind = TKind::Save;
            std::vector<std::pair<QString, std::optional<std::vector<unsigned char>>>> targets;
            for (const QString& path : asks ? FPool.Targets : QStringList{known})
                targets.emplace_back(path, FileBytes(path));
            FTargetsBefore = std::move(targets);
        }
        if (item == FForm->mnuImport || item == FForm->mnuReimport) FKind = TKind::Import;
        if (item == FForm->mnuToggleFlag[0] || item == FForm->mnuToggleFlag[1]) FKind = TKind::Box;
        if (item == FForm->mnuUndo) FKind = TKind::Undo;
        if (item == FForm->mnuRedo) FKind = TKind::Redo;
        FHistoryStep = item == FForm->mnuUndo || item == FForm->mnuRedo;
        FForm->Accepted = false;
        FForm->Chosen.clear();
        const std::size_t errors = FErrors.Texts.size();
        run();
        // Re-import has no dialog: it imports once it is enabled.
        if (item == FForm->mnuReimport) FForm->Accepted = true;
        // New replaces the set once its dialog is confirmed; Open only when the archive loaded (a failed one
        // leaves everything as it was). A question about the changed set may come first, and stop the
        // command; a short sheet is told after the load.
        if (FForm->Accepted && item == FForm->mnuNew && FForm->Last == QStringLiteral("TileKindDlg"))
            FKind = TKind::Replace;
        if (item == FForm->mnuOpen && AnswerTo("dlgOpen") == QDialog::Accepted && FErrors.Texts.size() == errors)
            FKind = TKind::Replace;
        if (save) FSaveTarget = asks ? FForm->Chosen : known;
    }

    // The answer given to the named dialog in this event, if it came up once; nullopt if not, or twice.
    std::optional<int> AnswerTo(const char* name) const {
        std::optional<int> answer;
        int seen = 0;
        for (const auto& [shown, result] : FForm->Answers)
            if (shown == QLatin1String(name)) answer = result, ++seen;
        return seen == 1 ? answer : std::nullopt;
    }
    bool Shown(const char* name) const {
        return std::any_of(FForm->Answers.begin(), FForm->Answers.end(),
                           [&](const auto& answer) { return answer.first == QLatin1String(name); });
    }

    std::string Check(bool failed) {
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
            if (FForm->lblTileNo()->text().toStdString() != label)
                return "the panel shows \"" + FForm->lblTileNo()->text().toStdString() + "\" for " + label;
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
            if (FForm->lblTileNo()->text().toStdString() != number)
                return "the panel shows \"" + FForm->lblTileNo()->text().toStdString() + "\" for tile " +
                       std::to_string(CurrentTile());
            const bool unchanged = FBefore.Pending && FBefore.Tile == CurrentTile() &&
                                   FBefore.Box0 == Box(0)->isChecked() && FBefore.Box1 == Box(1)->isChecked();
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
        if (shown != caption && (refreshed || shown != FBefore.Caption))
            return "the caption is \"" + shown + "\", expected \"" + caption + "\"";

        if (std::string broken = CheckSave(failed); !broken.empty()) return broken;
        if (std::string broken = CheckReload(failed); !broken.empty()) return broken;
        return CheckHistory(failed);
    }

    // What the save target held before the event, if it was a file.
    std::optional<std::vector<unsigned char>> FileBytesBefore(const QString& path) const {
        for (const auto& [target, bytes] : FTargetsBefore)
            if (target == path) return bytes;
        return std::nullopt;
    }

    std::string CheckSave(bool failed) {
        if (FKind != TKind::Save) return "";
        // The question about a file another program changed: Overwrite writes, Cancel keeps the other
        // program's file; Reload opens it again (checked as a reload).
        const std::optional<int> changed = AnswerTo("dlgFileChanged"), deleted = AnswerTo("dlgFileDeleted");
        if (Shown("dlgFileChanged") && !changed) return "";  // asked again on the way: too tangled to follow
        if (changed == QMessageBox::Open) return "";
        const std::optional<int> shortSheet = AnswerTo("dlgSaveShortSheet");
        const bool kept = (changed && changed != QMessageBox::Save) || (deleted && deleted != QMessageBox::Save) ||
                          (shortSheet && shortSheet != QMessageBox::Save);
        if (failed || kept) {
            for (const auto& [path, bytes] : FTargetsBefore)
                if (FileBytes(path) != bytes)
                    return (kept ? "a save the user cancelled changed " : "a failed save changed ") +
                           path.toStdString();
            return "";
        }
        if (!FSaveTarget || FSaveTarget->isEmpty()) return "";
        // Another program wrote the open file since it was opened or saved: writing over it takes a word
        // from the user (a deleted file may come back without one when the set holds nothing new).
        if (FOtherWrote && !FKnown.isEmpty() && QFileInfo(*FSaveTarget).absoluteFilePath() == *FOtherWrote &&
            QFileInfo(FKnown).absoluteFilePath() == *FOtherWrote && !Shown("dlgFileChanged") &&
            !Shown("dlgFileDeleted") && FileBytesBefore(*FSaveTarget))
            return "the save wrote over another program's change without a word";
        // What a save reports as done must open again as the set the user had: every byte as the set held
        // it, with the pending tick, if any, in its tile, and nothing else changed.
        std::unique_ptr<TAttrTiles> saved;
        if (dynamic_cast<const TTerrTiles*>(&FForm->Tiles()))
            saved = std::make_unique<TTerrTiles>();
        else
            saved = std::make_unique<TItemTiles>();
        try {
            saved->LoadFromFile(FilePath(*FSaveTarget));
        } catch (const std::exception& e) {
            return "the archive saved as " + FSaveTarget->toStdString() + " does not open: " + e.what();
        }
        if (FBefore.ShortBy != 0 && !shortSheet) return "a short sheet was saved without a word";
        if (saved->Count() != FBefore.Committed.Count) return "the saved archive holds another count";
        // The sheet as the set shows it; a save of flags alone may keep the stored sheet's own header,
        // never other pixels.
        const TBitmapImage &was = FForm->Tiles().Bitmap().Image(), &is = saved->Bitmap().Image();
        if (was.Width != is.Width || was.Height != is.Height) return "the saved sheet has another size";
        for (int y = 0; y < was.Height; ++y)
            for (int x = 0; x < was.Width; ++x)
                if (was.Pixel(x, y) != is.Pixel(x, y))
                    return "the saved sheet differs at " + std::to_string(x) + "," + std::to_string(y);
        for (int i = 0; i < saved->Count(); ++i)
            if (saved->GetAttr(i) != FBefore.Committed.Attrs[std::size_t(i)])
                return "the saved archive holds byte " + std::to_string(saved->GetAttr(i)) + " for tile " +
                       std::to_string(i) + ", the set held " + std::to_string(FBefore.Committed.Attrs[std::size_t(i)]);
        FSaved = true;
        return "";
    }

    // Reload, from either question, opens the file as it now is (unless the question about the set's own
    // changes stopped it).
    std::string CheckReload(bool failed) const {
        const std::optional<int> offer = AnswerTo("dlgReloadChanged"), changed = AnswerTo("dlgFileChanged");
        if (offer != QMessageBox::Open && changed != QMessageBox::Open) return "";
        if (failed || FForm->Answers.size() > 2) return "";
        if (FForm->Answers.size() == 2 && (FForm->Answers.back().first != QStringLiteral("dlgSaveChanges") ||
                                           FForm->Answers.back().second != QMessageBox::Discard))
            return "";
        try {
            const std::unique_ptr<TAttrTiles> file = OpenTiles(FilePath(FForm->FileName()));
            const TAttrTiles& tiles = FForm->Tiles();
            if (file->ClassName() != tiles.ClassName() || file->Count() != tiles.Count())
                return "a reload left another set than the file holds";
            for (int i = 0; i < tiles.Count(); ++i)
                if (file->GetAttr(i) != tiles.GetAttr(i)) return "a reload left other flags than the file holds";
        } catch (const Exception& e) {
            return "the reloaded file does not open: " + e.Message();
        }
        return "";
    }

    // The user's steps, as seen from outside: a tick written into its tile, a change to several tiles at
    // once, an import. Undo must take back the last one, Redo bring it back.
    std::string CheckHistory(bool failed) {
        const TSetState after = SetState();
        std::string broken;
        // Reload asks about the set's own changes first, and a save there may be stopped in turn: the set was
        // opened again only if the window dropped its history.
        const bool reloaded =
            (AnswerTo("dlgReloadChanged") == QMessageBox::Open || AnswerTo("dlgFileChanged") == QMessageBox::Open) &&
            !FForm->mnuUndo->isEnabled() && !FForm->mnuRedo->isEnabled();
        if (reloaded) {
            // The set may have been opened again: what Undo can take back starts afresh (below).
        } else if (FKind == TKind::Undo && FHistoryStep) {
            FTouched = true;
            if (FBefore.Pending) {
                // The pending tick is the last step: it goes, and the set stays as it was.
                if (!after.SameFlags(FBefore.Set)) broken = "Undo with a pending tick changed the set";
                if (Pending()) broken = "Undo left the pending tick in the boxes";
                FRedo = {FBefore.Committed};
            } else if (FUndo.empty()) {
                broken = "Undo was offered for a step the user did not take";
            } else {
                if (!after.SameFlags(FUndo.back())) broken = "Undo did not take back the last step";
                FUndo.pop_back();
                FRedo.push_back(FBefore.Set);
            }
        } else if (FKind == TKind::Redo && FHistoryStep) {
            FTouched = true;
            if (FBefore.Pending || FRedo.empty()) {
                if (!after.SameFlags(FBefore.Set)) broken = "Redo changed the set with nothing to redo";
            } else {
                if (!after.SameFlags(FRedo.back())) broken = "Redo did not bring back the step undone";
                FRedo.pop_back();
                FUndo.push_back(FBefore.Set);
            }
        } else {
            // A pending tick written back is one step; whatever else changed the set is another.
            TSetState base = FBefore.Set;
            bool stepped = false;
            const bool stillPending = Pending() && FBefore.Tile == CurrentTile() &&
                                      FBefore.Box0 == Box(0)->isChecked() && FBefore.Box1 == Box(1)->isChecked();
            // An import keeps the boxes as the working copy, or drops them with their tile.
            if (FBefore.Pending && !stillPending && FKind != TKind::Import && !after.SameFlags(FBefore.Set)) {
                FUndo.push_back(FBefore.Set);
                base = FBefore.Committed;
                stepped = true;
            }
            // Also the offer to import the changed sheet file again, taken.
            const bool imported = (FKind == TKind::Import && !failed && FForm->Accepted) ||
                                  (AnswerTo("dlgReimportChanged") == QMessageBox::Open && !failed);
            if (!after.SameFlags(base) || imported) {
                FUndo.push_back(base);
                stepped = true;
            }
            if (stepped) {
                FRedo.clear();
                FTouched = true;
            }
            // A failed import may leave the set changed, and beyond Undo's reach.
            if (FKind == TKind::Import && failed) FOutside = true;
        }
        // The window drops its history when it replaces the set, and after a failed import.
        if (!FForm->mnuUndo->isEnabled()) FUndo.clear();
        if (!FForm->mnuRedo->isEnabled() && !Pending()) FRedo.clear();
        if (FKind == TKind::Replace || FSaved) FOutside = false;
        // Once the set is replaced, reloaded or saved, the file as it now is is the one the window knows.
        if (FKind == TKind::Replace || FSaved || FMayReplace || AnswerTo("dlgReloadChanged") == QMessageBox::Open ||
            AnswerTo("dlgFileChanged") == QMessageBox::Open || Shown("dlgSaveChanges") || failed)
            FOtherWrote.reset();
        if (FSaved || (!FForm->mnuUndo->isEnabled() && !FForm->mnuRedo->isEnabled() && !FOutside)) FTouched = false;
        return broken;
    }

    std::mt19937_64 FRandom;
    TPool FPool;
    TErrorBoxCapture FErrors;
    std::string FLog;
    std::unique_ptr<TMonkeyForm> FForm;
    TKind FKind = TKind::Other;
    TBefore FBefore;
    bool FHistoryStep = false;  // the event was Undo or Redo with the item enabled
    std::optional<QString> FSaveTarget;
    std::vector<std::pair<QString, std::optional<std::vector<unsigned char>>>> FTargetsBefore;
    // The set before each step the user could still undo, and before each undone one, last on top.
    std::vector<TSetState> FUndo, FRedo;
    // The user changed the set since it was opened, made or saved.
    bool FTouched = false;
    // A failed import may have changed the set outside the history; a save or a new set ends that.
    bool FOutside = false;
    bool FSaved = false;  // the event saved the set
    bool FMayReplace = false;  // the event may have opened another set without a dialog of its own
    QString FKnown;            // the window's file name when a menu command began
    // The open archive as another program left it, until the window has looked at the file again.
    std::optional<QString> FOtherWrote;
    std::string FQuestionBroken;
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
