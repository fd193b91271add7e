// The editor in each of its languages: every text of the main window, the kind dialog, the About box, the
// save question, the file dialog and the error box, and the room each text gets in its control.
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <algorithm>
#include <memory>

#include "about.h"
#include "aboutinfo.h"
#include "editing.h"
#include "kinddlg.h"
#include "language.h"
#include "shown_texts.h"

namespace {

// Sets the language before the window is made, as the program's start-up does.
class TLanguageFirst {
public:
    explicit TLanguageFirst(const char* language) {
        UseLanguage(QString::fromLatin1(language));
        QApplication::setApplicationName(ApplicationTitleText());
    }
    ~TLanguageFirst() {
        UseLanguage(QString::fromLatin1(SourceLanguage));
        QApplication::setApplicationName(ApplicationTitleText());
    }
};

// One text a window showed, kept after the window is gone.
struct TSeenText {
    QString Text, Name;
    bool Choice;  // a radio button's
};
// What a window showed, and why any of it did not fit, by the name the test gives the window.
struct TLook {
    std::string Window;
    std::vector<TSeenText> Texts;
    std::vector<QString> Problems;
};
using TSeen = std::vector<TLook>;

class EditorLanguage : public ::testing::WithParamInterface<const char*>, public TLanguageFirst, public EditingTest {
public:
    EditorLanguage() : TLanguageFirst(GetParam()) {}

    // The windows of a use of the editor, each with what it showed.
    TSeen Tour() {
        TSeen seen;
        // A dialog is looked at shown, so that its layout has given each control its size.
        const auto look = [&seen](const char* name, QWidget& window) {
            const bool dialog = qobject_cast<QDialog*>(&window) != nullptr;
            if (dialog) {
                window.show();
                EXPECT_TRUE(QTest::qWaitForWindowExposed(&window)) << name;
            }
            TLook look{name, {}, {}};
            const std::vector<TShownText> texts = ShownTexts(window);
            for (const TShownText& shown : texts)
                // The file dialog's folder list shows the test's folder, named after the program's title.
                if (shown.Widget->objectName() != QLatin1String("lookInCombo"))
                    look.Texts.push_back(
                        {shown.Text, shown.Widget->objectName(), qobject_cast<QRadioButton*>(shown.Widget) != nullptr});
            look.Problems = FitProblems(texts);
            seen.push_back(std::move(look));
            if (dialog) window.hide();
        };
        look("main window at start", Form);

        // Several tiles, then one: the panel's texts for both.
        Import(Path("sheet.bmp"));
        Click(3);
        Click(5, Qt::ShiftModifier);
        look("main window with tiles 3 to 5", Form);
        Click(3);
        Click(7, Qt::ControlModifier);
        look("main window with tiles 3 and 7", Form);
        Click(2);
        ClickBox(Bit0());
        look("main window with tile 2 ticked", Form);

        // The question, then the kind dialog, which makes an item set.
        Form.Answer([&](QDialog& box) {
            look("save question", box);
            return int(QMessageBox::Discard);
        });
        Form.Answer([&](QDialog& dialog) {
            look("kind dialog", dialog);
            dynamic_cast<TTileKindDlg&>(dialog).rgpTileKind->SetItemIndex(1);
            return mrOk;
        });
        Form.mnuNew->trigger();
        look("main window with an item set", Form);

        Form.Answer([&](QDialog& box) {
            look("About box", box);
            return mrOk;
        });
        Form.mnuAbout->trigger();

        Form.Answer([&](QDialog& dialog) {
            look("open dialog", dialog);
            dynamic_cast<QFileDialog&>(dialog).selectFile(Path("sheet.bmp"));
            return int(QDialog::Accepted);
        });
        Form.mnuOpen->trigger();
        return seen;
    }

    void SetUp() override {
        WriteSheetRows(Path("sheet.bmp"), 2);
        EditingTest::SetUp();
    }

    // The error box's text, for a file that is no archive.
    std::string ErrorText() const { return Errors.Texts.empty() ? "(no error box)" : Errors.Texts.back(); }

