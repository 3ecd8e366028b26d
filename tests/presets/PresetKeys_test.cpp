/*
 * Checks the parameter key lists, per-type default values and type lookups that PresetUtilities
 * and PresetFormatConverter expose. Key lists are fetched through listFor, which sends two
 * bracketed pseudo ids to the full and convolution lists and every other id to the per-type
 * lookup. The tests pin list sizes, keys at chosen positions, distinctness and subset relations.
 * Default maps are compared key for key with the key list of the same type. The band-group and
 * type-from-path lookups are driven by tables of input and expected output, including case
 * variants and unknown inputs.
 */
#include "presets/PresetFormatConverter.h"
#include "presets/PresetUtilities.h"

#include <gtest/gtest.h>
#include <set>

namespace
{
// One table row: the list chosen by typeId must hold exactly count keys, with keyAtPosition at the
// zero-based index position.
struct ListCase
{
    const char* typeId;
    int count;
    int position;
    const char* keyAtPosition;
};

// The angle brackets keep the two pseudo ids apart from any real type id, so they can only reach
// the two aggregate lists.
juce::StringArray listFor(const juce::String& typeId)
{
    if (typeId == "<full>")
        return PresetUtilities::getFullPresetParameterKeys();
    if (typeId == "<convolution>")
        return PresetUtilities::getConvolutionParameterKeys();
    return PresetUtilities::getParameterKeysForType(typeId);
}

// A set drops order and duplicates, so comparing its size with the list's size detects duplicates,
// and set equality compares content regardless of order.
std::set<juce::String> asSet(const juce::StringArray& keys)
{
    return {keys.begin(), keys.end()};
}
} // namespace

