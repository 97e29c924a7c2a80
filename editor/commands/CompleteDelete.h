// Edit > Delete as the paint completes it: its question and the main
// window's controls it disables and enables, kept as data.
#pragma once

#include "editor/state/EditorState.h"

inline constexpr const char* kDeleteQuestion = "   Confirmation";
inline constexpr const char* kDeleteCaption = "DELETE";

// True while a paint left a deletion waiting for its question.
bool DeleteQuestionPending();
// The user's answer: the next paint deletes (true) or unpicks (false).
void AnswerDeleteQuestion(bool confirmed);

// In a model, once the drawing holds no entity.
inline constexpr const char* kDeleteModelDisabled[] = {"Vesksir1", "Creating1", "Delcontact1", "Delconnection1"};
// Once the drawing holds no entity.
inline constexpr const char* kDeleteEmptyDisabled[] = {"Move1",   "PenPrim1", "Otrezokpolyline1", "Moveuzel1", "Copypr1",
                                                       "Copymirror1", "Rotate1", "Mirror1", "Delete1",  "Scale1",
                                                       "Saveas1", "Savebloc1", "Print1"};
// ... and the grid is not shown.
inline constexpr const char* kDeleteEmptyNoGridDisabled[] = {"Zoomin1", "Zoom1", "Zoom2", "All1", "Orig1", "Redraw1"};
// ... and in a model.
inline constexpr const char* kDeleteEmptyModelDisabled[] = {"Vesksir1", "Creating1", "Delcontact1", "Delconnection1",
                                                            "ViewScheme1"};
// When the command ends.
inline constexpr const char* kDeleteEndEnabled[] = {"Edit1", "Draw1"};
