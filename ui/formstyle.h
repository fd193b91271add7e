#pragma once
// What the windows and dialogs of both programs share in look and placement.
#include <QFont>

class QWidget;

// "新細明體" at 15 pixels; where that face is missing, an installed Traditional Chinese Ming face,
// so the Chinese captions keep their look instead of whatever face the toolkit would pick.
QFont FormFont();

// The form's font, and its background in the button-face colour, as every form of ours has them.
void ApplyFormLook(QWidget& form);

// Puts a top-level window in the middle of its screen.
void CenterOnScreen(QWidget& window);
