#pragma once
// The one way a path from a Qt dialog becomes a path for the core: in the file system's own encoding.
#include <QFile>
#include <QString>
#include <string>

inline std::string FilePath(const QString& path) { return QFile::encodeName(path).toStdString(); }
