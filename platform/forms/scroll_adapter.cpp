#include "platform/forms/scroll_adapter.h"

#include <QScrollBar>

namespace forms {

ScrollBarAdapter::ScrollBarAdapter(QScrollBar* bar, Handler handler)
    : QObject(bar), bar_(bar), handler_(std::move(handler)) {
  // The slider position is already the new one when an action is reported;
  // the value follows once the report returns, so what the handler leaves in
  // the position is what the bar shows.
  connect(bar_, &QAbstractSlider::actionTriggered, this, [this](int action) {
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: deliver(0, true); break;
    case QAbstractSlider::SliderSingleStepAdd: deliver(1, true); break;
    case QAbstractSlider::SliderPageStepSub: deliver(2, true); break;
    case QAbstractSlider::SliderPageStepAdd: deliver(3, true); break;
    case QAbstractSlider::SliderToMinimum: deliver(6, false); break;
    case QAbstractSlider::SliderToMaximum: deliver(7, false); break;
    case QAbstractSlider::SliderMove:
      if (bar_->isSliderDown()) deliver(5, false);
      break;
    default: break;
    }
  });
  connect(bar_, &QAbstractSlider::sliderReleased, this, [this] {
    deliver(4, false);
    deliver(8, false);
    bar_->setValue(bar_->sliderPosition());
  });
}

void ScrollBarAdapter::deliver(int code, bool settle) {
  if (!handler_) return;
  int position = bar_->sliderPosition();
  handler_(code, position);
  if (position != bar_->sliderPosition()) bar_->setSliderPosition(position);
  if (!settle) return;
  position = bar_->sliderPosition();
  handler_(8, position);
  if (position != bar_->sliderPosition()) bar_->setSliderPosition(position);
}

} // namespace forms
