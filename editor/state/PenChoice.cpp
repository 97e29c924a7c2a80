/*
 * Defines the shared hook pointer, null until something answers it.
 */
#include "editor/state/PenChoice.h"

const PenChoice* g_penChoice = nullptr;
