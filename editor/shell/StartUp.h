// Program start: the application title, the assertion report in a message
// box, and the thirteen forms created in their fixed order.
#pragma once

#include <string>

// Creates every form, the main window first (its creation handler runs
// inside). Safe to call once per process.
void CreateForms();
// Destroys the forms in reverse order (tests, and the end of the program).
void DestroyForms();
// The title of the application, shown as the caption of message boxes.
const char* ApplicationTitle();

// The start folder must be one the system can name (code page 1251): false
// with a message naming it otherwise, and the program does not start.
bool CheckStartFolder(std::string& message);
// Problems found while the forms were created (the stroke font), shown in
// message boxes once the main window is up.
void ShowStartMessages();
