// The one language of the windows: which one the user's UI languages give, and what changes with it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QTimer>
#include <QFontInfo>
#include <QPushButton>

#include "errors.h"
#include "filesig.h"
#include "tiles.h"
#include "formstyle.h"
#include "guard.h"
#include "language.h"

namespace {

// Each test leaves the source language behind it.
class Language : public ::testing::Test {
protected:
    // The test framework runs this even when an assertion ended the test early. A hook that
    // captures a test's locals by reference must not outlive them.
    void TearDown() override {
        UseLanguage(QString::fromLatin1(SourceLanguage));
        SetErrorBoxHook(nullptr);
    }
};

TEST(ChooseLanguage, TakesTheFirstUiLanguageItHasAndEnglishForAnyOther) {
    // C and POSIX give the source language, while an empty list gives English. For Chinese the
    // script or the territory decides: Hant, TW, HK and MO are Traditional, and a bare zh is
    // Simplified.
    const struct {
        QStringList UiLanguages;
        const char* Chosen;
    } cases[] = {
        {{"C"}, "zh_TW"},
        {{"POSIX"}, "zh_TW"},
        {{"zh-TW", "zh-Hant-TW"}, "zh_TW"},
        {{"zh-HK", "zh-Hant-HK"}, "zh_TW"},
        {{"zh-MO"}, "zh_TW"},
        {{"zh-Hant"}, "zh_TW"},
        {{"zh-CN", "zh-Hans-CN", "zh"}, "zh_CN"},
        {{"zh-SG"}, "zh_CN"},
        {{"zh-Hans"}, "zh_CN"},
        {{"zh"}, "zh_CN"},
        {{"en-US", "en-Latn-US", "en"}, "en"},
        {{"en-GB"}, "en"},
        {{"de-DE", "de-Latn-DE", "de"}, "en"},
        {{"ja-JP"}, "en"},
        {{}, "en"},
        // LANGUAGE=en with LANG=zh_TW.UTF-8: the first entry wins.
        {{"en", "en-Latn-US", "en-US", "zh-TW"}, "en"},
        // LANGUAGE=fr:zh_CN: French is not there, the next one is.
        {{"fr", "fr-Latn-FR", "fr-FR", "zh-CN", "zh-Hans-CN", "zh"}, "zh_CN"},
        {{"de", "zh-TW"}, "zh_TW"},
        {{"xx-YY", "en"}, "en"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChooseLanguage(c.UiLanguages).toStdString(), c.Chosen) << c.UiLanguages.join(u',').toStdString();
}

TEST(TranslatedLanguages, AreBuiltIn) {
    const QStringList languages = TranslatedLanguages();
    EXPECT_TRUE(languages.contains(QStringLiteral("en")));
    EXPECT_TRUE(languages.contains(QStringLiteral("zh_CN")));
    // The source language is what the texts in the code are shown in as they stand, so it has no
    // translation to list.
    EXPECT_FALSE(languages.contains(QString::fromLatin1(SourceLanguage)));
}

// Run by ctest with the environment of a user (tests/ui/CMakeLists.txt); KORRABIN_EXPECT_LANGUAGE says
// what the start-up must choose from it.
TEST_F(Language, FollowsTheUsersEnvironment) {
    const QString expected = qEnvironmentVariable("KORRABIN_EXPECT_LANGUAGE");
    // A skip instead of a pass, so that a run by hand does not look as if the start-up choice had
    // been tested.
    if (expected.isEmpty()) GTEST_SKIP() << "run by ctest with a user's environment";
    EXPECT_EQ(UseUserLanguage().toStdString(), expected.toStdString());
    // The language must also be the one in use afterwards, not just the one returned.
    EXPECT_EQ(CurrentLanguage().toStdString(), expected.toStdString());
}

TEST_F(Language, TheToolkitsOwnTextsFollowIt) {
    // The last row repeats the first after two switches, so toolkit texts left over from zh_CN or
    // en would show up in it.
    const struct {
        const char* Language;
        const char *Save, *Cancel, *Ok;
    } cases[] = {
        {"zh_TW", "儲存", "取消", "確定"},
        {"zh_CN", "保存", "取消", "确定"},
        {"en", "Save", "Cancel", "OK"},
        {"zh_TW", "儲存", "取消", "確定"},  // and back
    };
    for (const auto& c : cases) {
        UseLanguage(QString::fromLatin1(c.Language));
        // Built anew after each switch, so the result does not depend on an open box updating its
        // buttons.
        QDialogButtonBox box(QDialogButtonBox::Save | QDialogButtonBox::Cancel | QDialogButtonBox::Ok);
        EXPECT_EQ(box.button(QDialogButtonBox::Save)->text().toStdString(), c.Save) << c.Language;
        EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text().toStdString(), c.Cancel) << c.Language;
        EXPECT_EQ(box.button(QDialogButtonBox::Ok)->text().toStdString(), c.Ok) << c.Language;
    }
}

TEST_F(Language, TheErrorBoxSaysTheCoresMessagesInIt) {
    // The messages are English in the code, so zh_TW shows them as they stand. In zh_CN the
    // filled-in path must come through unchanged, with its space or its Chinese characters:
    // "Cannot open file /tmp/a b.bmp" becomes the translated sentence around the same path.
    // Without a path, "Cannot open file" matches no message and gets just the period.
    const struct {
        const char* Language;
        std::string Message;
        const char* Shown;
    } cases[] = {
        {"zh_TW", SSignatureNotMatch, "File signature not match."},
        {"zh_TW", FormatMessage(SFOpenError, "/tmp/a b.bmp"), "Cannot open file /tmp/a b.bmp."},
        {"en", SSignatureNotMatch, "File signature not match."},
        {"en", FormatMessage(SFCreateError, "/tmp/x.TIA"), "Cannot create file /tmp/x.TIA."},
        {"zh_CN", SSignatureNotMatch, "文件签名不符。"},
        {"zh_CN", SOutOfMemory, "内存不足。"},
        {"zh_CN", FormatMessage(SFOpenError, "/tmp/a b.bmp"), "无法打开文件 /tmp/a b.bmp。"},
        {"zh_CN", FormatMessage(SFCreateError, "/home/用户/x.TIA"), "无法创建文件 /home/用户/x.TIA。"},
        // Not one of the core's: as it is, with the language's period.
        {"zh_CN", "Cannot open file", "Cannot open file。"},
        {"zh_CN", "", ""},
        {"zh_CN", "ends with a dash -", "ends with a dash -"},
    };
    for (const auto& c : cases) {
        UseLanguage(QString::fromLatin1(c.Language));
        // This start value tells a hook that was not called from one called with an empty text,
        // which the row with the empty message expects.
        std::string shown = "(no box)";
        // Set again in each turn because it refers to this turn's own string. The last one stays
        // set, uncalled, until TearDown removes it.
        SetErrorBoxHook([&](const std::string& text) { shown = text; });
        Guard([&] { throw Exception(c.Message); });
        EXPECT_EQ(shown, c.Shown) << c.Language << ": " << c.Message;
    }
}

// The box itself, as the user gets it: its message and its one button in the language, in the forms' face.
TEST_F(Language, TheErrorBoxItselfSpeaksIt) {
    UseLanguage(QStringLiteral("zh_CN"));
    QString text, button, family;
    QObject thisTest;
    // The timer can fire only once an event loop runs, and that is the box's own loop inside Guard
    // below. Everything is read before the click, which closes the box and lets Guard return.
    QTimer::singleShot(0, &thisTest, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // This leaves the lambda, not the test: the three strings then stay empty and the checks
        // after Guard fail.
        ASSERT_NE(box, nullptr);
        text = box->text();
        button = box->button(QMessageBox::Ok)->text();
        // QFontInfo names the face that is really drawn, where the font itself would repeat the
        // name asked for even if that face is not installed.
        family = QFontInfo(box->font()).family();
        box->button(QMessageBox::Ok)->click();
    });
    Guard([] { throw Exception(SNoTiles); });
    EXPECT_EQ(text.toStdString(), "没有图片。");
    EXPECT_EQ(button.toStdString(), "确定");
    EXPECT_EQ(family.toStdString(), "AR PL UMing CN");
}

TEST_F(Language, GivesTheFormsAFaceThatWritesIt) {
    const struct {
        const char* Language;
        // Any one of the faces will do. The last two for zh_TW are the Chinese and the English
        // name of one face.
        QStringList Faces;
    } cases[] = {
        {"zh_TW", {"AR PL UMing TW", "AR PL UMing HK", "新細明體", "PMingLiU"}},
        {"zh_CN", {"AR PL UMing CN"}},
        {"en", {"Liberation Sans"}},
    };
    for (const auto& c : cases) {
        UseLanguage(QString::fromLatin1(c.Language));
        const QFont font = FormFont();
        // pixelSize() is -1 for a font sized in points, so this also checks that the size is given
        // in pixels.
        EXPECT_EQ(font.pixelSize(), 15) << c.Language;
        EXPECT_TRUE(c.Faces.contains(QFontInfo(font).family()))
            << c.Language << ": " << QFontInfo(font).family().toStdString();
    }
}

}  // namespace
