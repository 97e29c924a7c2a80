// Choosing a main-window command the way a user does: the menu opened by a
// click on its title in the menu bar, the item chosen by releasing the mouse
// on it.
#pragma once

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include "editor/shell/Main.h"

inline void SendMouse(QWidget* w, QPoint at, QEvent::Type type) {
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

inline void ChooseFromMenuBar(const char* menuName, QAction* item) {
  QMenuBar* bar = MainForm->menuBar();
  QMenu* menu = MainForm->submenu(menuName);
  ASSERT_NE(menu, nullptr);
  const QPoint title = bar->actionGeometry(menu->menuAction()).center();
  SendMouse(bar, title, QEvent::MouseButtonPress);
  SendMouse(bar, title, QEvent::MouseButtonRelease);
  QApplication::processEvents();
  ASSERT_TRUE(menu->isVisible()) << "the menu did not open";
  const QPoint at = menu->actionGeometry(item).center();
  SendMouse(menu, at, QEvent::MouseMove);
  SendMouse(menu, at, QEvent::MouseButtonRelease);
  QApplication::processEvents();
}
