/*
 * Keeps one replaceable message handler and falls back to standard error while it is empty.
 */
#include "editor/state/CoreMessages.h"

#include <cstdio>
#include <utility>

namespace {
CoreMessageHandler& handler_slot() {
  static CoreMessageHandler h;
  return h;
}
} // namespace

CoreMessageHandler SetCoreMessageHandler(CoreMessageHandler handler) {
  return std::exchange(handler_slot(), std::move(handler));
}

void ShowCoreMessage(std::string_view text) {
  if (handler_slot()) {
    handler_slot()(text);
    return;
  }
  // The precision bounds the print, as a string_view need not end in a null.
  std::fprintf(stderr, "Dorvik: %.*s\n", static_cast<int>(text.size()), text.data());
}
