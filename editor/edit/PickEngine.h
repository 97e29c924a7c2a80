// The pick-and-edit engine every edit command works through: one walk of the
// plot database that either picks (marks) what lies under the cursor's
// aperture or in a selection window, or applies the armed edit to what was
// picked. The paint handler calls it and redraws the whole drawing after.
#pragma once

#include <cstdint>

struct list_db;
struct ViewSettings;

namespace gdi {
class DeviceContext;
}

namespace pickengine {
constexpr int kPick = 1;  // mark what the aperture or the window takes
constexpr int kApply = 3; // apply the armed edit to the marked entities
} // namespace pickengine

// Walks the list once from its head. In the pick mode an aperture pick stops
// after the first entity hit in list order and leaves its position in
// PickFound (for a pin-0 contact the entity after it); a window marks every
// hit. An element part takes its whole element (PickCount := its number);
// during a pen change a connection takes its whole connection record.
// `dc` carries the view mapping: logical units are world micrometres.
// `db` may be replaced where the edit rebuilds the database.
void PickTransformDb(list_db*& db, gdi::DeviceContext& dc, const ViewSettings* vs, const double point[2], int mode,
                     double angle, double scale);

// Whether the pick leaves out, before classifying, what lies apart from its
// aperture or window (on by default; the differential tests compare with the
// plain walk). Returns the previous setting.
bool SetPickBoxTest(bool on);

// Marks every connection (role 6 polyline) of connection record `record`.
void SelectConnectionLines(list_db* db, std::int32_t record);
