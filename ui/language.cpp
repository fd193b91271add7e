/*
 * Picks one display language from the user's ranked list and switches Qt's translators to it.
 * ChooseLanguage only decides, using the names of the embedded .qm files; UseLanguage does the
 * switching, on state shared through Installed, and CoreText then reads through whatever is
 * installed. Qt installs translators only while an application object exists, so switch after
 * creating it.
 */
#include "language.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {
// Where translations/CMakeLists.txt puts the .qm files: korrabin_<language>.qm.
const QString EmbeddedDir = QStringLiteral(":/i18n");
const QString FilePrefix = QStringLiteral("korrabin_");

struct TTranslators {
    QString Language = QString::fromLatin1(SourceLanguage);
    QTranslator Ours, Toolkit;
};

// Qt keeps only pointers to installed translators, so they live in a static that outlasts every
// call.
TTranslators& Installed() {
    static TTranslators translators;
    return translators;
}

bool IsTraditional(const QLocale& locale) {
    return locale.language() == QLocale::Chinese && locale.script() == QLocale::TraditionalHanScript;
}
}  // namespace

QStringList TranslatedLanguages() {
    QStringList languages;
    // "korrabin_zh_CN.qm" loses its prefix, then the three characters of ".qm", leaving "zh_CN".
    for (const QString& file : QDir(EmbeddedDir).entryList({FilePrefix + QStringLiteral("*.qm")}, QDir::Files))
        languages.append(file.mid(FilePrefix.size()).chopped(3));
    return languages;
}

QString ChooseLanguage(const QStringList& uiLanguages) {
    const QStringList translated = TranslatedLanguages();
    for (const QString& entry : uiLanguages) {
        if (entry == QLatin1String("C") || entry == QLatin1String("POSIX")) return QString::fromLatin1(SourceLanguage);
        const QLocale locale(entry);
        if (locale.language() == QLocale::C) continue;  // not a language Qt knows
        // Must precede the general Chinese test below, which would give Traditional readers
        // "zh_CN".
        if (IsTraditional(locale)) return QString::fromLatin1(SourceLanguage);
        // A Chinese without the Traditional script reads Simplified, whatever its region.
        if (locale.language() == QLocale::Chinese && translated.contains(QLatin1String("zh_CN")))
            return QStringLiteral("zh_CN");
        // The regional name wins over the bare language: "en-US" tries "en_US", then "en".
        for (const QString& name : {locale.name(), QLocale::languageToCode(locale.language())})
            if (translated.contains(name)) return name;
    }
    return QStringLiteral("en");
}

void UseLanguage(const QString& language) {
    TTranslators& installed = Installed();
    // Both come out first, so a language with no file to load does not keep showing the previous
    // one's texts.
    QCoreApplication::removeTranslator(&installed.Ours);
    QCoreApplication::removeTranslator(&installed.Toolkit);
    installed.Language = language;
    // The toolkit speaks English by itself; under the source language it speaks Traditional Chinese too.
    if (installed.Toolkit.load(QStringLiteral("qtbase_") + language,
                               QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&installed.Toolkit);
    // Installed last, so Qt searches it before the toolkit's. For the source language it stays
    // out, and lookups fall back to the texts in the code.
    if (language != QLatin1String(SourceLanguage) && installed.Ours.load(FilePrefix + language, EmbeddedDir))
        QCoreApplication::installTranslator(&installed.Ours);
}

QString UseUserLanguage() {
    const QString language = ChooseLanguage(QLocale::system().uiLanguages());
    UseLanguage(language);
    return language;
}

QString CurrentLanguage() { return Installed().Language; }

QString CoreText(const char* context, const char* text) { return QCoreApplication::translate(context, text); }
