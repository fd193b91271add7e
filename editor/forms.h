#pragma once
// What the editor's forms share: the modal results of its dialogs and the application title.
#include <QCoreApplication>
#include <QString>

// The application title: first half of the window caption and the caption of the error box. The program
// shows it translated in the context "Mosvane".
inline constexpr const char* ApplicationTitle = QT_TRANSLATE_NOOP("Mosvane", "Korrabin圖庫編輯工具");
inline QString ApplicationTitleText() { return QCoreApplication::translate("Mosvane", ApplicationTitle); }

// Modal results of the editor's dialogs.
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;
