// Placeholder until this component's tests land; remove it then.
#include <gtest/gtest.h>
TEST(Placeholder, Builds) { SUCCEED(); }
