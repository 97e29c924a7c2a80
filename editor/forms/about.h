// The About box.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

class TAboutBox : public QDialog {
public:
  explicit TAboutBox(QWidget* parent = nullptr);
  void OKButtonClick();

  // The constructor creates these with the dialog as parent, so Qt deletes them along with it.
  QLabel* ProductName;
  QLabel* Version;
  QLabel* Copyright;
  QLabel* Comments;
  QPushButton* OKButton;
};

extern TAboutBox* AboutBox;
