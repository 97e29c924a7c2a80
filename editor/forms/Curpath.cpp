/*
 * Lets the user pick a folder or type one, creating it if needed. The directory list is the
 * reference: the path edit and the file list are refilled from it whenever it changes. OKClick
 * goes the other way, turning the typed text into a folder and moving the list there, and its
 * result decides whether the dialog closes.
 */
#include "editor/forms/Curpath.h"

#include "platform/sys/sys.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

TForm5* Form5 = nullptr;

TForm5::TForm5(QWidget* parent) : forms::Dialog(parent) {
  setWindowTitle("Current path");
  auto* grid = new QGridLayout(this);
  DirectoryListBox1 = new forms::DirectoryListBox(this);
  FileListBox1 = new forms::FileListBox(this);
  DriveComboBox1 = new forms::DriveComboBox(this);
  FilterComboBox1 = new forms::FilterComboBox(this);
  Edit1 = new QLineEdit("Model", this);
  OK = new QPushButton("OK", this);
  Cancel = new QPushButton("Cancel", this);
  setCancelButton(Cancel);
  grid->addWidget(Edit1, 0, 0, 1, 2);
  grid->addWidget(DirectoryListBox1, 1, 0);
  grid->addWidget(FileListBox1, 1, 1);
  grid->addWidget(DriveComboBox1, 2, 0);
  grid->addWidget(FilterComboBox1, 2, 1);
  grid->addWidget(OK, 3, 0);
  grid->addWidget(Cancel, 3, 1);
  DirectoryListBox1->OnChange = [this] { DirectoryListBox1Change(); };
  DriveComboBox1->OnChange = [this] { DriveComboBox1Change(); };
  connect(OK, &QPushButton::clicked, this, [this] {
    if (OKClick()) accept();
  });
  connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
  FormCreate();
}

void TForm5::FormCreate() {
  // Replaces the "Model" start text with the folder the list opened on.
  Edit1->setText(forms::qstr(DirectoryListBox1->Directory()));
  FilterComboBox1->FileList = FileListBox1;
  FileListBox1->setDirectory(DirectoryListBox1->Directory());
  OK->setDefault(true);
}

void TForm5::DriveComboBox1Change() { Edit1->setText(forms::qstr(DirectoryListBox1->Directory())); }

void TForm5::DirectoryListBox1Change() {
  FileListBox1->setDirectory(DirectoryListBox1->Directory());
  Edit1->setText(forms::qstr(DirectoryListBox1->Directory()));
}

// With the list on /work, typing "Model" gives /work/Model, which is created if it is not there. A
// text that yields no path or a folder that cannot be made returns false, before the list has
// moved.
bool TForm5::OKClick() {
  std::string folder;
  if (!forms::pathFromText(this, Edit1->text(), folder)) {
    Edit1->setText(forms::qstr(DirectoryListBox1->Directory()));
    return false;
  }
  // A relative name means a folder in the one the list shows, not in
  // whatever folder the process happens to be in.
  folder = psys::join_path(DirectoryListBox1->Directory(), folder);
  if (!psys::dir_exists(folder) && !psys::create_dir(folder)) {
    Edit1->setText(forms::qstr(DirectoryListBox1->Directory()));
    return false;
  }
  DirectoryListBox1->setDirectory(folder);
  // Read back from the list instead of using folder, so both lists show the same place.
  FileListBox1->setDirectory(DirectoryListBox1->Directory());
  return true;
}
