// The demo window in each of its languages: every text it shows, and the room each text gets.
#include <gtest/gtest.h>

#include <QPushButton>
#include <map>
#include <memory>

#include "Unit1Form.h"
#include "language.h"
#include "shown_texts.h"

namespace {

// Each test calls Show first and ExpectFits after it, since ExpectFits measures the texts that the
// last Show left in the fixture.
class LuveskLanguage : public ::testing::Test {
protected:
    // Runs while form still exists, and keeps one test's language from carrying over to the next.
    void TearDown() override { UseLanguage(QString::fromLatin1(SourceLanguage)); }

    // The window made and shown in language, and what it shows by control.
    std::map<QString, QString> Show(const char* language) {
        // The language is chosen before the form is constructed, so the window is built in it from
        // the start.
        UseLanguage(QString::fromLatin1(language));
        form = std::make_unique<TForm1>();
        form->show();
        // The entries point at widgets of form, so they are of use only as long as this form
        // lives.
        texts = ShownTexts(*form);
        std::map<QString, QString> byName;
        // Two controls with the same object name would share one entry, the later text winning.
        for (const TShownText& shown : texts) byName[shown.Widget->objectName()] = shown.Text;
        return byName;
    }

    void ExpectFits(const char* language) {
        for (const QString& problem : FitProblems(texts)) ADD_FAILURE() << language << ": " << problem.toStdString();
    }

    std::unique_ptr<TForm1> form;
    std::vector<TShownText> texts;
};

TEST_F(LuveskLanguage, TraditionalChineseIsTheDesignedTexts) {
    const std::map<QString, QString> designed = {{"Form1", "Form1"},
                                                 {"btnVCL", QStringLiteral("VCL 方法")},
                                                 {"btnNineSteps", QStringLiteral("九大步驟")},
                                                 {"btnNormal", QStringLiteral("一般貼圖")}};
    // Comparing whole maps also fails on a control that is missing or that shows a text not listed
    // here.
    EXPECT_EQ(Show("zh_TW"), designed);
    ExpectFits("zh_TW");
}

TEST_F(LuveskLanguage, EnglishHasNoChinese) {
    const auto shown = Show("en");
    EXPECT_EQ(shown.size(), 4u);
    const std::vector<QString> english = TsTranslations(QStringLiteral("en"));
    for (const auto& [name, text] : shown) {
        EXPECT_FALSE(HasCjk(text)) << name.toStdString() << ": " << text.toStdString();
        EXPECT_TRUE(IsFromTranslations(text, english)) << name.toStdString() << ": " << text.toStdString();
    }
    EXPECT_EQ(shown.at("btnNineSteps"), QStringLiteral("Nine steps"));
    ExpectFits("en");
}

TEST_F(LuveskLanguage, SimplifiedChineseComesFromItsFile) {
    const auto shown = Show("zh_CN");
    EXPECT_EQ(shown.size(), 4u);
    const std::vector<QString> simplified = TsTranslations(QStringLiteral("zh_CN"));
    // With no translations to compare with, the test stops here rather than failing once for each
    // text.
    ASSERT_FALSE(simplified.empty());
    for (const auto& [name, text] : shown)
        EXPECT_TRUE(IsFromTranslations(text, simplified)) << name.toStdString() << ": " << text.toStdString();
    // The last character tells this from the traditional caption, which ends in 驟.
    EXPECT_EQ(shown.at("btnNineSteps"), QStringLiteral("九大步骤"));
    ExpectFits("zh_CN");
}

}  // namespace
