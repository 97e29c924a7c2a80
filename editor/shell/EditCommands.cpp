// The Edit menu, the Connection menu's Creating, Del contact and Del
// connection, and File > Save bloc: the handlers that arm commands working on
// entities already in the drawing. The mouse handlers call them again to
// re-arm an idle command.
#include <QLineEdit>

#include <string>

#include "editor/document/Dump.h"
#include "editor/document/WorkFiles.h"
#include "editor/forms/Curp.h"
#include "editor/forms/Edrot.h"
#include "editor/forms/Edscale.h"
#include "editor/interact/ArmEdit.h"
#include "editor/interact/CommandTerms.h"
#include "editor/document/CompanionBinding.h"
#include "editor/shell/Main.h"
#include "editor/state/CoreMessages.h"
#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"
#include "platform/forms/forms.h"

namespace {

// The grid tie "Origin point" alone cannot follow a drag; with a Tie
// current point mode on, the object snap takes over and the tie is parked.
void MoveGridTie() {
  if (g_ed.GridSnapMode != -1) return;
  if (g_ed.SnapMode == 0) {
    g_ed.GridSnapMode = 1;
  } else if (g_ed.SnapMode >= 1) {
    g_ed.GridSnapMode = 0;
    g_ed.GridSnapSaved = 1;
  }
}

void ActivateEdit(QLineEdit* edit) {
  if (!edit) return;
  edit->setFocus();
  edit->selectAll();
}

// The connection index numbers objects in signed 16 bits.
constexpr int kMaxIndexedObject = 32767;

// Opens (or creates) the connection index, the net list and the routing task
// of the model in the current folder; an index that holds nets gives back
// its task's parameters in params.
bool OpenConnectionFiles(float* params, std::string& why) {
  if (!g_companions.podgfile) {
    std::string message;
    if (!BindCompanionLibraries(message) || !g_companions.podgfile) {
      why = message.empty() ? "the net-file library is not available" : message;
      return false;
    }
  }
  const std::int32_t rc = g_companions.podgfile("Serv\\Nvesk.ink", "Serv\\Shcepn.g", 2, params);
  if (rc != 0) {
    why = "the connection files Serv\\Nvesk.ink and Serv\\Shcepn.g could not be opened (error " +
          std::to_string(rc) + ")";
    return false;
  }
  return true;
}

void RefuseConnection(const std::string& why) {
  ShowCoreMessage("A connection cannot be created: " + why + ".");
}

} // namespace

void TMainForm::Move1Click() {
  ArmEditCommand(*this);
  MoveGridTie();
  g_ed.MoveArmed = 1;
  g_ed.CommandCode = kCmdMove;
}

void TMainForm::PenPrim1Click() {
  if (!Crpen1 || forms::showModal(*Crpen1) != forms::mrOk) {
    ReleaseCursor();
    SetCursorShape(crArrow);
    return;
  }
  g_ed.CommandCode = kCmdPenPrimitive;
  ShowPickPrompt(*this, kShowPrimitive);
  g_ed.EditStep = -1;
  g_ed.PenChangeState = 1;
  TakeEditSnapshot();
  WidenAndConfine();
  Invalidate();
}

void TMainForm::Rotate1Click() {
  TakeEditSnapshot();
  if (Rotate) {
    ActivateEdit(Rotate->Edit1);
    forms::showModal(*Rotate);
  }
  if (g_ed.RotatePending == 1) {
    g_ed.CommandCode = kCmdRotate;
    ShowPickPrompt(*this, kShowPrimitive);
    WidenAndConfine();
  }
  EnableUndo(*this);
  Invalidate();
}

void TMainForm::Scale1Click() {
  if (Scale) {
    ActivateEdit(Scale->Edit1);
    forms::showModal(*Scale);
  }
  ShowPickPrompt(*this, kShowPrimitive);
  TakeEditSnapshot();
  if (g_ed.ScalePending == 1) {
    g_ed.CommandCode = kCmdScale;
    WidenAndConfine();
  }
  EnableUndo(*this);
  Invalidate();
}

void TMainForm::Mirror1Click() {
  TakeEditSnapshot();
  g_ed.CommandCode = kCmdMirror;
  g_ed.MirrorState = 1;
  ShowPickPrompt(*this, kShowPrimitive);
  g_ed.EditStep = -1;
  EnableUndo(*this);
  WidenAndConfine();
  Invalidate();
}

