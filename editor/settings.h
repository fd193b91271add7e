#pragma once
// Where the editor keeps what it remembers across runs: under the names its desktop files carry
// (org.example.korrabin, Mosvane), not under its title, which is Chinese and may change.
#include <QSettings>
#include <memory>

std::unique_ptr<QSettings> EditorSettings();
