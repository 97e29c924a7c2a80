/*
 * Ties each export number and name to the address of a variable or function, and takes the count
 * from the array itself so that it follows added rows.
 */
#include "companions/pilmar/pilmar.h"

extern "C" {

const CompanionExport pilmar_exports[] = {
    {1, "_IKZC", &pilmar_IKZC},
    {2, "_IKZNZ", &pilmar_IKZNZ},
    {3, "_NNTR", &pilmar_NNTR},
    {4, "crtnt", companion_export_address(&pilmar_crtnt)},
    {5, "podgfile", companion_export_address(&pilmar_podgfile)},
    {6, "zakrfile", companion_export_address(&pilmar_zakrfile)},
    {7, "zpcepn", companion_export_address(&pilmar_zpcepn)},
    {8, "zpkoor", companion_export_address(&pilmar_zpkoor)},
};

const std::int32_t pilmar_export_count = sizeof pilmar_exports / sizeof pilmar_exports[0];

} // extern "C"
