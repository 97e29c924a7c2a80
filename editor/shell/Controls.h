// Enabling the main window's controls by component name: menu items, the
// tool-bar buttons and the scroll bars. Handlers keep their enable and
// disable lists as data, and tests compare those lists with the window.
#pragma once

#include <initializer_list>
#include <string_view>

class TMainForm;

// False when no control has that name.
bool SetControlEnabled(TMainForm& form, std::string_view name, bool enabled);
bool ControlEnabled(const TMainForm& form, std::string_view name);
void SetControlsEnabled(TMainForm& form, std::initializer_list<const char*> names, bool enabled);

template <size_t N>
void SetControlsEnabled(TMainForm& form, const char* const (&names)[N], bool enabled) {
  for (const char* n : names) SetControlEnabled(form, n, enabled);
}
