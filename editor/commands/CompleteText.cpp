// The completion of the text commands: a text at a point with the main
// window's font or the stroke font, or a text fitted into a window.
#include <cstddef>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "editor/document/Dump.h"
#include "editor/interact/GridSnap.h"
#include "editor/commands/CompleteDraw.h"
#include "editor/commands/CompletionBlocks.h"
#include "editor/state/DocumentState.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/font_description.h"
#include "platform/gdi/gdi_object.h"

using namespace complete;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr const char* kStrokeFace = "Redarazi";

// The cast drops the fraction toward zero, so -12.7 gives -12. A value that is not finite or does
// not fit in 32 bits gives 0, because casting it would be undefined.
std::int32_t Trunc(double v) {
  if (!std::isfinite(v) || v > 2147483647.0 || v < -2147483648.0) return 0;
  return static_cast<std::int32_t>(v);
}

// The symbol height box as a number: a leading number, or nothing.
bool SymbolHeight(const std::string& text, double& out) {
  const char* s = text.c_str();
  char* end = nullptr;
  const double v = std::strtod(s, &end);
  // Text after the number is ignored, so "2.5 mm" gives 2.5. With no number at the start, or one
  // that is zero, negative or not finite, out stays untouched and the caller keeps the size it
  // already set.
  if (end == s || !std::isfinite(v) || v <= 0.0) return false;
  out = v;
  return true;
}

void EndTextCommand() {
  g_ed.TextState = 0;
  g_ed.DraftTextFlag = 0;
  if (g_ed.SnapMode < 0) g_ed.SnapMode = 0;
}

} // namespace

