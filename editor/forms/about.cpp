/*
 * Builds a dialog of four stacked labels and an OK button, whose click accepts and so closes it.
 */
#include "editor/forms/about.h"

#include "platform/forms/forms.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TAboutBox* AboutBox = nullptr;

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
  setWindowTitle("About");
  // Constructing the layout with the dialog as parent installs it there, so the widgets added
  // below are placed by it.
  auto* lay = new QVBoxLayout(this);
  ProductName = new QLabel("Orvalen", this);
  Version = new QLabel(forms::qstr("\xC2\xE5\xF0\xF1\xE8\xFF-3"), this); // "Версия-3"
  Copyright = new QLabel("Kerovan", this);
  Comments = new QLabel("2026", this);
  OKButton = new QPushButton("OK", this);
  // Enter presses the default button.
  OKButton->setDefault(true);
  for (QWidget* w : {static_cast<QWidget*>(ProductName), static_cast<QWidget*>(Version),
                     static_cast<QWidget*>(Copyright), static_cast<QWidget*>(Comments), static_cast<QWidget*>(OKButton)})
    lay->addWidget(w);
  // With this as the context object, the connection ends when the dialog is destroyed.
  connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
}

void TAboutBox::OKButtonClick() { accept(); }
