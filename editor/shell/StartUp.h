// Program start: the application title, the assertion report in a message
// box, and the thirteen forms created in their fixed order.
#pragma once

// Creates every form, the main window first (its creation handler runs
// inside). Safe to call once per process.
void CreateForms();
// Destroys the forms in reverse order (tests, and the end of the program).
void DestroyForms();
// The title of the application, shown as the caption of message boxes.
const char* ApplicationTitle();
