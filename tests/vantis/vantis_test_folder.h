// The font tests' temporary working folder.
#pragma once

#include "tests/support/test_folder.h"

struct VantisTestFolder : TestFolder {
  VantisTestFolder() : TestFolder("vantis") {}
};
