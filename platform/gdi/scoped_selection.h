// An object made for one drawing step, selected into a device context while
// the scope lives; afterwards the object it replaced is selected again and
// the made one deleted.
#pragma once

#include "platform/gdi/device_context.h"
#include "platform/gdi/gdi_object.h"

namespace gdi {

class ScopedSelection {
public:
  ScopedSelection(DeviceContext& dc, GdiObject* made) : dc_(dc), made_(made), old_(dc.select_object(made)) {}
  ~ScopedSelection() {
    dc_.select_object(old_);
    delete_object(made_);
  }
  ScopedSelection(const ScopedSelection&) = delete;
  ScopedSelection& operator=(const ScopedSelection&) = delete;

private:
  DeviceContext& dc_;
  GdiObject* made_;
  GdiObject* old_;
};

} // namespace gdi
