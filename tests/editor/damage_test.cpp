// What is damaged in a refused picture, in the window's language, under the message the refusal always had.
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "bytes.h"
#include "document.h"
#include "errors.h"
#include "fixtures.h"
#include "guard.h"
#include "language.h"
#include "paths.h"

namespace {

// Each reader's text has the window's own words; in English they are the words tia prints.
TEST(DamageTextTest, EveryReasonHasTheWindowsWordsAndTheCommandLinesInEnglish) {
    // Going through the whole table of texts means that one added without its translation fails
    // here.
    for (const char* text : DamageTexts) {
        SCOPED_TRACE(text);
        // XYZ is a marker: it stands in for the reader's own detail, so its presence in the result
        // shows whether the argument was filled in.
        const TDamage damage{text, "XYZ"};
        UseLanguage(QStringLiteral("en"));
        EXPECT_EQ(DamageText(damage).toStdString(), damage.English());
        UseLanguage(QStringLiteral("zh_CN"));
        const QString simplified = DamageText(damage);
        UseLanguage(QString::fromLatin1(SourceLanguage));
        const QString own = DamageText(damage);
        EXPECT_NE(own.toStdString(), damage.English());
        EXPECT_NE(simplified.toStdString(), damage.English());
        // The marker must appear exactly when the text has a %s, so a translation that drops the
        // placeholder, or adds one, fails.
        EXPECT_EQ(own.contains(QLatin1String("XYZ")), std::string(text).find("%s") != std::string::npos);
        EXPECT_FALSE(own.contains(QLatin1String("%s")));
    }
}

// Each test gets a new folder, removed with the fixture, and a new document.
class DamageTest : public ::testing::Test {
protected:
    QString File(const char* name) const { return Dir.filePath(QLatin1String(name)); }
    QTemporaryDir Dir;
    TDocument Document;
};

// A BMP refused at Import: the message is the one it always was, the detail says what is damaged.
TEST_F(DamageTest, ARefusedBmpSaysWhatIsDamaged) {
    WriteSheetRows(File("good.bmp"), 1);
    const TBytes good = ReadBytes(File("good.bmp"));
    TBitmap eight(SheetWidth, TileSize, 8);
    eight.SaveToFile(FilePath(File("eight.bmp")));
    const TBytes good8 = ReadBytes(File("eight.bmp"));
    // Takes the bytes by value, so the good file stays intact for the next case and calls can be
    // nested to change several header fields.
    auto with = [](TBytes bytes, std::size_t at, std::uint32_t value) {
        PutLe32(bytes, at, value);
        return bytes;
    };
    // Offset 30 is the compression, 1 for 8-bit run-length encoding; offset 22 is the height,
    // where a negative number means the top row comes first.
    TBytes rleTopDown = with(with(good8, 30, 1), 22, std::uint32_t(-TileSize));
    struct TCase {
        const char* Name;
        TBytes File;
        // Message is expected in both languages; Detail and English hold only the clause that the
        // check below wraps in a full sentence.
        std::string Message, Detail, English;
    };
    // The cuts follow the BMP layout: 10 bytes end inside the 14-byte file header, 30 inside the
    // 40-byte info header after it, and 154 are 100 bytes into the colour table. The value at
    // offset 26 covers two 16-bit fields, so 1 | 7 << 16 keeps one plane and sets 7 bits per
    // pixel. Offset 18 is the width and 46 the number of colours.
    const TCase cases[] = {
        {"ends in the file header", TBytes(good.begin(), good.begin() + 10), "Stream read error.",
         "BMP 檔案在標頭之中就結束了", "the BMP file ends within its headers"},
        {"ends in the info header", TBytes(good.begin(), good.begin() + 30), "Stream read error.",
         "BMP 檔案在標頭之中就結束了", "the BMP file ends within its headers"},
        {"ends in the colour table", TBytes(good8.begin(), good8.begin() + 14 + 40 + 100), "Stream read error.",
         "BMP 檔案在色彩表之中就結束了", "the BMP file ends within its colour table"},
        {"7 bits per pixel", with(good, 26, 1u | 7u << 16), "Bitmap image is not valid.",
         "BMP 的每像素 7 位元與它的標頭和壓縮方式不合",
         "the BMP's 7 bits per pixel do not go with its header and compression"},
        {"JPEG compression", with(good, 30, 4), "Bitmap image is not valid.", "BMP 的壓縮方式 4 不是本程式能讀的",
         "the BMP's compression 4 is not one this program reads"},
        {"a negative width", with(good, 18, std::uint32_t(-320)), "Bitmap image is not valid.", "BMP 的寬度是負數",
         "the BMP's width is negative"},
        {"run-length encoded, top row first", rleTopDown, "Bitmap image is not valid.",
         "BMP 以行程編碼壓縮，卻從最上面一列開始存放", "the BMP is run-length encoded but stores its top row first"},
        {"past the pixel limit", with(with(good, 18, 40000), 22, 40000), "Out of memory.",
         "40000 x 40000 像素超過一張圖片所能容納的", "40000 x 40000 pixels are more than a sheet may hold"},
        {"a colour table past the limit", with(good8, 46, 0x7FFFFFFF), "Out of memory.",
         "BMP 的色彩表有 2147483647 項，超過像素的上限",
         "the BMP's colour table of 2147483647 entries is past the pixel limit"},
    };
    std::string text, detail;
    SetErrorBoxHook([&](const std::string& t) { text = t; });
    SetErrorDetailHook([&](const std::string& d) { detail = d; });
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteBytes(File("bad.bmp"), c.File);
        for (const bool english : {false, true}) {
            UseLanguage(english ? QStringLiteral("en") : QString::fromLatin1(SourceLanguage));
            // Reset before each import, so a hook that isn't called can't pass on the text left by
            // the previous case.
            text = detail = "(no box)";
            Guard([&] { Document.Import(File("bad.bmp")); });
            EXPECT_EQ(text, c.Message);
            EXPECT_EQ(detail, english ? "This is a BMP image, and it is damaged: " + c.English + "."
                                      : "BMP 圖檔已損毀：" + c.Detail + "。");
        }
    }
    // The last pass left English set, and the language outlives this test.
    UseLanguage(QString::fromLatin1(SourceLanguage));
    // The hooks refer to this function's local strings, so they must be gone before it returns.
    SetErrorBoxHook(nullptr);
    SetErrorDetailHook(nullptr);
}

}  // namespace
