// Search state of the router's wave search; filled in with the search itself.
#pragma once

struct SearchState {};
