/*
 * Gathers the texts a widget tree would show and judges them in two ways: whether they come from a
 * list of translations, and whether they fit their widgets and their fonts. ShownTexts pairs each
 * text with the widget that draws it, because FitProblems needs that widget's font and size.
 * ReadTs parses the XML for both translation lists, and the toolkit's compiled file is first
 * converted to that form. Lists that could not be read come back empty, so a caller must check for
 * that itself.
 */
#include "shown_texts.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRawFont>
#include <QRegularExpression>
#include <QStyle>
#include <QLibraryInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>

namespace {

// A submenu's title is recorded against the widget that lists it and its items against the
// submenu, so each text is later checked in the font of the widget drawing it.
void AddMenu(QWidget* widget, const QList<QAction*>& actions, std::vector<TShownText>& texts) {
    for (QAction* action : actions) {
        // A hidden action is skipped before the recursion, so its whole submenu is left out with
        // it.
        if (action->isSeparator() || !action->isVisible()) continue;
        texts.push_back({widget, action->text()});
        if (QMenu* menu = action->menu()) AddMenu(menu, menu->actions(), texts);
    }
}

QString Describe(const TShownText& shown) {
    return QStringLiteral("%1 \"%2\"").arg(shown.Widget->objectName(), shown.Text);
}

// Width a push button's text needs inside its frame, as the style lays it out.
int ButtonNeeds(const QPushButton& button) {
    const QStyle* style = button.style();
    // The button margin is halved as an integer before doubling: a margin of 7 and a frame of 2
    // give 2 * (3 + 2) = 10.
    const int margins = 2 * (style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, &button) / 2 +
                             style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &button));
    return QFontMetrics(button.font()).size(Qt::TextShowMnemonic, button.text()).width() + margins;
}

}  // namespace

std::vector<TShownText> ShownTexts(QWidget& window) {
    std::vector<TShownText> texts;
    if (!window.windowTitle().isEmpty()) texts.push_back({&window, window.windowTitle()});
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        // isVisibleTo answers as if the window were shown, so it need not be on screen. Children
        // that are windows themselves, such as popup menus, are passed over here; the menu bar's
        // branch reaches its menus through their actions.
        if (!widget->isVisibleTo(&window) || widget->isWindow()) continue;
        QString text;
        // The menu bar's branch adds its own entries and leaves text empty, so nothing is added
        // twice. An editable combo box matches no branch, as its text is the user's.
        if (auto* label = qobject_cast<QLabel*>(widget))
            text = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            text = button->text();
        else if (auto* group = qobject_cast<QGroupBox*>(widget))
            text = group->title();
        else if (auto* combo = qobject_cast<QComboBox*>(widget); combo && !combo->isEditable())
            text = combo->currentText();
        else if (auto* bar = qobject_cast<QMenuBar*>(widget))
            AddMenu(bar, bar->actions(), texts);
        if (!text.isEmpty()) texts.push_back({widget, text});
    }
    return texts;
}

QString WithoutMarks(const QString& text) {
    QString plain;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Skipping the mark and then copying the next character turns "&File" into "File" and "A
        // && B" into "A & B". A mark at the very end has nothing after it and stays.
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
        plain += text[i];
    }
    return plain;
}

bool HasCjk(const QString& text) {
    // Whole code points are needed for the last range, whose characters take two UTF-16 units
    // each. Full-width punctuation counts too: U+FF1A alone makes the answer true.
    for (const char32_t c : text.toUcs4()) {
        if ((c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
            (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF))
            return true;
    }
    return false;
}

namespace {
std::vector<QString> ReadTs(const QString& path) {
    QFile file(path);
    std::vector<QString> translations;
    if (!file.open(QIODevice::ReadOnly)) return translations;
    QXmlStreamReader xml(&file);
    // Both flags outlive the element that sets them: numerus is set by a message and read at its
    // translation, finished by a translation and read at its numerusform children.
    bool numerus = false, finished = false;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == QLatin1String("message")) {
            numerus = xml.attributes().value(QLatin1String("numerus")) == QLatin1String("yes");
        } else if (xml.name() == QLatin1String("translation")) {
            // "unfinished", "vanished" and "obsolete" entries are no translations.
            finished = !xml.attributes().hasAttribute(QLatin1String("type"));
            // A numerus translation holds child elements, on which readElementText would raise an
            // error and end the loop, so its forms are read one at a time below.
            if (finished && !numerus) translations.push_back(xml.readElementText());
        } else if (xml.name() == QLatin1String("numerusform") && finished) {
            translations.push_back(xml.readElementText());
        }
    }
    return translations;
}
}  // namespace