    // Every text fits its control, drawn in a face that has all its characters.
    static void ExpectFits(const TSeen& seen) {
        for (const TLook& look : seen)
            for (const QString& problem : look.Problems) ADD_FAILURE() << look.Window << ": " << problem.toStdString();
    }
};

std::vector<std::string> Sorted(const std::vector<TSeenText>& texts) {
    std::vector<std::string> sorted;
    for (const TSeenText& shown : texts) sorted.push_back(shown.Text.toStdString());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

std::vector<std::string> Sorted(std::vector<std::string> texts) {
    std::sort(texts.begin(), texts.end());
    return texts;
}

const std::vector<TSeenText>& Find(const TSeen& seen, const std::string& window) {
    static const std::vector<TSeenText> none;
    for (const TLook& look : seen)
        if (look.Window == window) return look.Texts;
    ADD_FAILURE() << "not seen: " << window;
    return none;
}

QString TextOf(const std::vector<TSeenText>& texts, const char* objectName) {
    for (const TSeenText& shown : texts)
        if (shown.Name == QLatin1String(objectName)) return shown.Text;
    return QStringLiteral("(not shown)");
}

using TraditionalChinese = EditorLanguage;

// The designed texts, exactly; the toolkit's texts in the file dialog from its Traditional Chinese file.
TEST_P(TraditionalChinese, EveryWindowShowsTheDesignedTexts) {
    const TSeen seen = Tour();
    const std::vector<std::string> menus = {
        "檔案(&F)", "開新檔案(&N)", "開啟舊檔(&O)...",    "儲存(&S)", "另儲新檔(&A)...", "匯入圖檔(&I)...",
        "結束(&X)", "編輯(&E)",     "說明(&H)",           "關於(&A)", "重做(&R)",        "最近開啟的檔案(&R)",
        "清除清單", "全選(&A)",     "選取沒有屬性的圖片", "檢視(&V)", "顯示屬性標記(&M)",
        "移至圖片(&G)...", "放大(&I)", "縮小(&O)", "實際大小 100%(&R)", "符合寬度(&W)", "狀態列(&S)", "重新匯入圖檔(&E)"};
    // The selections by flag and the flag toggles are captioned after the kind's boxes.
    const auto window = [&](std::vector<std::string> texts) {
        texts.insert(texts.end(), menus.begin(), menus.end());
        for (const char* box : {"可以通過", "可以推動"})
            if (std::ranges::count(texts, box)) {
                const bool terrain = std::string(box) == "可以通過";
                texts.push_back(std::string("選取「") + box + "」的圖片");
                texts.push_back(std::string("選取「") + (terrain ? "它是堆放箱子的目的點" : "它是用來堆放的箱子") +
                                "」的圖片");
                texts.push_back(std::string(box) + "\t1");
                texts.push_back(std::string(terrain ? "它是堆放箱子的目的點" : "它是用來堆放的箱子") + "\t2");
            }
        texts.insert(texts.end(), {"圖片數目:", "種類:", "圖片預覽:", "圖片屬性:", "資訊及屬性"});
        std::sort(texts.begin(), texts.end());
        return texts;
    };
    const std::string sheet = Path("sheet.bmp").toStdString();
    EXPECT_EQ(Sorted(Find(seen, "main window at start")),
              window({"Korrabin圖庫編輯工具 - Untitled", "0", "Terrain", "編號:", "可以通過", "它是堆放箱子的目的點",
                      "復原(&U)"}));
    EXPECT_EQ(Sorted(Find(seen, "main window with tiles 3 to 5")),
              window({"Korrabin圖庫編輯工具 - Untitled", "20", "Terrain", "編號: 3 - 5", "可以通過",
                      "它是堆放箱子的目的點", "復原(&U) 匯入圖檔", "匯入圖檔：0 → 20 張圖片"}));
    EXPECT_EQ(TextOf(Find(seen, "main window with tiles 3 and 7"), "lblTileNo").toStdString(), "編號: 已選取 2 張圖片");
    EXPECT_EQ(TextOf(Find(seen, "main window with tile 2 ticked"), "lblTileNo").toStdString(), "編號: 2");
    EXPECT_TRUE(std::ranges::count(Sorted(Find(seen, "main window with tile 2 ticked")), "復原(&U) 編號 2 的屬性"));
    EXPECT_EQ(Sorted(Find(seen, "save question")),
              (std::vector<std::string>{"Korrabin圖庫編輯工具", "不儲存(&N)", "儲存(&S)", "取消",
                                        "要儲存對 Untitled 所做的變更嗎？"}));
    EXPECT_EQ(Sorted(Find(seen, "kind dialog")),
              (std::vector<std::string>{"Objects (物品)", "Terrain (地形)", "取消(&C)", "確定(&O)", "種類",
                                        "請選擇檔案種類..."}));
    EXPECT_EQ(Sorted(Find(seen, "main window with an item set")),
              window({"Korrabin圖庫編輯工具 - Untitled", "0", "Items", "編號:", "可以推動", "它是用來堆放的箱子",
                      "復原(&U)"}));
    const std::string contact = std::string(KorrabinContactTeam) + " <" + KorrabinContactMail + ">";
    EXPECT_EQ(Sorted(Find(seen, "About box")),
              Sorted({"About", "Korrabin", "Version 1.0", contact, KorrabinWebUrl,
                      "推箱子遊戲 Korrabin 的圖庫編輯器。歡迎自由使用及轉送，風險自負。", "OK"}));
    const std::vector<TSeenText>& files = Find(seen, "open dialog");
    EXPECT_EQ(TextOf(files, "fileTypeCombo").toStdString(), "Tile Archives (*.TIA)");
    const std::vector<QString> toolkit = ToolkitTranslations(QStringLiteral("zh_TW"));
    for (const TSeenText& shown : files)
        if (HasCjk(shown.Text)) {
            EXPECT_TRUE(IsFromTranslations(shown.Text, toolkit)) << shown.Text.toStdString();
        }
    EXPECT_EQ(ErrorText(), "File signature not match.");
    ExpectFits(seen);
}

// C and POSIX show the designed texts as Traditional Chinese does.
INSTANTIATE_TEST_SUITE_P(Editor, TraditionalChinese, ::testing::Values("zh_TW"));

}  // namespace

namespace {

using Translated = EditorLanguage;

struct TExpected {
    const char *Title, *Terrain, *Items, *Filter, *Error;
};

TExpected Expected(const std::string& language) {
    if (language == "en")
        return {"Korrabin Tile Editor - Untitled", "Terrain", "Items", "Tile Archives (*.TIA)",
                "File signature not match."};
    return {"Korrabin图库编辑工具 - 未命名", "地形", "物品", "图库文件 (*.TIA)", "文件签名不符。"};
}

// English has no Chinese character left; each Simplified Chinese text comes from the zh_CN file, ours or
// the toolkit's. Each kind has one name, in the kind label and the kind dialog alike.
TEST_P(Translated, EveryWindowSpeaksTheLanguage) {
    const std::string language = GetParam();
    const TSeen seen = Tour();
    std::vector<QString> translations = TsTranslations(QString::fromStdString(language));
    ASSERT_FALSE(translations.empty());
    const std::vector<QString> toolkit = ToolkitTranslations(QString::fromStdString(language));
    translations.insert(translations.end(), toolkit.begin(), toolkit.end());
    for (const TLook& look : seen) {
        for (const TSeenText& shown : look.Texts) {
            const std::string where = look.Window + ": " + shown.Text.toStdString();
            if (language == "en") {
                EXPECT_FALSE(HasCjk(shown.Text)) << where;
            } else if (HasCjk(shown.Text) && shown.Name != QLatin1String("fileTypeCombo")) {
                EXPECT_TRUE(IsFromTranslations(shown.Text, translations)) << where;
            }
        }
    }
    const TExpected expected = Expected(language);
    const std::vector<TSeenText>& start = Find(seen, "main window at start");
    EXPECT_EQ(start.front().Text.toStdString(), expected.Title);
    EXPECT_EQ(TextOf(start, "lblTileKind").toStdString(), expected.Terrain);
    EXPECT_EQ(TextOf(Find(seen, "main window with an item set"), "lblTileKind").toStdString(), expected.Items);
    std::vector<std::string> choices;
    for (const TSeenText& shown : Find(seen, "kind dialog"))
        if (shown.Choice) choices.push_back(shown.Text.toStdString());
    EXPECT_EQ(choices, (std::vector<std::string>{expected.Terrain, expected.Items}));
    // The filter's description, from the translated "Tile Archives (*.TIA)|*.TIA".
    EXPECT_EQ(TextOf(Find(seen, "open dialog"), "fileTypeCombo").toStdString(), expected.Filter);
    EXPECT_EQ(ErrorText(), expected.Error);
    ExpectFits(seen);
}

INSTANTIATE_TEST_SUITE_P(Editor, Translated, ::testing::Values("en", "zh_CN"));

}  // namespace
