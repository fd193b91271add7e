#pragma once
// The File menu's list of the archives last opened or saved, newest first, kept in the settings.
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QAction;
class QMenu;

class TRecentFiles : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxFiles = 8;

    // Fills menu with the remembered files and "清除清單".
    explicit TRecentFiles(QMenu& menu);

    // Newest first.
    const QStringList& Files() const { return FFiles; }
    // An archive opened or saved: it goes to the top.
    void Add(const QString& path);
    void Remove(const QString& path);
    void Clear();

    // Runs when the user picks a file from the menu.
    std::function<void(const QString& path)> OnOpen;

    QAction* mnuClearRecent = nullptr;

private:
    void Changed();
    void Rebuild();

    QMenu& FMenu;
    QStringList FFiles;
};
