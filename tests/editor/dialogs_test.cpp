// The kind dialog, the About box and the window's file dialogs as the user meets them.
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QTreeView>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include <algorithm>

#include "about.h"
#include "aboutinfo.h"
#include "fixtures.h"
#include "formstyle.h"
#include "screen.h"
#include "kinddlg.h"
#include "picturedlg.h"

// Takes the addresses the About box hands to the desktop.
class TUrlRecorder : public QObject {
    Q_OBJECT
public:
    TUrlRecorder() {
        for (const char* scheme : Schemes) QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "Open");
    }
    ~TUrlRecorder() override {
        for (const char* scheme : Schemes) QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    }
    QStringList Urls;

public slots:
    void Open(const QUrl& url) { Urls << url.toString(); }

private:
    static constexpr const char* Schemes[] = {"mailto", "http", "https"};
};

namespace {
QStringList Listed(const QFileDialog& dialog) {
    const auto* view = dialog.findChild<QListView*>(QStringLiteral("listView"));
    QStringList names;
    if (!view) return names;
    const QAbstractItemModel* model = view->model();
    for (int row = 0; row < model->rowCount(view->rootIndex()); ++row)
        names << model->index(row, 0, view->rootIndex()).data().toString();
    names.sort();
    return names;
}

// The dialog fills its list in the background; waits until it shows what is expected.
QStringList WaitForListing(const QFileDialog& dialog, QStringList expected) {
    expected.sort();
    return QTest::qWaitFor([&] { return Listed(dialog) == expected; }, 5000) ? expected : Listed(dialog);
}

void ClickListed(QFileDialog& dialog, const QString& name) {
    auto* view = dialog.findChild<QListView*>(QStringLiteral("listView"));
    const QAbstractItemModel* model = view->model();
    for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
        const QModelIndex index = model->index(row, 0, view->rootIndex());
        if (index.data().toString() != name) continue;
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
        return;
    }
    ADD_FAILURE() << name.toStdString() << " is not listed";
}

// Types a name and presses Enter; a message box it raises is answered with button, and its text
// returned.
QString AcceptTyped(QFileDialog& dialog, const QString& name, QMessageBox::StandardButton button) {
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    // Typed with the focus in the name field, as a user does: only then does the dialog let go of
    // a file it selected for the previous name.
    dialog.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
    edit->setFocus();
    edit->clear();
    QTest::keyClicks(edit, name);
    QString question;
    QTimer::singleShot(0, &dialog, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            question = box->text();
            box->button(button)->click();
        }
    });
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::qWait(0);  // lets the timer go when no box came
    return question;
}

// The dialog answers the first name with a message box (answered with button) and stays open; it takes
// the second name as expected.
void ExpectRefusedThenTaken(QFileDialog& dialog, const char* refused, QMessageBox::StandardButton button,
                            const char* taken, const QString& expected) {
    EXPECT_FALSE(AcceptTyped(dialog, QString::fromUtf8(refused), button).isEmpty()) << refused;
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(AcceptTyped(dialog, QString::fromUtf8(taken), button).isEmpty()) << taken;
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.selectedFiles().value(0).toStdString(), expected.toStdString());
}

// Whichever Ming face is installed: it must draw every Traditional Chinese character of the windows
// itself, at 15 pixels.
TEST(FormFontTest, IsAnInstalledFaceWithTheWindowsChineseCharactersAt15Pixels) {
    const QFont font = FormFont();
    EXPECT_EQ(font.pixelSize(), 15);
    const QFontInfo shown(font);
    EXPECT_EQ(shown.pixelSize(), 15);
    EXPECT_EQ(shown.family(), font.family()) << "the toolkit substituted another face";
    EXPECT_TRUE(QFontDatabase::writingSystems(shown.family()).contains(QFontDatabase::TraditionalChinese));
    const QString texts = QString::fromUtf8(
        "圖片數目:種類:圖片預覽:圖片屬性:資訊及屬性編號:可以通過它是堆放箱子的目的點可以推動它是用來堆放的箱子"
        "檔案開新檔案開啟舊檔儲存另儲新檔匯入圖檔結束說明關於請選擇檔案種類確定取消地形物品"
        "推箱子遊戲的圖庫編輯器。歡迎自由使用及轉送，風險自負。製作小組");
    QFont exact = font;
    exact.setStyleStrategy(QFont::NoFontMerging);
    const QFontMetrics metrics(exact);
    for (const QChar c : texts) EXPECT_TRUE(metrics.inFont(c)) << QString(c).toStdString();
}

