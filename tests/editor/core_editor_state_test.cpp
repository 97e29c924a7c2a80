/*
 * Checks which fields the resets of the global records g_ed and g_doc put back and which they
 * leave. The tests set fields to values other than the expected ones, run a reset, then compare.
 * Both records are shared by the whole test program, so a value left in them reaches the tests
 * that run later.
 */
#include <gtest/gtest.h>

#include "editor/state/DocumentState.h"
#include "editor/state/EditorState.h"

TEST(CoreEditorState, LoadTimeValuesAndTheTwoResets) {
  ResetEditorState();
  EXPECT_EQ(g_ed.ScaleFactor, 1.0);
  EXPECT_EQ(g_ed.RotateAngle, 0.0);
  EXPECT_EQ(g_ed.CommandCode, kCmdNone);
  EXPECT_EQ(g_ed.VScrollPos, 0);

  g_ed.CommandCode = kCmdMove;
  g_ed.MoveArmed = 1;
  g_ed.EditStep = 3;
  g_ed.ZoomInCount = 2;
  g_ed.PlacingState = 2;
  g_ed.SnapMode = 2;         // not a Close value
  g_ed.ScaleFactor = 2.5;    // nor this
  g_ed.PointCount = 7;
  ResetEditorStateForClose();
  EXPECT_EQ(g_ed.CommandCode, kCmdNone);
  EXPECT_EQ(g_ed.MoveArmed, 0);
  EXPECT_EQ(g_ed.EditStep, 0);
  EXPECT_EQ(g_ed.ZoomInCount, 0);
  EXPECT_EQ(g_ed.PlacingState, 0);
  // The Close reset puts this at 50, while the full reset gave 0 above.
  EXPECT_EQ(g_ed.VScrollPos, 50);
  EXPECT_EQ(g_ed.HScrollPos, 0);
  EXPECT_EQ(g_ed.SnapMode, 2);
  EXPECT_EQ(g_ed.ScaleFactor, 2.5);

  ResetEditorState();
  EXPECT_EQ(g_ed.SnapMode, 0);
  EXPECT_EQ(g_ed.ScaleFactor, 1.0);
  EXPECT_EQ(g_ed.PointCount, 0);
}

TEST(CoreDocumentState, ResetKeepsOnlyTheStartFolder) {
  g_doc.StartFolder = "/start/";
  g_doc.ModelRegime = 1;
  g_doc.DocumentKind = kDocHpgl;
  g_doc.DrawingPath = "/m/Untitl.i";
  g_doc.EntityCount = 12;
  ResetDocumentState();
  EXPECT_EQ(g_doc.StartFolder, "/start/");
  EXPECT_EQ(g_doc.ModelRegime, 0);
  EXPECT_EQ(g_doc.DocumentKind, kDocDrawing);
  EXPECT_EQ(g_doc.DrawingPath, "");
  EXPECT_EQ(g_doc.EntityCount, 0);
  EXPECT_EQ(g_doc.PlotDb, nullptr);
  // The reset keeps this field, so without the clear "/start/" would stay set for later tests.
  g_doc.StartFolder.clear();
}

TEST(CoreDocumentState, StreamsAreClosedOnceAndForgotten) {
  g_doc.CompanionFile = std::tmpfile();
  g_doc.SpecListFile = std::tmpfile();
  CloseDocumentStreams();
  CloseDocumentStreams(); // nothing left to close twice
  EXPECT_EQ(g_doc.CompanionFile, nullptr);
  EXPECT_EQ(g_doc.SpecListFile, nullptr);
  EXPECT_EQ(g_doc.DocumentFile, nullptr);
}
