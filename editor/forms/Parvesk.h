// The routing-parameters dialog; its controls come with the routing commands.
#pragma once

#include <QDialog>

class TForm1 : public QDialog {
public:
  explicit TForm1(QWidget* parent = nullptr);
};

extern TForm1* Form1;
