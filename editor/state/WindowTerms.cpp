/*
 * Defines the shared main window pointer, null before one exists.
 */
#include "editor/state/WindowTerms.h"

WindowTerms* g_windowTerms = nullptr;
