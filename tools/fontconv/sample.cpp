// fontsample: draws a sample of the stroke font through Vantis into a PNG,
// to look at the generated glyphs as the editor will draw them.
//
//   fontsample <folder with let1.dat and let2.dat> <out.png>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPen>

#include <cstdio>
#include <string>

#include "companions/vantis/vantis.h"
#include "platform/sys/sys.h"

namespace {

constexpr double kPixelsPerUnit = 4.0; // one text-height unit of 1 mm -> 4 px
constexpr int kWidth = 1240, kHeight = 470;

// Draws one line the way the renderer does: one call per character, the
// next origin taken from the font record, pen lifts skipped.
void draw_line(QPainter& p, const std::string& utf8, float x, float y, float size, float slant = 0,
               float rotation = 0) {
  const std::string text = psys::utf8_to_cp1251(utf8);
  for (char ch : text) {
    vantis_KTS = 0;
    vantis_gradx(0, x, y, size, size, slant, rotation, &ch, 1);
    for (int i = 0; i + 1 < vantis_KTS; i += 3)
      p.drawLine(QPointF(vantis_XLTS[i] * kPixelsPerUnit, kHeight - vantis_YLTS[i] * kPixelsPerUnit),
                 QPointF(vantis_XLTS[i + 1] * kPixelsPerUnit,
                         kHeight - vantis_YLTS[i + 1] * kPixelsPerUnit));
    x = vantis_font.x;
    y = vantis_font.y;
  }
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fontsample <font folder> <out.png>\n");
    return 2;
  }
  QGuiApplication app(argc, argv);
  const std::string out = psys::join_path(psys::current_dir(), argv[2]);
  if (!psys::set_current_dir(argv[1]) || vantis_alf() != 1) {
    std::fprintf(stderr, "fontsample: cannot load the font: %s\n", vantis::load_report());
    return 1;
  }
  QImage img(kWidth, kHeight, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::black, 1.6));
  float y = 110;
  // UTF-8 here; converted to code page 1251 as every text of the system is.
  for (const char* line : {"The quick brown fox jumps over the lazy dog.",
                           "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 0123456789",
                           "Съешь же ещё этих мягких французских булок, да выпей чаю.",
                           "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ",
                           "Резисторы R1...R5,R8 № 12 «КОНДЕНСАТОРЫ» — ± 5% 20°C § © ® Її Ўў"}) {
    draw_line(p, line, 6, y, 5);
    y -= 16;
  }
  draw_line(p, "Slant 15: Курсив", 6, y, 5, 15);
  draw_line(p, "Поворот 30", 150, y - 14, 5, 0, 30);
  p.end();
  if (!img.save(QString::fromStdString(out), "PNG")) {
    std::fprintf(stderr, "fontsample: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