TEST(PresetKeyLists, CountsAndPositions)
{
    // The rows pin the full list's layout: num_band keys at 15..22 give 8 band groups; band
    // frequencies fill 23..62 (40 = 8 groups × 5); band params fill 63..206 (144 = 8 × 6 bands ×
    // 3); seven limiter and output keys sit at 207..213; the 416 convolution keys start at 214, so
    // profile keys begin at 214 + 416 = 630. A single group's list holds 24 = 1 + 5 + 18 keys, and
    // "ms" holds two groups sorted by kind, not by group.
    const ListCase cases[] = {
        {"<full>", 634, 0, "hc_on"},
        {"<full>", 634, 1, "cnv_glob_on"},
        {"<full>", 634, 14, "ht_blend"},
        {"<full>", 634, 15, "num_band(ref)"},
        {"<full>", 634, 22, "num_band(cr)"},
        {"<full>", 634, 23, "cv_band_freq(ref.B0)"},
        {"<full>", 634, 62, "cv_band_freq(cr.B4)"},
        {"<full>", 634, 63, "band_param(ref.B0.P0)"},
        {"<full>", 634, 206, "band_param(cr.B5.P2)"},
        {"<full>", 634, 207, "lim_drive"},
        {"<full>", 634, 213, "out_gain_db"},
        {"<full>", 634, 214, "cnv_on(0)"},
        {"<full>", 634, 630, "ht_profile_loc(0)"},
        {"<full>", 634, 633, "ht_sub_profile(1)"},
        {"<convolution>", 416, 0, "cnv_on(0)"},
        {"<convolution>", 416, 4, "cnv_tf0_on(0)"},
        {"<convolution>", 416, 27, "cnv_tf1_on(3)"},
        {"<convolution>", 416, 28, "cnv_fx_tf0_p(0,invert,0)"},
        {"<convolution>", 416, 36, "cnv_fx_tf0_p(0,resample,0)"},
        {"<convolution>", 416, 76, "cnv_fx_tf0_p(1,invert,0)"},
        {"<convolution>", 416, 219, "cnv_fx_tf0_p(3,hrtf,7)"},
        {"<convolution>", 416, 220, "cnv_fx_tf1_p(0,invert,0)"},
        {"<convolution>", 416, 411, "cnv_fx_tf1_p(3,hrtf,7)"},
        {"<convolution>", 416, 412, "cnv_file_loc(0)"},
        {"<convolution>", 416, 415, "cnv_file_loc(3)"},
        {"base", 10, 0, "glob_corr_up"},
        {"base", 10, 9, "stereo_mode"},
        {"limiter", 5, 4, "lim_auto_env"},
        {"htp", 6, 2, "ht_profile_loc(0)"},
        {"profile", 6, 5, "ht_sub_profile(1)"},
        {"convo", 416, 28, "cnv_fx_tf0_p(0,invert,0)"},
        {"conv", 416, 415, "cnv_file_loc(3)"},
        {"ms", 48, 0, "num_band(ms_m)"},
        {"ms", 48, 1, "num_band(ms_s)"},
        {"ms", 48, 2, "cv_band_freq(ms_m.B0)"},
        {"ms", 48, 7, "cv_band_freq(ms_s.B0)"},
        {"ms", 48, 12, "band_param(ms_m.B0.P0)"},
        {"ms", 48, 30, "band_param(ms_s.B0.P0)"},
        {"ms", 48, 47, "band_param(ms_s.B5.P2)"},
        {"cor", 24, 0, "num_band(cr)"},
        {"cor", 24, 5, "cv_band_freq(cr.B4)"},
        {"cor", 24, 6, "band_param(cr.B0.P0)"},
        {"cor", 24, 9, "band_param(cr.B1.P0)"},
        {"cor", 24, 23, "band_param(cr.B5.P2)"},
        {"htb", 24, 0, "num_band(htb)"},
        {"lr_p", 24, 1, "cv_band_freq(lr_p.B0)"},
        {"lr_l", 24, 0, "num_band(lr_l)"},
        {"lr_r", 24, 0, "num_band(lr_r)"},
        {"ms_m", 24, 0, "num_band(ms_m)"},
        {"ms_s", 24, 23, "band_param(ms_s.B5.P2)"},
        {"ref", 24, 0, "num_band(ref)"},
    };

    // ASSERT_EQ returns from the whole test body, so one row with a wrong size stops every later
    // row from being checked.
    for (const auto& c : cases)
    {
        // Labels each failure with its row, for example "ms @30".
        SCOPED_TRACE(juce::String(c.typeId) + " @" + juce::String(c.position));
        const auto keys = listFor(c.typeId);
        ASSERT_EQ(keys.size(), c.count);
        EXPECT_EQ(keys[c.position], c.keyAtPosition);
    }
}

TEST(PresetKeyLists, TypesWithoutAListAreEmpty)
{
    // Category names and band-group names are not type ids; ids compare case-sensitively.
    for (const auto* typeId : {"cr", "hpb", "lr", "lrl", "msm", "full", "", "Base", "MS", "COR", "plock"})
    {
        SCOPED_TRACE(typeId);
        // An unknown id must give an empty list, not an error, for the loop to keep going.
        EXPECT_TRUE(PresetUtilities::getParameterKeysForType(typeId).isEmpty());
    }
}

TEST(PresetKeyLists, FullListIsDistinctAndHoldsEverySubPresetKey)
{
    // The full list must hold 634 distinct keys. Each per-type list must be free of duplicates and
    // a subset of it. The aliases "profile" and "conv" are left out because they return the same
    // lists as "htp" and "convo".
    const auto full = PresetUtilities::getFullPresetParameterKeys();
    const auto fullSet = asSet(full);
    EXPECT_EQ(fullSet.size(), 634u);

    for (const auto* typeId : {"base", "limiter", "htp", "convo", "ms", "cor", "htb", "lr_p", "lr_l", "lr_r",
                               "ms_m", "ms_s", "ref"})
    {
        SCOPED_TRACE(typeId);
        const auto keys = PresetUtilities::getParameterKeysForType(typeId);
        // A set smaller than the list means a key appears more than once.
        EXPECT_EQ(asSet(keys).size(), (size_t) keys.size()) << "duplicates";
        for (const auto& key : keys)
            EXPECT_TRUE(fullSet.count(key) == 1) << key;
    }

    // Only the effect parameters carry commas.
    for (const auto& key : full)
        EXPECT_EQ(key.containsChar(','), key.startsWith("cnv_fx_tf")) << key;
}

