#pragma once
// What the editor's forms share: the modal results of its dialogs and the application title.

// The application title: first half of the window caption and the caption of the error box.
inline constexpr const char* ApplicationTitle = "Korrabin圖庫編輯工具";

// Modal results of the editor's dialogs.
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;
