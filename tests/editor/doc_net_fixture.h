// Nets written through Pilmar into the current model folder's Serv files:
// each {pin elements (pin 1 each), first segment number, last}.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core_test_support.h"

#include "companions/pilmar/pilmar.h"
#include "editor/document/CompanionBinding.h"
#include "editor/render/ViewSettings.h"
#include "editor/state/CoreMessages.h"
#include "objects/quorn/quorn.h"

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

// The companion libraries bound, as the editor binds them when it starts.
inline void BindCompanionsOrFail() {
  std::string message;
  ASSERT_TRUE(BindCompanionLibraries(message)) << message;
}

// A model folder, entered, whose drawing is a list of its own (`db`); the
// core's messages are collected in `messages`.
class NetModelTest : public CoreTempDir {
protected:
  void SetUp() override {
    CoreTempDir::SetUp();
    ASSERT_NO_FATAL_FAILURE(BindCompanionsOrFail());
    makeModel();
    g_doc.ModelRegime = 1;
    g_doc.DrawingPath = path("Model/Untitl.i");
    ASSERT_TRUE(psys::set_current_dir(path("Model")));
    db = vxpl_create_db();
    quiet = SetCoreMessageHandler([this](std::string_view t) { messages.emplace_back(t); });
    SetDefaultViewSettings(MainViewSettings);
  }
  void TearDown() override {
    SetCoreMessageHandler(quiet);
    vxpl_destroy_db(db);
    CoreTempDir::TearDown();
  }

  list_db* db = nullptr;
  CoreMessageHandler quiet;
  std::vector<std::string> messages;
};