TEST(KindDialogLayoutTest, ShowsTheTwoKindsWithTerrainChosen) {
    TTileKindDlg dialog;
    EXPECT_EQ(dialog.objectName(), QStringLiteral("TileKindDlg"));
    EXPECT_EQ(dialog.windowTitle().toStdString(), "請選擇檔案種類...");
    EXPECT_EQ(dialog.size(), QSize(284, 153));
    EXPECT_EQ(dialog.font(), FormFont());
    EXPECT_EQ(dialog.grab().toImage().pixelColor(2, 2), ToQColor(clBtnFace));
    EXPECT_EQ(dialog.Button1->text().toStdString(), "確定(&O)");
    EXPECT_EQ(dialog.Button1->geometry(), QRect(64, 122, 100, 24));
    EXPECT_TRUE(dialog.Button1->isDefault());
    EXPECT_EQ(dialog.Button2->text().toStdString(), "取消(&C)");
    EXPECT_EQ(dialog.Button2->geometry(), QRect(173, 122, 100, 24));
    EXPECT_FALSE(dialog.Button2->isDefault());
    EXPECT_EQ(dialog.rgpTileKind->title().toStdString(), "種類");
    EXPECT_EQ(dialog.rgpTileKind->geometry(), QRect(8, 8, 265, 105));
    std::vector<std::string> items;
    for (const QRadioButton* item : dialog.rgpTileKind->findChildren<QRadioButton*>())
        items.push_back(item->text().toStdString());
    EXPECT_EQ(items, (std::vector<std::string>{"Terrain (地形)", "Objects (物品)"}));
    EXPECT_EQ(dialog.rgpTileKind->ItemIndex(), 0);
    dialog.rgpTileKind->SetItemIndex(1);
    EXPECT_EQ(dialog.rgpTileKind->ItemIndex(), 1);
}

TEST(AboutBoxTest, LinksHandTheirAddressesToTheDesktopAndTheBoxStaysOpen) {
    TUrlRecorder urls;
    const QString mail = QStringLiteral("mailto:") + QString::fromUtf8(KorrabinContactMail);
    const QString web = QString::fromUtf8(KorrabinWebUrl);
    TScriptedMainForm form;
    form.Answer([&](QDialog& dialog) {
        auto& box = dynamic_cast<TAboutBox&>(dialog);
        dialog.show();
        // Each line shows the address its click opens.
        EXPECT_TRUE(box.lblContact->text().contains(QString::fromUtf8(KorrabinContactMail)));
        EXPECT_TRUE(box.lblContact->text().contains(QString::fromUtf8(KorrabinContactTeam)));
        EXPECT_EQ(box.Label1->text(), web);

        QTest::mouseClick(box.lblContact, Qt::LeftButton);
        EXPECT_EQ(urls.Urls, QStringList{mail});
        EXPECT_TRUE(dialog.isVisible());
        QTest::mouseClick(box.Label1, Qt::LeftButton);
        EXPECT_EQ(urls.Urls, QStringList({mail, web}));
        EXPECT_TRUE(dialog.isVisible());

        // Nothing else is a link, and Escape does not close a box without Cancel.
        for (QWidget* other : {static_cast<QWidget*>(box.ProductName), static_cast<QWidget*>(box.Version),
                               static_cast<QWidget*>(box.ProgramIcon), static_cast<QWidget*>(box.Comments)})
            QTest::mouseClick(other, Qt::LeftButton);
        QObject untagged;
        untagged.setProperty("Tag", 2);
        box.Label1Click(&untagged);
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_EQ(urls.Urls.size(), 2);
        EXPECT_TRUE(dialog.isVisible());

        QTest::keyClick(&dialog, Qt::Key_Return);
        EXPECT_FALSE(dialog.isVisible());
        return dialog.result();
    });
    form.mnuAbout->trigger();
    EXPECT_EQ(form.Shown, QStringList{QStringLiteral("AboutBox")});
}