// Runs in three stages: the anchor or window is settled, the font description and the text record
// are filled for that case, and both go with the header into one entity block handed to
// StoreEntity. State 12 fits the text into WindowRect; otherwise it stands at AnchorPoint.
void CompleteTextCommands(PaintContext& pc) {
  gdi::DeviceContext& dc = pc.dc;
  const bool window = g_ed.TextState == 12;
  xy_rect r = g_ed.WindowRect;
  if (window) {
    // The mouse move keeps an untied window normal; a tied one is made
    // normal here.
    TieWindow(dc, r);
    NormaliseRect(r);
  }

  const std::string& chars = g_ed.TextString;
  // An empty text makes no entity: nothing would show it, and a window
  // text could not be fitted.
  if (chars.empty() || !g_doc.PlotDb) {
    EndTextCommand();
    return;
  }

  const PaintHost::TextFont font = pc.host.MainFont();
  entity_header h = NewHeader(pc.host);
  int colour = 0;
  {
    const int i = ColorToIndex16(font.color);
    if (i >= 0) {
      colour = i;
    } else {
      // The nearest of the 16 colours, so the pen always names one.
      long best = -1;
      for (int k = 0; k < 16; ++k) {
        const COLORREF c = IndexToColor16(k);
        const long dr = long(c & 0xFF) - long(font.color & 0xFF);
        const long dg = long((c >> 8) & 0xFF) - long((font.color >> 8) & 0xFF);
        const long db = long((c >> 16) & 0xFF) - long((font.color >> 16) & 0xFF);
        // Squared distance over the three channels: a red of 200 against 255, the others equal,
        // gives 55 * 55 = 3025. The strict comparison keeps the lower index on a tie.
        const long d = dr * dr + dg * dg + db * db;
        if (best < 0 || d < best) {
          best = d;
          colour = k;
        }
      }
    }
  }
  h.pen = colour;
  h.width = 1.0;

  gdi::FontDescription lf{};
  text t{};
  const double a = g_ed.TextAngle * kPi * (1.0 / 180.0);
  // The sine comes first: 0 degrees gives (0, 1) and 90 degrees gives (1, 0) but for rounding.
  t.dir = direct{std::sin(a), std::cos(a)};
  t.align = static_cast<std::uint8_t>(g_ed.TextAlignment & 0xFF);

  gdi::GdiObject* fitFont = nullptr;
  gdi::GdiObject* oldFont = nullptr;
  if (!window) {
    std::int32_t p[2];
    DeviceToLogical(dc, g_ed.AnchorPoint, p);
    // The grid knot is taken only while no object snap is set; otherwise SnapPoint starts from the
    // clicked point itself.
    if ((g_ed.GridSnapMode == 2 || g_ed.GridSnapMode == -1) && g_ed.SnapMode == 0) RoundToGridKnot(p);
    SnapPoint(dc, p);
    t.origin = cpoint{double(p[0]), double(p[1])};
    t.height = font.points * 1000.0;
    // A 10 point font gives a height of 10000 and, below, a width of 4000.
    lf.lfHeight = Trunc(font.points * 1000.0);
    lf.lfWidth = Trunc(font.points * 4.0 * 100.0);
    lf.lfCharSet = gdi::kCharSetCyrillic;
    gdi::set_face_name(lf, font.name);
    lf.lfWeight = 100;
    // Escapement counts tenths of a degree and the sign is turned: a TextAngle of 30 becomes -300.
    lf.lfEscapement = Trunc(-g_ed.TextAngle * 10.0);
    // Draft text replaces the face, and takes its pen and line width from the host instead of from
    // the font's colour. Without a usable symbol height the size set from the points above stays.
    if (g_ed.DraftTextFlag == 1) {
      gdi::set_face_name(lf, kStrokeFace);
      lf.lfEscapement = Trunc(-g_ed.SymbolAngle * 10.0);
      h.width = pc.host.CurrentWidthMm() * 1000.0;
      h.pen = pc.host.CurrentPenIndex();
      double sh = 0.0;
      if (SymbolHeight(pc.host.SymbolHeightText(), sh)) {
        lf.lfHeight = Trunc(sh * 1000.0);
        lf.lfWidth = Trunc(sh * 1000.0);
        t.height = sh * 1000.0;
      }
    }
    lf.lfOrientation = Trunc(-g_ed.TextAngle * 10.0);
  } else {
    t.origin = cpoint{r.x1, r.y1};
    const double hgt = r.y2 - r.y1;
    t.height = hgt;
    gdi::get_font_desc(gdi::stock_object(gdi::StockObject::VariableFont), &lf);
    gdi::set_face_name(lf, font.name);
    lf.lfCharSet = gdi::kCharSetCyrillic;
    lf.lfWeight = 100;
    lf.lfEscapement = Trunc(-g_ed.TextAngle * 10.0);
    lf.lfOrientation = Trunc(-g_ed.TextAngle * 10.0);
    lf.lfHeight = Trunc(hgt);
    // A window without height skips the fit and keeps the stock font's width.
    if (hgt > 0) {
      // The stock font leaves the width to the face; the fit starts from its
      // average character width at the window's height.
      lf.lfWidth = 0;
      fitFont = gdi::create_font(lf);
      oldFont = dc.select_object(fitFont);
      gdi::TextMetrics tm;
      if (dc.text_metrics(&tm)) lf.lfWidth = std::abs(tm.ave_char_width);
      // A font must be out of the device context before it is deleted, so the old one is selected
      // back first, here and after the second measurement.
      dc.select_object(oldFont);
      gdi::delete_object(fitFont);
      // The font is made again with the explicit width, so the extent measured below belongs to
      // the lfWidth that is then scaled.
      fitFont = gdi::create_font(lf);
      oldFont = dc.select_object(fitFont);
      const std::uint32_t oldAlign = dc.set_text_align(gdi::text_align::Bottom);
      const gdi::BackgroundMode oldMode = dc.set_background_mode(gdi::BackgroundMode::Transparent);
      gdi::Size extent;
      const double width = r.x2 - r.x1;
      if (dc.text_extent(chars, &extent) && extent.cx != 0 && width > 0)
        lf.lfWidth = Trunc(lf.lfWidth * (width / std::abs(extent.cx)));
      dc.set_text_align(oldAlign);
      dc.set_background_mode(oldMode);
      dc.select_object(oldFont);
      gdi::delete_object(fitFont);
    }
  }
  lf.lfItalic = font.italic ? 1 : 0;
  lf.lfUnderline = font.underline ? 1 : 0;
  lf.lfStrikeOut = font.strikeOut ? 1 : 0;

  const auto len = static_cast<std::uint32_t>(chars.size());
  const std::uint32_t size = vxpl_text_entity_size(len);
  // The block is never smaller than plot_text, since the whole structure is assigned below even
  // when a short text needs less.
  auto* e = static_cast<plot_text*>(std::calloc(1, size < sizeof(plot_text) ? sizeof(plot_text) : size));
  bool stored = false;
  if (e) {
    stored = StoreEntity(h, [&] {
      e->h = h;
      std::memcpy(&e->font, &lf, sizeof lf);
      e->t = t;
      // The length is set after the record is copied, as t still carries 0.
      e->t.len = len;
      std::memset(e->t.str, 0, sizeof e->t.str);
      // The characters may run past the declared str array into the rest of the block, so the
      // target is counted from the start of the record.
      std::memcpy(reinterpret_cast<char*>(&e->t) + offsetof(text, str), chars.data(), len);
      return vxpl_add_text(g_doc.PlotDb, e) != 0;
    });
    std::free(e);
  }
  // The command ends whether or not the entity was stored, and only now, because the code above
  // still reads DraftTextFlag and SnapMode.
  EndTextCommand();
  if (stored) CommitPlotDb();
  if (g_ed.GridSnapMode == 2 || g_ed.GridSnapMode == -1) pc.host.InvalidateClient();
}