void TMainForm::Copypr1Click() {
  TakeEditSnapshot();
  ShowPickPrompt(*this, kShowPrimitive);
  g_ed.EditStep = -1;
  if (g_ed.GridSnapMode == -1) g_ed.GridSnapMode = 1;
  g_ed.CopyKind = 1;
  g_ed.CommandCode = kCmdCopyPr;
  g_ed.PickFound = 0;
  EnableUndo(*this);
  WidenAndConfine();
}

void TMainForm::Copymirror1Click() {
  g_ed.CommandCode = kCmdCopyMirror;
  TakeEditSnapshot();
  ShowPickPrompt(*this, kShowPrimitive);
  g_ed.EditStep = -1;
  g_ed.CopyKind = 1;
  g_ed.MirrorState = 1;
  EnableUndo(*this);
  WidenAndConfine();
}

void TMainForm::Otrezokpolyline1Click() {
  ArmEditCommand(*this, kShowPrimitiveNode);
  g_ed.CommandCode = kCmdOtrezokPolyline;
  g_ed.NodeEditKind = 1;
  g_ed.NodeEditMode = -1;
  if (g_ed.GridSnapMode == -1) g_ed.GridSnapMode = 1;
}

void TMainForm::Moveuzel1Click() {
  ArmEditCommand(*this, kShowPrimitiveNode);
  g_ed.CommandCode = kCmdMoveUzel;
  g_ed.NodeEditKind = 1;
  g_ed.NodeEditMode = 1;
  if (g_ed.GridSnapMode == -1) g_ed.GridSnapMode = 1;
}

void TMainForm::Delete1Click() {
  // The mouse move shows the prompt; arming shows none.
  SetCursorShape(crCursrec);
  TakeEditSnapshot();
  g_ed.EditStep = -1;
  g_ed.DeleteState = 1;
  EnableUndo(*this);
  WidenAndConfine();
}

void TMainForm::Delcontact1Click() {
  TakeEditSnapshot();
  EnableUndo(*this);
  g_ed.DelContactState = 1;
  WidenAndConfine();
}

void TMainForm::Delconnection1Click() {
  TakeEditSnapshot();
  EnableUndo(*this);
  SetCursorShape(crCursrec);
  g_ed.DelConnectionState = 1;
  WidenAndConfine();
}

void TMainForm::Savebloc1Click() {
  g_ed.SaveBlocState = 1;
  WidenAndConfine();
}

void TMainForm::Creating1Click() {
  EnableUndo(*this);
  if (g_doc.ModelFilesActive != 1) return;
  // Nothing is armed until the files the connection is written into are
  // open: a refusal leaves the drawing and the command as they were.
  if (g_doc.EntityCount > kMaxIndexedObject) {
    RefuseConnection("the drawing holds " + std::to_string(g_doc.EntityCount) +
                     " objects, more than the connection index can number (32767)");
    return;
  }
  if (workfiles::EnterModelFolder().empty()) {
    RefuseConnection("the model folder \"" + g_doc.ModelFolder + "\" cannot be entered");
    return;
  }
  TakeEditSnapshot();
  EnableUndo(*this); // as the snapshot turned out
  CompactPlotDb();
  for (int i = 0; i < 100; ++i) g_ed.PointBuffer[i] = cpoint{0.0, 0.0};
  g_ed.PointCount = 0;
  // The defaults of a new routing task; the task's header only changes once
  // the files are open. Connections joined on the board make a board task
  // (90-degree traces): a scheme task there lays crossing traces on one layer.
  float params[8] = {g_doc.ModelView == kViewBoard ? 2.0f : 1.0f, 1.0f, 2.0f, 1.0f, 5.0f, 5.0f, 3.0f, 3.0f};
  workfiles::EnterModelFolder();
  std::string why;
  if (!OpenConnectionFiles(params, why)) {
    RefuseConnection(why);
    return;
  }
  for (int i = 0; i < 8; ++i) g_doc.RouteParams[i] = params[i];
  g_ed.CommandCode = kCmdConnection;
  g_ed.ConnectionFirstObject = static_cast<std::uint16_t>(g_doc.EntityCount & 0xFFFF);
  g_ed.ContactPinCount = 0;
  g_ed.ContactCoordCount = 0;
  g_ed.ConnectionState = 1;
  SetCursorShape(crCross);
  ShowPrompt(*this, "Point a contact                   ");
  g_ed.DrawAreaMargins = 0;
  ConfineToDrawArea();
}
