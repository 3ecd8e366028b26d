#include "presets/catalog/CatalogTables.h"

namespace factorycatalog
{
namespace
{
const std::array<const char*, 6> profileKeys = {"ht_mode",           "ht_blend",
                                                "ht_profile_loc[0]", "ht_sub_profile[0]",
                                                "ht_profile_loc[1]", "ht_sub_profile[1]"};

// Each row: preset, then the values in the order of profileKeys. Profile locations are relative to
// the shared profile library, without ".csv".
// clang-format off
const KeyedRow<6> profileRows[] = {
    {"Medium", {"D", "0.509831", "Factory/Default/h_factory_09", "erb",
                                 "Factory/Default/h_factory_10", "full"}},
    {"Mild",   {"D", "0.509831", "Factory/Default/h_factory_07", "erb",
                                 "Factory/Default/h_factory_08", "full"}},
    {"Strong", {"D", "0.509831", "Factory/Default/h_factory_11", "erb",
                                 "Factory/Default/h_factory_12", "full"}},
};
// clang-format on
} // namespace

CategoryMap profileTables()
{
    return buildKeyedCategory(profileKeys, profileRows);
}
} // namespace factorycatalog
