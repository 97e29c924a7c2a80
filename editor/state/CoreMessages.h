// User-facing notices raised by the document code (dump, writer, element
// files). The shell installs a handler that shows them in a message box;
// without one they go to standard error, so the logic runs without a window.
#pragma once

#include <functional>
#include <string>
#include <string_view>

using CoreMessageHandler = std::function<void(std::string_view text)>;

// Returns the handler that was installed before.
CoreMessageHandler SetCoreMessageHandler(CoreMessageHandler handler);
void ShowCoreMessage(std::string_view text);
