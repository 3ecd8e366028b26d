/*
 * Builds the limiter category by crossing each style row with the four correction ranges. That
 * gives 30 styles × 4 ranges = 120 presets, each with five keys: lim_drive from the row's drive
 * for that range, and four values shared across the style's ranges. The overrides are then applied
 * to single presets whose stored text must differ from the shared value. Every value goes in
 * through setNewValue first, so a repeated style name would trip a debug assertion. Only the
 * override step writes over a key that is already set.
 */
#include "presets/catalog/CatalogTables.h"

namespace factorycatalog
{
namespace
{
// The four correction ranges, limiter categories 1 to 4; a preset is named
// range folder + "/" + range number + "_" + style.
const char* const rangeFolders[] = {"0-3dBCorr", "4-7dBCorr", "7-10dBCorr", "9-15dBCorr"};

// A style sets the same character, transients, channel link and automatic envelope in every range;
// only the drive (dB) differs per range.
struct LimiterStyleRow
{
    // Becomes the name's suffix after the range number.
    const char* style;
    // Index 0 belongs to range folder "0-3dBCorr" with range number 1, and index 3 belongs to
    // "9-15dBCorr" with number 4.
    std::array<const char*, 4> drives;
    const char* character;
    const char* transients;
    const char* channelLink;
    const char* autoEnvelope;
};

// clang-format off
const LimiterStyleRow styleRows[] = {
    // style, then lim_drive of range folders 1 to 4 (dB);
    // then lim_character, lim_transients, lim_ch_link, lim_auto_env
    {"AfraidOf138",      {"3.0210729",    "5.021073",    "7.021073",    "7.621073"},
                          "0.37648246",   "0.24021637",  "0",           "OFF"},
    {"Always_Safe",      {"3.1581826",    "5.1581826",   "7.1581826",   "7.7581825"},
                          "0.499933",     "0.5000175",   "0",           "OFF"},
    {"BlueCruiser",      {"3.876989",     "5.876989",    "7.876989",    "8.476989"},
                          "0.0070004277", "0.50038105",  "0.08001068",  "OFF"},
    {"BlueSkyBasin",     {"4.4933476",    "6.4933476",   "8.493348",    "9.993348"},
                          "0.8198919",    "0.041482326", "0.022226106", "OFF"},
    {"Boost_Vox_Inst",   {"4.654468",     "6.654468",    "8.654469",    "9.254468"},
                          "0.61168015",   "0.21573019",  "0.19958803",  "OFF"},
    {"Champagne_Powder", {"2.7716122",    "4.771612",    "6.771612",    "7.371612"},
                          "0.25028294",   "0.2695623",   "0.008000488", "OFF"},
    {"Classical",        {"7.8920026",    "10.892003",   "12.892003",   "14.892003"},
                          "0.422582",     "0.2942562",   "0.065557405", "OFF"},
    {"ClassicalSoft",    {"5.610394",     "7.610394",    "9.6103945",   "11.1103945"},
                          "0.422582",     "0.2942562",   "0.065557405", "OFF"},
    {"Clip_Control",     {"3.140245",     "5.140245",    "7.140245",    "7.740245"},
                          "0.3796459",    "0.50007015",  "0",           "OFF"},
    {"Dab",              {"3.64",         "5.64",        "7.64",        "9.154"},
                          "0.5707",       "0.104",       "0.17",        "OFF"},
    {"DbleBlackDiamond", {"5.118295",     "7.118295",    "9.118296",    "7.718295"},
                          "0.422582",     "0.2942562",   "0.065557405", "OFF"},
    {"Extreme_Chute",    {"4.447865",     "6.447865",    "8.4478655",   "7.047865"},
                          "0.33862057",   "0.25023916",  "0.01000061",  "OFF"},
    {"FastA_FastR",      {"5.2727466",    "5.272998",    "7.2727466",   "8.772747"},
                          "0.29974896",   "0.18960802",  "0.01000061",  "ON"},
    {"Full_Control",     {"3.9532065",    "5.9532065",   "7.9532065",   "9.3010025"},
                          "1",            "1",           "0",           "OFF"},
    {"Hot_N_Safe",       {"6.6035485",    "8.603549",    "10.603549",   "12.103549"},
                          "0.6099011",    "0.4027346",   "0",           "OFF"},
    {"L1_Style",         {"3.3316207",    "5.331331",    "7.3316207",   "8.731621"},
                          "0.12726736",   "0.29883805",  "0",           "OFF"},
    {"LongBallad",       {"4.0749516",    "6.0749516",   "8.074952",    "9.574952"},
                          "0.43185508",   "0.2800125",   "0.0806267",   "OFF"},
    {"LongBass",         {"4.1541057",    "6.1541057",   "8.154106",    "9.554106"},
                          "0.7882035",    "0.271244",    "0.02074463",  "OFF"},
    {"MagicLookahead",   {"3.0884266",    "5.0884266",   "7.0884266",   "8.588427"},
                          "0.42950612",   "0.16672668",  "0",           "OFF"},
    {"PrettyGood",       {"2.3010697",    "4.3010697",   "6.3010697",   "7.8010697"},
                          "0.49205568",   "0.25518402",  "0",           "OFF"},
    {"R-Lift",           {"3.7177758",    "5.717776",    "7.717776",    "9.217776"},
                          "0.26953983",   "0.30031076",  "0.001000061", "OFF"},
    {"RaveHarder",       {"4.439038",     "6.439038",    "8.439038",    "9.939038"},
                          "0.23690209",   "0.48111933",  "0.20047362",  "ON"},
    {"RaveSofter",       {"4.439038",     "6.439038",    "8.439038",    "9.939038"},
                          "0.23690209",   "0.48111933",  "0.20047362",  "OFF"},
    {"Rich_20s",         {"3.5695167",    "5.5695167",   "7.5695167",   "9.069517"},
                          "0.2044367",    "0.28855133",  "0",           "OFF"},
    {"SaferLookahead",   {"3.2416654",    "5.0884266",   "7.2416654",   "8.741666"},
                          "0.43069002",   "0.26994324",  "0",           "OFF"},
    {"Slammed",          {"6.2917476",    "8.291748",    "10.291748",   "14.691748"},
                          "0.45855474",   "0.46111122",  "0.001000061", "ON"},
    {"Smooth",           {"3.9439292",    "5.943929",    "7.943929",    "9.44393"},
                          "0.73369974",   "0.33207792",  "0",           "OFF"},
    {"Smooth_Auto",      {"3.9439292",    "5.943929",    "7.943929",    "12.343929"},
                          "0.73369974",   "0.33207792",  "0",           "ON"},
    {"Zeros_SizeIn",     {"2.29111",      "5.2750072",   "7.3241653",   "8.231933"},
                          "0",            "0",           "0",           "OFF"},
    {"Zeros_Win29",      {"2.45847616",   "5.348124",    "7.526678",    "9.5427475"},
                          "0",            "0.29042372",  "0",           "OFF"},
};
// clang-format on

// Presets whose text differs from their style's shared value (the number is the same).
struct ValueOverride
{
    const char* preset;
    const char* key;
    const char* value;
};

// Names a full catalog name (folder, range number and style) and a key that the style rows already
// set, so the step below replaces a value rather than adding a key.
const ValueOverride overrides[] = {{"0-3dBCorr/1_Zeros_Win29", "lim_transients", "0.290423721"}};

// The overrides must run after all style rows, because they look up presets that the rows create.
CategoryMap buildLimiterCategory()
{
    CategoryMap category;
    for (const auto& row : styleRows)
        for (size_t range = 0; range < row.drives.size(); ++range)
        {
            // range 0 to 3 becomes "1" to "4". For example, range 2 of "Slammed" names
            // "7-10dBCorr/3_Slammed", with lim_drive "10.291748".
            const auto rangeNumber = juce::String(range + 1);
            auto& preset = category[juce::String(rangeFolders[range]) + "/" + rangeNumber + "_" + row.style];
            setNewValue(preset, "lim_drive", row.drives[range]);
            setNewValue(preset, "lim_character", row.character);
            setNewValue(preset, "lim_transients", row.transients);
            setNewValue(preset, "lim_ch_link", row.channelLink);
            setNewValue(preset, "lim_auto_env", row.autoEnvelope);
        }

    // category.at throws std::out_of_range for a preset name that no row built. The assertion
    // checks that the key exists, so an override can never add a key.
    for (const auto& change : overrides)
    {
        auto& preset = category.at(change.preset);
        jassert(preset.count(change.key) == 1);
        // Unlike setNewValue, operator[] overwrites. Here "0-3dBCorr/1_Zeros_Win29" gets
        // "0.290423721" in place of its style's "0.29042372", while the other three ranges keep
        // the shared text.
        preset[change.key] = change.value;
    }
    return category;
}
} // namespace

// Builds a fresh map on each call.
CategoryMap limiterTables()
{
    return buildLimiterCategory();
}
} // namespace factorycatalog
