// The component viewer "View a  component": the bloc files of the element
// library browsed by folder and category, one previewed ten times enlarged in
// the box on the left, and the chosen one handed to File > Add.
#pragma once

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "platform/forms/dialog.h"
#include "platform/forms/forms.h"
#include "platform/gdi/gdi_types.h"

class QFrame;
class QPushButton;
class QScrollBar;
namespace gdi {
class DeviceContext;
}

// The preview's paint box. Its picture is kept, so uncovering the dialog
// shows it again; Invalidate draws it anew (cleared, then whatever the
// viewer's paint draws).
class PreviewPaintBox : public QWidget {
public:
  explicit PreviewPaintBox(QWidget* parent = nullptr);
  std::function<void(gdi::DeviceContext& dc, int w, int h)> OnPaint;
  void Invalidate();
  const QImage& Picture() const { return picture_; }

protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;

private:
  QImage picture_;
};

class TViewcomp : public forms::Dialog {
public:
  explicit TViewcomp(QWidget* parent = nullptr);
  ~TViewcomp() override;

  // The filter table of the category list: captions and masks, code page 1251.
  static const std::string& Filter();

  void Creatvcomp1();
  void ClicFile1();
  void Showb();
  // The paint of PaintBox1 on its device context (w x h pixels).
  void Paintrisb1(gdi::DeviceContext& dc, int w, int h);
  // Scroll codes of the class library: 0 line up/left, 1 line down/right, 4
  // thumb released, 8 end of scroll; `position` may be rewritten.
  void Scrolhor1(int code, int& position);
  void Scrolvert1(int code, int& position);
  void Cancb();
  void Closeviewcmp1();
  // The file the user has chosen in the file list; empty when the selection
  // is no file (nothing chosen, or a folder entry).
  std::string SelectedFile() const;

  void done(int result) override;

  forms::DriveComboBox* DriveComboBox1;
  forms::DirectoryListBox* DirectoryListBox1;
  forms::FileListBox* FileListBox1;
  forms::FilterComboBox* FilterComboBox1;
  QPushButton* OK;
  QPushButton* Cancel;
  QFrame* Panel1;
  PreviewPaintBox* PaintBox1;
  QScrollBar* ScrollBar1;
  QScrollBar* ScrollBar2;

  // The viewer's state.
  std::string PreviewFileName;
  std::FILE* PreviewFile = nullptr;
  std::FILE* PreviewCompanionFile = nullptr;
  std::int32_t PreviewKind = 0;    // 1 bloc, 2 drawing
  std::int32_t PreviewPending = 0; // 1: the next paint draws the file
  std::int32_t PreviewPageX = 0;
  std::int32_t PreviewPageY = 1;
  std::int32_t PreviewOrigin[2] = {0, 0};
  gdi::WorldTransform PreviewTransform{};

private:
  void closePreviewFiles();
};

extern TViewcomp* Viewcomp;
