#pragma once
// The one place where an exception leaving an event handler becomes the error box.
#include <functional>
#include <string>

#include "errors.h"  // ErrorBoxText

class QWidget;

// Stop icon, one OK button, the application's display name as caption, in the forms' face.
void ShowErrorBox(const std::string& message);

// Runs a handler; any exception it lets out is shown in the error box and goes no further.
void Guard(const std::function<void()>& handler);

// Lets a test see the error box text (UTF-8, in the language in use) instead of a modal box (nullptr
// restores the box).
void SetErrorBoxHook(std::function<void(const std::string& text)> hook);
