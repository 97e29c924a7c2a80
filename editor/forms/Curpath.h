// The folder chooser ("Current path").
#pragma once

#include "platform/forms/dialog.h"

#include "platform/forms/forms.h"

class QLineEdit;
class QPushButton;

class TForm5 : public forms::Dialog {
public:
  explicit TForm5(QWidget* parent = nullptr);
  void FormCreate();
  void DriveComboBox1Change();
  void DirectoryListBox1Change();
  // OK: a folder typed that does not exist is created; when that fails the
  // edit shows the list's folder again and the dialog stays open.
  bool OKClick();

  forms::DirectoryListBox* DirectoryListBox1;
  forms::FileListBox* FileListBox1;
  forms::DriveComboBox* DriveComboBox1;
  forms::FilterComboBox* FilterComboBox1;
  QLineEdit* Edit1;
  QPushButton* OK;
  QPushButton* Cancel;
};

extern TForm5* Form5;