TEST(AboutBoxTest, ShowsTheGameTheVersionAndTheLinksInTheirFonts) {
    TAboutBox box;
    EXPECT_EQ(box.windowTitle(), QStringLiteral("About"));
    EXPECT_EQ(box.size(), QSize(300, 229));
    EXPECT_EQ(box.Panel1->geometry(), QRect(8, 8, 281, 177));
    EXPECT_EQ(box.ProductName->text(), QStringLiteral("Korrabin"));
    EXPECT_EQ(box.Version->text(), QStringLiteral("Version 1.0"));
    EXPECT_EQ(box.OKButton->text(), QStringLiteral("OK"));
    EXPECT_TRUE(box.OKButton->isDefault());
    EXPECT_EQ(box.OKButton->geometry(), QRect(114, 196, 75, 25));
    EXPECT_EQ(box.ProgramIcon->geometry(), QRect(8, 8, 65, 57));
    EXPECT_TRUE(box.Comments->wordWrap());
    EXPECT_FALSE(box.Comments->text().isEmpty());

    struct TLink {
        TClickLabel* Line;
        int Tag;
        QRect Geometry;
        bool Italic;
    };
    for (const TLink& link :
         {TLink{box.lblContact, 0, {8, 80, 257, 17}, false}, TLink{box.Label1, 1, {8, 96, 257, 17}, true}}) {
        SCOPED_TRACE(link.Tag);
        EXPECT_EQ(link.Line->property("Tag").toInt(), link.Tag);
        EXPECT_EQ(link.Line->geometry(), link.Geometry);
        EXPECT_EQ(link.Line->cursor().shape(), Qt::PointingHandCursor);
        EXPECT_EQ(link.Line->palette().color(QPalette::WindowText), QColor(Qt::blue));
        EXPECT_TRUE(link.Line->font().underline());
        EXPECT_EQ(link.Line->font().italic(), link.Italic);
        EXPECT_EQ(link.Line->font().pixelSize(), 15);
    }
    EXPECT_EQ(box.lblContact->font().family(), FormFont().family());
    // The lines show whole in their fixed places.
    for (const QLabel* line : {box.lblContact, box.Label1}) {
        EXPECT_LE(line->fontMetrics().horizontalAdvance(line->text()), line->width()) << line->text().toStdString();
    }
    EXPECT_LE(box.Comments->heightForWidth(box.Comments->width()), box.Comments->height());
}

// Where Arial is installed, the web line is drawn in it, the face the box names
// (editor.AboutBoxWithArial runs this on a font configuration that has it).
TEST(AboutBoxTest, WebLineTakesArialWhereItIsInstalled) {
    // Faces of one family from two foundries are named "Arial [urw]" and "Arial [UKWN]".
    const auto isArial = [](const QString& family) {
        return family == QStringLiteral("Arial") || family.startsWith(QStringLiteral("Arial ["));
    };
    const QStringList families = QFontDatabase::families();
    if (std::none_of(families.begin(), families.end(), isArial)) GTEST_SKIP() << "no face named Arial here";
    TAboutBox box;
    EXPECT_TRUE(isArial(QFontInfo(box.Label1->font()).family()))
        << QFontInfo(box.Label1->font()).family().toStdString();
    EXPECT_TRUE(QFontInfo(box.Label1->font()).italic());
}

bool IsInk(QRgb pixel) { return qBlue(pixel) > qRed(pixel) + 60; }

