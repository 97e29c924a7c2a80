// A start folder for the sample model, staged from the build's own: the
// router and the board size, the specification frames, the sample model,
// and any further start files a suite needs (the stroke font).
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "objects/quorn/quorn.h"
#include "platform/sys/sys.h"

inline void StageSampleStartFolder(const std::string& start, std::initializer_list<const char*> more = {}) {
  const std::string built = ORV_START_DIR;
  for (const char* f : {"corbeth", "Gabar"}) ASSERT_TRUE(psys::copy_file(built + "/" + f, start + "/" + f)) << f;
  for (const char* f : more) ASSERT_TRUE(psys::copy_file(built + "/" + f, start + "/" + f)) << f;
  ASSERT_EQ(::chmod((start + "/corbeth").c_str(), 0755), 0);
  ASSERT_TRUE(psys::create_dir(start + "/Ramka"));
  for (const char* f : {"Ramkp1.i", "Ramkp1.ppb", "Ramkp.i", "Ramkp.ppb"})
    ASSERT_TRUE(psys::copy_file(built + "/Ramka/" + f, start + "/Ramka/" + f)) << f;
  ASSERT_TRUE(psys::create_dir(start + "/Samples"));
  ASSERT_TRUE(psys::create_dir(start + "/Samples/Astable"));
  for (const std::string& f : psys::list_dir(built + "/Samples/Astable", "*"))
    ASSERT_TRUE(psys::copy_file(built + "/Samples/Astable/" + f, start + "/Samples/Astable/" + f)) << f;
}

// A contact of the drawing: its element, pin and place.
struct Contact {
  int owner, pin;
  double x, y; // micrometres
};

// The drawing's contacts, in list order.
inline std::vector<Contact> Contacts(const list_db* db) {
  std::vector<Contact> out;
  obj_handle cursor = db->head;
  for (;;) {
    obj_handle item = vxpl_next_entity(db, &cursor, VXPL_KIND_BIT(VXPL_SEGMENT));
    if (item.page == -1) return out;
    const auto s = vxpl_get<plot_segment>(item);
    if (s.h.role == 2) out.push_back({s.h.owner, s.h.ref1, s.s.p1.x, s.s.p1.y});
  }
}

// How many entities of one kind carry a role.
inline int CountRole(const list_db* db, int kind, int role) {
  int n = 0;
  obj_handle cursor = db->head;
  for (;;) {
    obj_handle item = vxpl_next_entity(db, &cursor, VXPL_KIND_BIT(kind));
    if (item.page == -1) return n;
    entity_header h;
    vxpl_read_entity(item, &h, sizeof h);
    if (h.role == role) ++n;
  }
}
