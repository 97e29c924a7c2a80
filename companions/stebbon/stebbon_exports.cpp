/*
 * Ties export numbers to the addresses of the drawing writer's data and functions; 6 has no entry,
 * so a position in the table is not its number.
 */
#include "companions/stebbon/stebbon.h"

extern "C" {

const CompanionExport stebbon_exports[] = {
    {1, "_MMM", &stebbon_MMM},
    {2, "_kkk", &stebbon_kkk},
    {3, "crinpf", companion_export_address(&stebbon_crinpf)},
    {4, "konblk", companion_export_address(&stebbon_konblk)},
    {5, "naqpr", companion_export_address(&stebbon_naqpr)},
    {7, "perev", companion_export_address(&stebbon_perev)},
};

const std::int32_t stebbon_export_count = sizeof stebbon_exports / sizeof stebbon_exports[0];

} // extern "C"