// The web line in its fixed 17-pixel label: drawn in a face with Arial's metrics, nothing of the text or
// its underline lies below the label, and the underline shows.
TEST(AboutBoxTest, WebLineAndItsUnderlineFitTheirLabel) {
    TAboutBox box;
    EXPECT_EQ(QFontInfo(box.Label1->font()).family(), QStringLiteral("Liberation Sans"));
    EXPECT_TRUE(QFontInfo(box.Label1->font()).italic());
    const QImage fixed = box.Label1->grab().toImage();
    ASSERT_EQ(fixed.height(), 17);
    box.Label1->resize(box.Label1->width(), 60);
    const QImage tall = box.Label1->grab().toImage();
    int inkBelow = 0;
    for (int y = 17; y < tall.height(); ++y)
        for (int x = 0; x < tall.width(); ++x) inkBelow += IsInk(tall.pixel(x, y));
    EXPECT_EQ(inkBelow, 0) << "the line reaches below its label";
    EXPECT_EQ(tall.copy(0, 0, fixed.width(), 17), fixed);
    // The underline: a row inked along most of the text's width.
    const int textWidth = box.Label1->fontMetrics().horizontalAdvance(box.Label1->text());
    int longestRun = 0;
    for (int y = 0; y < fixed.height(); ++y) {
        int run = 0;
        for (int x = 0; x < fixed.width(); ++x) {
            run = IsInk(fixed.pixel(x, y)) ? run + 1 : 0;
            longestRun = std::max(longestRun, run);
        }
    }
    EXPECT_GT(longestRun, textWidth * 9 / 10);
}

TEST(AboutBoxTest, ProgramIconIsA32By32PictureOfAtMost16Colours) {
    const QImage icon = ProgramIconImage();
    ASSERT_EQ(icon.size(), QSize(32, 32));
    QSet<QRgb> colours;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) colours.insert(icon.pixel(x, y));
    EXPECT_GT(colours.size(), 2);
    EXPECT_LE(colours.size(), 16);
}

class FileDialogTest : public ::testing::Test {
protected:
    QString Path(const char* name) const { return Dir.filePath(QString::fromUtf8(name)); }
    void Touch(const char* name) const { WriteBytes(Path(name), {'x'}); }

    QTemporaryDir Dir;
    TMainForm Form;
    std::unique_ptr<QFileDialog> Open = Form.NewFileDialog(TMainForm::fdOpen);
    std::unique_ptr<QFileDialog> Save = Form.NewFileDialog(TMainForm::fdSave);
    std::unique_ptr<QFileDialog> Pictures = Form.NewFileDialog(TMainForm::fdOpenPicture);
};

TEST_F(FileDialogTest, ArchiveNamesMatchTheFilterInAnyCase) {
    for (const char* name : {"LEVEL.TIA", "Level.Tia", "low.tia", "a.TIA", "pic.bmp", "notes.txt", "TIA", "x.TIAX"})
        Touch(name);
    QDir(Dir.path()).mkdir(QStringLiteral("sub"));
    QFileDialog& open = *Open;
    EXPECT_EQ(open.nameFilters(), QStringList{QStringLiteral("Tile Archives (*.TIA)")});
    open.setDirectory(Dir.path());
    open.show();
    const QStringList expected = {"LEVEL.TIA", "Level.Tia", "a.TIA", "low.tia", "sub"};
    EXPECT_EQ(WaitForListing(open, expected).join(u' ').toStdString(), expected.join(u' ').toStdString());

    // The file must exist.
    ExpectRefusedThenTaken(open, "nothere.TIA", QMessageBox::Ok, "Level.Tia", Path("Level.Tia"));
}

TEST_F(FileDialogTest, SaveDialogAddsTheSuffixAndAsksBeforeOverwriting) {
    Touch("old.TIA");
    QFileDialog& save = *Save;
    save.setDirectory(Dir.path());
    save.show();
    ASSERT_EQ(WaitForListing(save, {"old.TIA"}), QStringList{"old.TIA"});

    ExpectRefusedThenTaken(save, "old.TIA", QMessageBox::No, "new", Path("new.TIA"));
}

