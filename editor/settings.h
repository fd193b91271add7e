#pragma once
// Where the editor keeps what it remembers across runs: under the names its desktop files carry
// (org.example.korrabin, Mosvane), not under its title, which is Chinese and may change.
#include <QLatin1String>
#include <QSettings>
#include <memory>

std::unique_ptr<QSettings> EditorSettings();

// The keys of the window's settings.
inline constexpr QLatin1String ShowMarksKey{"View/ShowMarks"};
inline constexpr QLatin1String StatusBarKey{"View/StatusBar"};
inline constexpr QLatin1String ZoomKey{"View/Zoom"};
inline constexpr QLatin1String GeometryKey{"Window/Geometry"};
