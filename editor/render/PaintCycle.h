// One paint of the main window: line type, view mapping, grid, sheet frame,
// the completion of the armed command, the final redraw, the cursor, the
// mapping restored and the tracing picture. It draws on whatever device
// context it is given, so tests run it on the recording context.
#pragma once

#include "editor/render/ViewSettings.h"

#include <string>

namespace gdi {
class DeviceContext;
}

// What the paint needs of the main window, given as an interface so that the
// renderer does not reach up into the shell.
class PaintHost {
public:
  virtual ~PaintHost() = default;
  // Item index of the current-pen dialog's line-type box (0..6).
  virtual int LineTypeIndex() = 0;
  virtual void SetArrowCursor() = 0;

  // ---- what the completions of the draw and text commands read ----
  // The main window's font as new texts take it.
  struct TextFont {
    std::string name = "TIMES NEW ROMAN CYR";
    int points = 11;
    unsigned color = 0; // 0x00BBGGRR
    bool italic = false, underline = false, strikeOut = false;
  };
  virtual int CurrentPenIndex() { return 0; }     // the pen box minus 1
  virtual double CurrentWidthMm() { return 0.0; } // the width box
  virtual TextFont MainFont() { return {}; }
  virtual std::string SymbolHeightText() { return "  7."; }
  virtual void InvalidateClient() {}
  // The cursor's last position in client pixels; false when unknown.
  virtual bool CursorClientPos(int& x, int& y) { (void)x; (void)y; return false; }
  virtual void SetCursorScreenPos(int x, int y) { (void)x; (void)y; }
  virtual void ClientToScreen(int& x, int& y) { (void)x; (void)y; }

  // ---- the Delete completion (CompleteDelete.cpp) ----
  // Enables or disables the main window's controls by component name.
  virtual void EnableControls(const char* const* names, int count, bool enabled) {
    (void)names;
    (void)count;
    (void)enabled;
  }

  // ---- what the edit block needs of the window (commands/CompleteEdit) ----
  virtual void SetCrossCursor() {}
  // Panel 1 of the status bar.
  virtual void ShowPromptText(const char* text) { (void)text; }
};

// A host with no window: line type 0, no cursor.
class NullPaintHost : public PaintHost {
public:
  int LineTypeIndex() override { return 0; }
  void SetArrowCursor() override {}
};

// The values one paint shares with its completion blocks.
struct PaintContext {
  gdi::DeviceContext& dc;
  PaintHost& host;
  // Set by the edit block when it completed an edit; read by the early end.
  int editCompleted = 0;
};

// One row of the completion phase: its test and its body.
struct CompletionBlock {
  const char* name;
  bool (*runs)();
  void (*run)(PaintContext&);
};

inline constexpr int kCompletionBlockCount = 12;
// The blocks up to this index run before the early-end test.
inline constexpr int kEditBlockIndex = 2;

// The completion of armed commands as the paint runs it: the blocks in their
// fixed order and what is drawn after the final redraw. The commands fill it
// (see commands/CompletionBlocks.h), so the paint does not know them; without
// it the paint completes nothing.
struct PaintCompletions {
  CompletionBlock* blocks = nullptr; // kCompletionBlockCount rows
  void (*afterRedraw)(gdi::DeviceContext& dc) = nullptr;
};
extern PaintCompletions g_paintCompletions;

// Whether the paint ends after the edit block: no further block, no final
// redraw, no cursor reset.
bool PaintEndsAfterEditBlock(const PaintContext& pc);

class KeptPicture;
class PictureSurface;

// A paint on a surface whose picture is kept: its final redraw leaves what a
// fresh paint leaves (whatever the blocks and the previews drew is gone) and
// paints again only what changed since the picture was kept.
struct PaintKeeping {
  KeptPicture& picture;
  PictureSurface& surface;
};

void RunPaintCycle(gdi::DeviceContext& dc, const ClientGeometry& g, PaintHost& host, PaintKeeping* keeping = nullptr);
// How many paints have reached the final redraw so far: one user event
// should add one at most.
std::uint64_t FinalRedrawCount();

// The yellow grid over the device rectangle 0..1500 x 0..1000, when it is
// shown and no node edit, Delete or Del connection is armed. Writes the world
// step into GridWorldStep.
void DrawGrid(gdi::DeviceContext& dc);
// The sheet frame of the document kind, with the selected pen; false only
// when the frame of an HPGL plot could not be drawn.
bool DrawSheetFrame(gdi::DeviceContext& dc);
// True while a command is in a state that keeps its own cursor.
bool CommandKeepsCursor();