TEST_F(FileDialogTest, PictureDialogListsBitmapsInAnyCaseAndPreviewsTheSelectedOne) {
    WriteSheet(Path("x.BMP"), 64, 40);
    WriteSheetRows(Path("y.bmp"), 3);
    WriteBytes(Path("bad.bmp"), {'B', 'M', 0, 0});
    Touch("z.txt");
    auto& pictures = dynamic_cast<TOpenPictureDialog&>(*Pictures);
    pictures.setDirectory(Dir.path());
    pictures.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pictures));
    const QStringList expected = {"bad.bmp", "x.BMP", "y.bmp"};
    ASSERT_EQ(WaitForListing(pictures, expected).join(u' ').toStdString(), expected.join(u' ').toStdString());
    const QSize room = pictures.imgPreview->contentsRect().size();

    ClickListed(pictures, QStringLiteral("x.BMP"));
    EXPECT_EQ(pictures.lblPictureSize->text(), QStringLiteral("64 x 40"));
    QImage shown = pictures.imgPreview->pixmap().toImage();
    EXPECT_EQ(shown.size(), QSize(64, 40));  // small enough to show as it is
    EXPECT_EQ(shown.pixelColor(10, 10),
              QColor(GetRValue(TileColor(0)), GetGValue(TileColor(0)), GetBValue(TileColor(0))));

    ClickListed(pictures, QStringLiteral("y.bmp"));
    EXPECT_EQ(pictures.lblPictureSize->text(), QStringLiteral("320 x 96"));
    shown = pictures.imgPreview->pixmap().toImage();
    EXPECT_EQ(shown.width(), room.width());  // scaled down to fit, keeping its shape
    EXPECT_NEAR(shown.height(), room.width() * 96 / 320, 1);
    const TColor last = TileColor(29);
    EXPECT_EQ(shown.pixelColor(shown.width() - 3, shown.height() - 3),
              QColor(GetRValue(last), GetGValue(last), GetBValue(last)));

    ClickListed(pictures, QStringLiteral("bad.bmp"));
    EXPECT_EQ(pictures.lblPictureSize->text(), QStringLiteral("(None)"));
    EXPECT_TRUE(pictures.imgPreview->pixmap().isNull());
}
// As the toolkit's own open dialog does, the picture dialog takes a typed name that does not exist; the
// import then says that it cannot open it.
TEST_F(FileDialogTest, PictureDialogTakesATypedNameThatDoesNotExist) {
    auto& pictures = dynamic_cast<TOpenPictureDialog&>(*Pictures);
    pictures.setDirectory(Dir.path());
    pictures.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pictures));
    EXPECT_TRUE(AcceptTyped(pictures, QStringLiteral("missing.bmp"), QMessageBox::Ok).isEmpty());
    EXPECT_EQ(pictures.result(), QDialog::Accepted);
    EXPECT_EQ(pictures.selectedFiles().value(0).toStdString(), Path("missing.bmp").toStdString());
}

// At its first size the picture dialog shows every column of its detailed list, without a horizontal
// scroll bar, and the whole preview beside it.
TEST_F(FileDialogTest, PictureDialogFirstShowsTheListsColumnsAndThePreview) {
    auto& pictures = dynamic_cast<TOpenPictureDialog&>(*Pictures);
    WriteSheetRows(Path("a.bmp"), 1);
    pictures.setDirectory(Dir.path());
    pictures.setViewMode(QFileDialog::Detail);
    pictures.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pictures));
    ASSERT_EQ(WaitForListing(pictures, {"a.bmp"}), QStringList{"a.bmp"});
    const auto* list = pictures.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_TRUE(list && list->isVisible());
    QTest::qWait(0);
    EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0) << "dialog width " << pictures.width();
    const QRect preview(pictures.imgPreview->mapTo(&pictures, QPoint(0, 0)), pictures.imgPreview->size());
    EXPECT_TRUE(pictures.rect().contains(preview));
    EXPECT_GE(preview.left(), list->mapTo(&pictures, QPoint(list->width(), 0)).x());
}
}  // namespace

#include "dialogs_test.moc"
