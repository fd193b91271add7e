#pragma once
// The one language all windows of a program speak, chosen once at start-up from the user's UI languages.
// The texts in the code are Traditional Chinese; other languages come from the translations built in
// (translations/*.ts), and the toolkit's own texts (file dialogs, standard buttons, context menus) follow.
#include <QString>
#include <QStringList>

// The language of the source texts.
inline constexpr const char* SourceLanguage = "zh_TW";

// The language for the user's UI languages, most wanted first (as QLocale::uiLanguages() gives them): the
// first that is C or POSIX or Traditional Chinese (the source texts), Chinese in the Simplified script
// ("zh_CN"), or a language with a translation built in ("en", ...); English when there is none.
QString ChooseLanguage(const QStringList& uiLanguages);

// From now on everything is shown in language (a name ChooseLanguage gives); replaces the language used before.
void UseLanguage(const QString& language);

// The programs' start-up: UseLanguage for the system's UI languages. Returns the language chosen.
QString UseUserLanguage();

// The language in use: the source language until UseLanguage is called.
QString CurrentLanguage();

// The languages with a translation built in ("en", "zh_CN", ...).
QStringList TranslatedLanguages();

// A text of the GUI-free core marked with KORRABIN_TRANSLATE_NOOP(context, text), in the language in use.
QString CoreText(const char* context, const char* text);
