/*
 * Holds the base category's factory presets as one table: a shared list of ten global key names,
 * and one row per preset whose ten texts follow that key order. baseTables passes both to
 * buildKeyedCategory, which maps each preset name to its ten key/value pairs. For example,
 * "Laid_Back" gets fir_size "4096", max_stereo_corr "37.009483" and stereo_mode "MS". Values stay
 * as the texts written here. Keys go in through setNewValue, so a key listed twice in baseKeys, or
 * two rows with the same preset name, would trip its assertion in a debug build.
 */
#include "presets/catalog/CatalogTables.h"

namespace factorycatalog
{
namespace
{
// The ten global keys, in the column order of the rows below.
const std::array<const char*, 10> baseKeys = {
    "glob_corr_up", "glob_corr_down",       "glob_lr_mono", "ms_blend",        "smooth",
    "fir_size",     "outlier_threshold_db", "max_corr_db",  "max_stereo_corr", "stereo_mode"};

// clang-format off
const KeyedRow<10> baseRows[] = {
    // preset, then glob_corr_up, glob_corr_down, glob_lr_mono, ms_blend, smooth;
    // then fir_size, outlier_threshold_db, max_corr_db, max_stereo_corr, stereo_mode
    {"General_Purpose", {"0.45057413", "0.40111294", "1",          "0",         "1",
                         "8192",       "50",         "60.936726",  "100",       "MS"}},
    {"Half_Mono_54",    {"0.5404459",  "0",          "0.49977982", "0",         "0.6304666",
                         "8192",       "50",         "100",        "100",       "LR-S"}},
    {"Laid_Back",       {"0.2864916",  "0.40111294", "1",          "0",         "1",
                         "4096",       "50",         "60.936726",  "37.009483", "MS"}},
    {"Maximum_CR",      {"1",          "0",          "0.9453943",  "0",         "0",
                         "4096",       "50",         "100",        "100",       "LR-S"}},
    {"Mild_CR_Mono",    {"0.30244055", "0",          "0.72159576", "0",         "1",
                         "8192",       "100",        "100",        "100",       "LR-C"}},
    {"Near_Mono_46",    {"0.46025646", "0",          "0.14994586", "0",         "0",
                         "8192",       "50",         "60.936726",  "100",       "LR-S"}},
    {"Open_68",         {"0.6848606",  "0",          "1",          "0",         "0",
                         "8192",       "22.359673",  "100",        "100",       "LR-S"}},
    {"Open_88",         {"0.8779035",  "0",          "1",          "0.9345467", "0",
                         "8192",       "50",         "100",        "100",       "MS"}},
    {"Smooth_34",       {"0.34391353", "0",          "1",          "0.9345467", "1",
                         "8192",       "50",         "100",        "100",       "MS"}},
    {"Start_58",        {"0.5801243",  "0.17974275", "1",          "0.9345467", "0",
                         "8192",       "50",         "25.821472",  "100",       "MS"}},
    {"Start_58_Smooth", {"0.5801243",  "0.17974275", "1",          "0.9345467", "1",
                         "8192",       "50",         "25.821472",  "100",       "MS"}},
    {"Step_Low_33",     {"0.33603716", "0",          "0.7811184",  "0.9345467", "0",
                         "8192",       "50",         "100",        "4.937622",  "LR-C"}},
    {"Stereo_Down_52",  {"0.5242281",  "0",          "0.8117901",  "0.9345467", "0",
                         "8192",       "50",         "60.936726",  "100",       "LR-S"}},
    {"Stereo_Down_80",  {"0.8019239",  "0.18438497", "0.68686104", "0.9345467", "0.21665666",
                         "4096",       "50",         "30.016378",  "6.2674775", "LR-S"}},
};
// clang-format on
} // namespace

// Builds a fresh map on each call: fourteen rows give fourteen presets of ten keys each, ordered
// by preset name.
CategoryMap baseTables()
{
    return buildKeyedCategory(baseKeys, baseRows);
}
} // namespace factorycatalog
