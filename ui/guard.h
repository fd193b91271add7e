#pragma once
// The one place where an exception leaving an event handler becomes the error box.
#include <functional>
#include <string>

#include "errors.h"  // ErrorBoxText

class QWidget;

// Stop icon, one OK button, the application's display name as caption, in the forms' face, over the active
// window or, when none is (a file dialog just closed), over the program's main window. detail (UTF-8, in
// the language in use) goes under the message: why it happened.
void ShowErrorBox(const std::string& message, const std::string& detail = {});

// Inside a catch block: why the exception being handled happened, for the box's detail line: the system's
// reason for a file it would not open or create, or what the thrower knew (TExplainedError); "" when
// nothing more is known.
std::string CurrentExceptionDetail();

// Runs a handler; any exception it lets out is shown in the error box and goes no further.
void Guard(const std::function<void()>& handler);

// Lets a test see the error box text (UTF-8, in the language in use) instead of a modal box (nullptr
// restores the box).
void SetErrorBoxHook(std::function<void(const std::string& text)> hook);
// The same for the box's detail line, told just before the text.
void SetErrorDetailHook(std::function<void(const std::string& detail)> hook);
