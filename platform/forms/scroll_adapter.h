// A scroll bar whose user actions reach a handler as the class library's
// scroll codes, each with a position the handler may rewrite: an arrow gives
// 0 or 1 and then 8 (end of scroll), a click in the trough 2 or 3 and then
// 8, a thumb drag 5 for every move and then 4 and 8 at the release, the keys
// to the ends 6 or 7. The bar then shows the position the handler left.
#pragma once

#include <QObject>

#include <functional>

class QScrollBar;

namespace forms {

class ScrollBarAdapter : public QObject {
public:
  using Handler = std::function<void(int code, int& position)>;
  ScrollBarAdapter(QScrollBar* bar, Handler handler);

private:
  void deliver(int code, bool settle);
  QScrollBar* bar_;
  Handler handler_;
};

} // namespace forms
