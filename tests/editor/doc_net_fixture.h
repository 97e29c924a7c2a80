// Nets written through Pilmar into the current model folder's Serv files:
// each {pin elements (pin 1 each), first segment number, last}.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <tuple>
#include <vector>

#include "companions/pilmar/pilmar.h"

using NetSpec = std::tuple<std::vector<int>, int, int>;

inline void WritePilmarNets(const std::vector<NetSpec>& list) {
  for (const auto& [elements, first, last] : list) {
    float params[8] = {1, 1, 2, 1, 5, 5, 3, 3};
    ASSERT_EQ(pilmar_podgfile("Serv\\Nvesk.ink", "Serv\\Shcepn.g", 2, params), 0);
    std::vector<std::int32_t> pairs;
    std::vector<float> coords;
    for (int e : elements) {
      pairs.insert(pairs.end(), {e, 1});
      coords.insert(coords.end(), {1, 1});
    }
    std::int16_t rec = pilmar_IKZC;
    ASSERT_GT(pilmar_zpcepn(pairs.data(), static_cast<int>(pairs.size()), rec), 0);
    ASSERT_GT(pilmar_zpkoor(coords.data(), static_cast<int>(coords.size()), pilmar_IKZNZ), 0);
    ASSERT_EQ(pilmar_crtnt(pairs.data(), static_cast<int>(pairs.size()), static_cast<std::int16_t>(first),
                           static_cast<std::int16_t>(last), rec), 0);
    ASSERT_EQ(pilmar_zakrfile(static_cast<int>(elements.size())), 0);
  }
}
