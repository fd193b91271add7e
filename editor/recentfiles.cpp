/*
 * Keeps one list of paths in step in memory, settings and menu. The constructor loads it and
 * builds the menu; later changes go through Changed, which stores the list, then rebuilds the
 * items. A picked item only hands its path to OnOpen.
 */
#include "recentfiles.h"

#include <QAction>
#include <QMenu>

#include "settings.h"

namespace {
const QString Key = QStringLiteral("RecentFiles");
}  // namespace

TRecentFiles::TRecentFiles(QMenu& menu) : QObject(&menu), FMenu(menu) {
    FFiles = EditorSettings()->value(Key).toStringList();
    // The stored list may hold blanks, repeats or too many paths; the cleaned one is written back
    // only with the next change.
    FFiles.removeAll(QString());
    FFiles.removeDuplicates();
    if (FFiles.size() > MaxFiles) FFiles.resize(MaxFiles);
    Rebuild();
}

void TRecentFiles::Add(const QString& path) {
    // Taking the path out first moves a known one up: adding B to A, B gives B, A.
    FFiles.removeAll(path);
    FFiles.prepend(path);
    if (FFiles.size() > MaxFiles) FFiles.resize(MaxFiles);
    Changed();
}

void TRecentFiles::Remove(const QString& path) {
    if (FFiles.removeAll(path) != 0) Changed();
}

void TRecentFiles::Clear() {
    FFiles.clear();
    Changed();
}

// Another editor may have changed the list meanwhile; the last one to change it wins.
void TRecentFiles::Changed() {
    EditorSettings()->setValue(Key, FFiles);
    Rebuild();
}

void TRecentFiles::Rebuild() {
    // The item being triggered may be among them: it goes once its signal is done.
    for (QAction* old : FMenu.actions()) {
        FMenu.removeAction(old);
        old->deleteLater();
    }
    for (int i = 0; i < FFiles.size(); ++i) {
        const QString path = FFiles[i];
        QString shown = path;
        // Doubled, an ampersand shows as itself instead of marking a shortcut letter.
        shown.replace(QLatin1Char('&'), QLatin1String("&&"));
        QAction* item = FMenu.addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(shown));
        item->setObjectName(QStringLiteral("mnuRecent%1").arg(i + 1));
        connect(item, &QAction::triggered, this, [this, path] {
            if (OnOpen) OnOpen(path);
        });
    }
    FMenu.addSeparator();
    mnuClearRecent = FMenu.addAction(tr("清除清單"));
    mnuClearRecent->setObjectName(QStringLiteral("mnuClearRecent"));
    mnuClearRecent->setEnabled(!FFiles.isEmpty());
    connect(mnuClearRecent, &QAction::triggered, this, [this] { Clear(); });
}
