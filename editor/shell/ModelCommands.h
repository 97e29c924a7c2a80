// What the model's commands share with the file commands.
#pragma once

// Whether the document shown is a specification sheet standing over a model
// (the model's files still in its folder, its view one menu away). The model
// is forgotten: the caller ends the document.
bool TakeModelBehindSheet();