std::vector<QString> TsTranslations(const QString& language) {
    return ReadTs(QStringLiteral(KORRABIN_TRANSLATIONS_DIR "/korrabin_%1.ts").arg(language));
}

std::vector<QString> ToolkitTranslations(const QString& language) {
    // The folder and the converted file go when this function returns, by which time ReadTs has
    // copied the texts out.
    QTemporaryDir dir;
    const QString ts = dir.filePath(QStringLiteral("qtbase.ts"));
    const QString qm =
        QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_%1.qm").arg(language);
    // execute waits for the program and returns a negative number when it cannot start or crashes,
    // so that case ends in the empty list too.
    if (QProcess::execute(QStringLiteral(KORRABIN_LCONVERT), {QStringLiteral("-i"), qm, QStringLiteral("-o"), ts}) != 0)
        return {};
    return ReadTs(ts);
}

bool IsFromTranslations(const QString& text, const std::vector<QString>& translations) {
    // Digits alone pass: "100" does, "1.5" and "-3" must be found among the translations.
    static const QRegularExpression number(QStringLiteral("^[0-9]+$"));
    if (number.match(text).hasMatch()) return true;
    for (const QString& translation : translations) {
        if (translation == text) return true;
        if (!translation.contains(QLatin1Char('%'))) continue;
        // The text around the placeholders as it is, anything in their place.
        static const QRegularExpression placeholder(QStringLiteral("%(?:L?[0-9]+|n|s)"));
        QStringList parts;
        // Escaping keeps characters such as "(" and "." literal. "Page %1 of %2" splits into "Page
        // ", " of " and an empty part, and the joined pattern accepts "Page 3 of 10".
        for (const QString& part : translation.split(placeholder)) parts << QRegularExpression::escape(part);
        const QRegularExpression filled(QRegularExpression::anchoredPattern(parts.join(QStringLiteral(".*"))));
        if (filled.match(text).hasMatch()) return true;
    }
    return false;
}

std::vector<QString> FitProblems(const std::vector<TShownText>& texts) {
    std::vector<QString> problems;
    for (const TShownText& shown : texts) {
        QWidget* widget = shown.Widget;
        if (widget->isWindow() && !qobject_cast<QMenu*>(widget)) continue;  // the title is the window manager's
        const QFontMetrics metrics(widget->font());
        const QString plain = WithoutMarks(shown.Text);
        // A widget with no branch below, such as a menu or a combo box, keeps 0 and 0 and gets
        // just the character check.
        int needs = 0, has = 0;
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            const QRect room = label->contentsRect();
            if (label->wordWrap()) {
                // Wrapping takes the width as given, so the height is what can run out.
                needs = metrics.boundingRect(room, Qt::TextWordWrap, plain).height();
                has = room.height();
            } else if (plain.contains(QLatin1Char('\n'))) {
                // Lines of their own: the widest, and all of them one under the other.
                const QSize lines = metrics.size(0, plain);
                // needs and has carry one dimension to the common test below, so the height is
                // reported here and the width there.
                if (lines.height() > room.height())
                    problems.push_back(QStringLiteral("%1 needs %2 pixels of height, has %3")
                                           .arg(Describe(shown))
                                           .arg(lines.height())
                                           .arg(room.height()));
                needs = lines.width();
                has = room.width();
            } else {
                needs = metrics.horizontalAdvance(plain);
                has = room.width();
            }
        } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
            needs = ButtonNeeds(*button);
            has = button->width();
        } else if (qobject_cast<QCheckBox*>(widget) || qobject_cast<QRadioButton*>(widget)) {
            // The size hint includes the indicator and its gap beside the text.
            needs = widget->sizeHint().width();
            has = widget->width();
        } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
            // The title sits inside the frame's rounded corners on both sides.
            needs = metrics.size(Qt::TextShowMnemonic, group->title()).width() + 16;
            has = group->width();
        } else if (auto* bar = qobject_cast<QMenuBar*>(widget)) {
            // The bar is measured as a whole, so one that is too narrow is reported once for each
            // of its titles.
            needs = bar->sizeHint().width();
            has = bar->width();
        }
        if (needs > has)
            problems.push_back(QStringLiteral("%1 needs %2 pixels, has %3").arg(Describe(shown)).arg(needs).arg(has));
        const QRawFont face = QRawFont::fromFont(widget->font());
        for (const char32_t c : plain.toUcs4()) {
            if (c != U' ' && c != U'\n' && !face.supportsCharacter(c)) {
                problems.push_back(QStringLiteral("%1: '%2' is not in %3")
                                       .arg(Describe(shown), QString::fromUcs4(&c, 1), face.familyName()));
                // One missing character is enough to report a text; the rest of it would repeat
                // the message.
                break;
            }
        }
    }
    return problems;
}
