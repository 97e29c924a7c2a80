#pragma once

// The pen, width and readiness that a pen change applies. The pen dialog
// answers them; the pick engine, below the dialogs, asks through this hook so
// that it needs no dialog to be linked or shown. Null while no dialog
// answers, which makes a pen change do nothing, as with no dialog made yet.
struct PenChoice {
  bool (*ready)();
  int (*penNumber)(); // 1 to 8
  double (*widthMm)();
};

extern const PenChoice* g_penChoice;
