#pragma once
// What a window shows a person, for the checks of its language and of the room its texts get.
#include <QFont>
#include <QString>
#include <QWidget>
#include <map>
#include <vector>

// One text the window shows, in the widget that draws it (a menu's items in the menu, its title in the
// bar; the window title in the window, drawn by the window manager).
struct TShownText {
    QWidget* Widget;
    QString Text;  // as set, "&" marks included
};

// The window title and the texts of every label, button, check box, group box, list box (its current
// item) and menu that would be visible with the window; hidden pages and empty texts are left out.
std::vector<TShownText> ShownTexts(QWidget& window);

// The text with its "&" marks taken out ("&&" stays as one "&").
QString WithoutMarks(const QString& text);

bool HasCjk(const QString& text);

// The finished translations of a .ts file in translations/ ("zh_CN"), read from the file itself.
std::vector<QString> TsTranslations(const QString& language);
// The toolkit's own translations into language (qtbase_<language>.qm), read through lconvert.
std::vector<QString> ToolkitTranslations(const QString& language);

// Whether text is one of the translations, a number, or a translation whose "%1", "%n"... are filled in
// (the toolkit's "%1" and "%L1" too).
bool IsFromTranslations(const QString& text, const std::vector<QString>& translations);

// The reasons why a shown text is cut or drawn in another face: it is wider (or, wrapped or of several
// lines, taller) than its control, or a character is missing from the face of the control's font, so that the font system
// would draw it in some other face. Empty when every text fits.
std::vector<QString> FitProblems(const std::vector<TShownText>& texts);
