#pragma once
// Marks a text the user sees for Qt's translation tools without bringing Qt into the GUI-free core: lupdate
// reads this macro as QT_TRANSLATE_NOOP, and the windows translate the text in the same context where they
// show it. Here it is the text itself.
#define KORRABIN_TRANSLATE_NOOP(context, text) text