TEST(PresetKeyLists, MidSideIsBothGroupsGroupedByKind)
{
    // Only content is compared here. The kind-grouped order of "ms" is pinned by the position rows
    // of CountsAndPositions.
    auto both = asSet(PresetUtilities::getParameterKeysForType("ms_m"));
    const auto side = asSet(PresetUtilities::getParameterKeysForType("ms_s"));
    both.insert(side.begin(), side.end());
    EXPECT_EQ(asSet(PresetUtilities::getParameterKeysForType("ms")), both);
}

TEST(PresetKeyLists, ReturnedListsAreCopies)
{
    // Clearing the returned list must not reach the stored one: both the lookup and the public
    // baseParameterKeys still give 10 keys afterwards.
    auto keys = PresetUtilities::getParameterKeysForType("base");
    keys.clear();
    EXPECT_EQ(PresetUtilities::getParameterKeysForType("base").size(), 10);
    EXPECT_EQ(PresetUtilities::baseParameterKeys.size(), 10);
}

TEST(PresetDefaults, ValuesByType)
{
    struct Case
    {
        const char* typeId;
        size_t count;
        const char* key;
        const char* value;
    };
    // Values are the strings written to files, with floats in six-decimal form. The rows show band
    // 0 of a group defaulting to 1000 Hz and P0 0.5, while later bands default to 20000 Hz and P0
    // 1.0.
    const Case cases[] = {
        {"base", 10, "glob_corr_up", "0.200000"},
        {"base", 10, "fir_size", "4096"},
        {"base", 10, "outlier_threshold_db", "50.000000"},
        {"base", 10, "stereo_mode", "MS"},
        {"limiter", 5, "lim_drive", "3.000000"},
        {"limiter", 5, "lim_auto_env", "OFF"},
        {"htp", 6, "ht_mode", "D"},
        {"htp", 6, "ht_profile_loc(0)", "Factory/Default/h_default"},
        {"profile", 6, "ht_sub_profile(1)", "full"},
        {"ms", 48, "num_band(ms_s)", "1"},
        {"ms", 48, "band_param(ms_m.B0.P0)", "0.500000"},
        {"cor", 24, "num_band(cr)", "1"},
        {"cor", 24, "cv_band_freq(cr.B0)", "1000.000000"},
        {"cor", 24, "cv_band_freq(cr.B1)", "20000.000000"},
        {"cor", 24, "cv_band_freq(cr.B4)", "20000.000000"},
        {"cor", 24, "band_param(cr.B0.P0)", "0.500000"},
        {"cor", 24, "band_param(cr.B1.P0)", "1.000000"},
        {"cor", 24, "band_param(cr.B5.P0)", "1.000000"},
        {"cor", 24, "band_param(cr.B0.P1)", "0.300000"},
        {"cor", 24, "band_param(cr.B5.P2)", "0.300000"},
        {"ref", 24, "cv_band_freq(ref.B0)", "1000.000000"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.typeId) + " " + c.key);
        const auto defaults = PresetUtilities::getDefaultParametersForType(c.typeId);
        // Size and presence are asserted before at(), which throws std::out_of_range on a missing
        // key.
        ASSERT_EQ(defaults.size(), c.count);
        ASSERT_EQ(defaults.count(c.key), 1u);
        EXPECT_EQ(defaults.at(c.key), c.value);
    }

    // "convo" and "conv" have a key list but no default map. "Base" shows that the lookup is
    // case-sensitive.
    for (const auto* typeId : {"convo", "conv", "full", "cr", "", "Base"})
        EXPECT_TRUE(PresetUtilities::getDefaultParametersForType(typeId).empty()) << typeId;
}

