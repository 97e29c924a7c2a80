// The component-list dialog ("Перечень элементов"): appends entries to the
// model's Podspec.blk or rewrites one found with "Предыдущий".
#pragma once

#include "editor/document/ComponentList.h"
#include "platform/forms/dialog.h"

class QComboBox;
class QLineEdit;
class QPushButton;

class TForm3 : public forms::Dialog {
public:
  explicit TForm3(QWidget* parent = nullptr);

  // Opens Podspec.blk in `folder` for the dialog; false (with a message)
  // when it cannot be opened.
  bool OpenList(const std::string& folder);
  void CloseList() { List.Close(); }

  void Button2Click(); // "Запись"
  void Button1Click(); // "Предыдущий"

  QComboBox* ComboBox1;
  QLineEdit* Edit1;
  QLineEdit* Edit2;
  QLineEdit* Edit3;
  QPushButton* Button1;
  QPushButton* Button2;
  QPushButton* Button3;
  QPushButton* Button4;
  complist::SpecListFile List;

private:
  void ClearEdits();
};

extern TForm3* Form3;
