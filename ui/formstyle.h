#pragma once
// What the windows and dialogs of both programs share in look and placement.
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QLabel;
class QWidget;

// The forms' face at 15 pixels for the language in use. Traditional Chinese: "新細明體", where that face is
// missing an installed Traditional Chinese Ming face, so the Chinese captions keep their look instead of
// whatever face the toolkit would pick. Simplified Chinese: the Ming face's Simplified forms. Any other
// language: a desktop sans face.
QFont FormFont();

// The form's font, and its background in the button-face colour, as every form of ours has them.
void ApplyFormLook(QWidget& form);

// Where a frame goes so that it lies in the screen's available area: where it is when it fits, else
// moved the least distance that brings it inside (to the area's top left when it is larger than the area).
QPoint FitFrame(const QRect& frame, const QRect& available);

// Puts a top-level window's outer frame at topLeft and, when outerSize is given, makes the frame that large.
// Until a window manager has framed the window, the window itself is placed and sized so. A frame that
// would not fit on the screen there is moved just far enough to fit (FitFrame).
void PlaceFrame(QWidget& window, const QPoint& topLeft, const QSize& outerSize = QSize());

// Puts a top-level window in the middle of its screen, and keeps it on the screen as PlaceFrame does.
void CenterOnScreen(QWidget& window);

// A dialog placed by the toolkit (over its parent): once shown, moved onto the screen if it is not.
void KeepOnScreen(QWidget& window);

// A label of the given object name at a fixed place, its text at the top left, as the forms lay labels out.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QRect& place);
