// A command armed from the menu ends every other command still waiting for
// its mouse steps, so no step of one is ever completed under another (a
// circle added at a point derived from a move's displacement).
#pragma once

// Ends every pending draw, edit, delete, placing and Save-bloc step and
// releases a pending placement's files; a connection under construction is
// closed as the right button closes it, so no piece stays without its net.
void EndPendingCommands();

// Whether a menu item arms a command of its own, or closes the document
// (and so ends the others).
bool ArmsACommand(const char* item);
