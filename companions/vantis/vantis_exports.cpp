/*
 * Ties export numbers 1 to 6 to the stroke font's data and functions; the stroke arrays decay to
 * pointers to their first elements.
 */
#include "companions/vantis/vantis.h"

extern "C" {

const CompanionExport vantis_exports[] = {
    {1, "_KTS", &vantis_KTS},
    {2, "_XLTS", vantis_XLTS},
    {3, "_YLTS", vantis_YLTS},
    {4, "_font", &vantis_font},
    {5, "alf", companion_export_address(&vantis_alf)},
    {6, "gradx", companion_export_address(&vantis_gradx)},
};
const std::int32_t vantis_export_count =
    static_cast<std::int32_t>(sizeof(vantis_exports) / sizeof(vantis_exports[0]));

} // extern "C"
