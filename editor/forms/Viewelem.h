// The component viewer; its preview comes with the component viewer itself.
#pragma once

#include <QDialog>

class TViewcomp : public QDialog {
public:
  explicit TViewcomp(QWidget* parent = nullptr);
};

extern TViewcomp* Viewcomp;