TEST(PresetDefaults, KeysMatchTheKeyListOfTheirType)
{
    // A writer walking the key list must find a default for every key it writes.
    for (const auto* typeId :
         {"base", "limiter", "htp", "ms", "cor", "htb", "lr_p", "lr_l", "lr_r", "ms_m", "ms_s", "ref"})
    {
        SCOPED_TRACE(typeId);
        const auto keys = PresetUtilities::getParameterKeysForType(typeId);
        const auto defaults = PresetUtilities::getDefaultParametersForType(typeId);
        std::set<juce::String> defaultKeys;
        for (const auto& entry : defaults)
            defaultKeys.insert(entry.first);
        // Set equality checks both directions: no listed key lacks a default, and no default lacks
        // a listed key. The convolution types are left out because their default maps are empty.
        EXPECT_EQ(defaultKeys, asSet(keys));
    }

    // The profile defaults are in parenthesis form only.
    EXPECT_EQ(PresetUtilities::profileDefaults.count("ht_profile_loc[0]"), 0u);
}

TEST(PresetTypes, BandGroupOfType)
{
    // "cor" maps to group "cr" and the other single-group types map to themselves. "ms" spans two
    // groups and gets "". Folder names, "full", the empty string and case variants also give "".
    const std::pair<const char*, const char*> cases[] = {
        {"cor", "cr"},    {"htb", "htb"},   {"lr_p", "lr_p"}, {"lr_l", "lr_l"}, {"lr_r", "lr_r"},
        {"ms_m", "ms_m"}, {"ms_s", "ms_s"}, {"ref", "ref"},   {"cr", ""},       {"hpb", ""},
        {"lr", ""},       {"ms", ""},       {"full", ""},     {"", ""},         {"REF", ""},
    };
    for (const auto& [typeId, group] : cases)
        EXPECT_EQ(PresetUtilities::getBandGroupForType(typeId), group) << typeId;
}

TEST(PresetTypes, TypeFromPath)
{
    // The folder after "sub" picks the type: "conv" gives "convo", "profile" gives "htp", and the
    // short folder names under "mbe" give the band types. Deeper folders such as the limiter range
    // are ignored, and backslash separators work. A path with two "sub" segments gives "base" in
    // both orders. Uppercase folders, an unknown folder, a path ending at the folder and the empty
    // path all give "full".
    const std::pair<const char*, const char*> cases[] = {
        {"/data/preset/kavo/sub/base/a.yaml", "base"},
        {"/data/preset/kavo/sub/conv/a.yaml", "convo"},
        {"/data/preset/kavo/sub/limiter/0-3dbcorr/a.yaml", "limiter"},
        {"/data/preset/kavo/sub/profile/a.yaml", "htp"},
        {"/data/preset/kavo/sub/mbe/cr/a.yaml", "cor"},
        {"/data/preset/kavo/sub/mbe/hpb/a.yaml", "htb"},
        {"/data/preset/kavo/sub/mbe/lr/a.yaml", "lr_p"},
        {"/data/preset/kavo/sub/mbe/lrl/a.yaml", "lr_l"},
        {"/data/preset/kavo/sub/mbe/lrr/a.yaml", "lr_r"},
        {"/data/preset/kavo/sub/mbe/ms/a.yaml", "ms"},
        {"/data/preset/kavo/sub/mbe/msm/a.yaml", "ms_m"},
        {"/data/preset/kavo/sub/mbe/mss/a.yaml", "ms_s"},
        {"/data/preset/kavo/sub/mbe/ref/a.yaml", "ref"},
        {"c:\\programdata\\corvane\\shared\\preset\\kavo\\sub\\mbe\\lrl\\a.yaml", "lr_l"},
        {"/data/preset/kavo/full/user/auto/a.yaml", "full"},
        {"/data/preset/kavo/sub/eq/a.yaml", "full"},
        {"/x/sub/base/y/sub/limiter/a.yaml", "base"},
        {"/x/sub/limiter/y/sub/base/a.yaml", "base"},
        {"/data/preset/kavo/SUB/BASE/a.yaml", "full"},
        {"/data/preset/kavo/sub/mbe/lr", "full"},
        {"", "full"},
    };
    for (const auto& [path, type] : cases)
        EXPECT_EQ(PresetFormatConverter::getTypeFromPath(path), type) << path;
}
