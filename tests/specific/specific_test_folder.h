// The specification tests' temporary working folder.
#pragma once

#include "tests/support/test_folder.h"

struct SpecificTestFolder : TestFolder {
  SpecificTestFolder() : TestFolder("specific") {}
};
