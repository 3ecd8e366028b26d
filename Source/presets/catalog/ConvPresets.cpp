/*
 * Builds the convolution category, which holds the single preset "convo_sub". Each
 * ConvolutionSlotRow names a key stem with four slot values, and addConvolutionSlots expands it
 * into stem[0] to stem[3], e.g. "cnv_tf1_p2[0]" to "cnv_tf1_p2[3]". The fourteen rows give the
 * preset 56 keys.
 */
#include "presets/catalog/CatalogTables.h"

namespace factorycatalog
{
namespace
{
// "convo_sub": all four convolution slots switched off, each slot with the same values. Older
// transformation parameters only; no "cnv_glob_on".
// clang-format off
const ConvolutionSlotRow convoSubRows[] = {
    {"cnv_on",       {"OFF",    "OFF",    "OFF",    "OFF"}},
    {"cnv_mode",     {"STEREO", "STEREO", "STEREO", "STEREO"}},
    {"cnv_mix",      {"0",      "0",      "0",      "0"}},
    {"cnv_tf0",      {"NONE",   "NONE",   "NONE",   "NONE"}},
    {"cnv_tf0_p0",   {"0",      "0",      "0",      "0"}},
    {"cnv_tf0_p1",   {"0",      "0",      "0",      "0"}},
    {"cnv_tf0_p2",   {"0",      "0",      "0",      "0"}},
    {"cnv_tf0_p3",   {"0",      "0",      "0",      "0"}},
    {"cnv_tf1",      {"NONE",   "NONE",   "NONE",   "NONE"}},
    {"cnv_tf1_p0",   {"0",      "0",      "0",      "0"}},
    {"cnv_tf1_p1",   {"0",      "0",      "0",      "0"}},
    {"cnv_tf1_p2",   {"0",      "0",      "0",      "0"}},
    {"cnv_tf1_p3",   {"0",      "0",      "0",      "0"}},
    {"cnv_file_loc", {"Factory/Default/default", "Factory/Default/default",
                      "Factory/Default/default", "Factory/Default/default"}},
};
// clang-format on

CategoryMap buildConvCategory()
{
    CategoryMap category;
    // operator[] creates the empty preset that the rows fill.
    auto& preset = category["convo_sub"];
    for (const auto& row : convoSubRows)
        addConvolutionSlots(preset, row);
    return category;
}
} // namespace

// Builds a fresh map on each call.
CategoryMap convTables()
{
    return buildConvCategory();
}
} // namespace factorycatalog
