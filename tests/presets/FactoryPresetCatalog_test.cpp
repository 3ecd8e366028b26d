/*
 * Pins down the factory preset catalog: for each of its 15 categories, the preset count, name
 * order, key set and sampled value texts, and that every getter returns a fresh copy. The
 * categoryCases table drives most tests through its getter pointers, and presetsOf finds a
 * category by key in it. The fixture tests fill the process-wide AppState store with
 * populateAppState. They then check the tree it builds, the lookups made on it and its log lines,
 * and that a store holding anything is left untouched. Each fixture test empties the store before
 * and after.
 */
#include "app/AppState.h"
#include "app/AppStateIds.h"
#include "presets/FactoryPresetCatalog.h"
#include "presets/PresetFormatConverter.h"
#include "presets/PresetUtilities.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace
{
using CategoryPresets = FactoryPresetCatalog::CategoryPresets;

// One row per catalog category: its store key, the getter that returns its presets, and the
// expected count and first and last preset names.
struct CategoryCase
{
    const char* key;
    CategoryPresets (*getter)();
    size_t count;
    const char* first;
    const char* last;
};

// The catalog order, which the store keeps and index lookups rely on.
const CategoryCase categoryCases[] = {
    {"base", &FactoryPresetCatalog::getBasePresets, 14, "General_Purpose", "Stereo_Down_80"},
    {"limiter", &FactoryPresetCatalog::getLimiterPresets, 120, "0-3dBCorr/1_AfraidOf138",
     "9-15dBCorr/4_Zeros_Win29"},
    {"profile", &FactoryPresetCatalog::getProfilePresets, 3, "Medium", "Strong"},
    {"ref", &FactoryPresetCatalog::getRefPresets, 10, "50_Percent", "Punch"},
    {"cr", &FactoryPresetCatalog::getCrPresets, 14, "3Band_Basic", "Step_Ramp_Up"},
    {"hpb", &FactoryPresetCatalog::getHpbPresets, 9, "50_Percent", "Wild_Blend"},
    {"lr", &FactoryPresetCatalog::getLrPresets, 8, "50_Percent", "Wide_Bump"},
    {"lrl", &FactoryPresetCatalog::getLrlPresets, 4, "50_Percent", "Smooth_4_Step"},
    {"lrr", &FactoryPresetCatalog::getLrrPresets, 4, "50_Percent", "Smooth_4_Step"},
    {"ms", &FactoryPresetCatalog::getMsPresets, 4, "50_Percent", "Wide_Sides"},
    {"msm", &FactoryPresetCatalog::getMsmPresets, 7, "2_Step_700", "Mids_Max"},
    {"mss", &FactoryPresetCatalog::getMssPresets, 5, "50_Percent", "Sides_Dip"},
    {"conv", &FactoryPresetCatalog::getConvPresets, 1, "convo_sub", "convo_sub"},
    {"full", &FactoryPresetCatalog::getFullPresets, 3, "0_STARTUP_WIDEBAND", "START_SIMPLE"},
    {"plock", &FactoryPresetCatalog::getPlockPresets, 1, "Test/Test Mix Lock 01", "Test/Test Mix Lock 01"},
};

// Finds the getter by key. An unknown key records a failure and returns an empty collection, so
// the caller's loops run zero times and the test goes on with its other categories.
CategoryPresets presetsOf(const juce::String& category)
{
    for (const auto& c : categoryCases)
        if (category == c.key)
            return c.getter();
    ADD_FAILURE() << "no category " << category;
    return {};
}

// Gives the names in the collection's own iteration order, which the tests compare against the
// expected order.
juce::StringArray namesOf(const CategoryPresets& presets)
{
    juce::StringArray names;
    for (const auto& entry : presets)
        names.add(entry.first);
    return names;
}

// Collects the parameter keys of one preset as a set, so the comparison ignores order.
std::set<juce::String> keysOf(const PresetParameters& preset)
{
    std::set<juce::String> keys;
    for (const auto& entry : preset)
        keys.insert(entry.first);
    return keys;
}

// Lists every key of a banded group: one num_band, five cv_band_freq entries and 6 × 3 band_param
// entries, 24 keys per group. For example, bandGroupKeys({"ms_m", "ms_s"}) yields 48 keys.
std::set<juce::String> bandGroupKeys(std::initializer_list<const char*> groups)
{
    std::set<juce::String> keys;
    for (const juce::String group : groups)
    {
        keys.insert("num_band[" + group + "]");
        for (int i = 0; i < 5; ++i)
            keys.insert("cv_band_freq[" + group + "][" + juce::String(i) + "]");
        for (int b = 0; b < 6; ++b)
            for (int p = 0; p < 3; ++p)
                keys.insert("band_param[" + group + "][" + juce::String(b) + "][" + juce::String(p) + "]");
    }
    return keys;
}

std::set<juce::String> plainKeys(std::initializer_list<const char*> keys)
{
    return {keys.begin(), keys.end()};
}

// Builds each of the 14 stems for each of the four slots, 56 keys in all.
std::set<juce::String> convolutionSlotKeys()
{
    std::set<juce::String> keys;
    for (const juce::String stem :
         {"cnv_on", "cnv_mode", "cnv_mix", "cnv_tf0", "cnv_tf0_p0", "cnv_tf0_p1", "cnv_tf0_p2", "cnv_tf0_p3",
          "cnv_tf1", "cnv_tf1_p0", "cnv_tf1_p1", "cnv_tf1_p2", "cnv_tf1_p3", "cnv_file_loc"})
        for (int slot = 0; slot < 4; ++slot)
            keys.insert(stem + "[" + juce::String(slot) + "]");
    return keys;
}

// Keys shared by several sets collapse in the union, which is why the size checks further down
// matter.
std::set<juce::String> unite(std::initializer_list<std::set<juce::String>> sets)
{
    std::set<juce::String> all;
    for (const auto& s : sets)
        all.insert(s.begin(), s.end());
    return all;
}
} // namespace

// The category sizes add up to 207: 14 + 120 + 3 + 10 + 14 + 9 + 8 + 4 + 4 + 4 + 7 + 5 + 1 + 3 +
// 1.
TEST(FactoryPresetCatalog, EachCategoryHasItsCountAndNameOrder)
{
    size_t total = 0;
    for (const auto& c : categoryCases)
    {
        SCOPED_TRACE(c.key);
        const auto presets = c.getter();
        // This is an ASSERT because begin() and rbegin() of an empty collection must not be
        // dereferenced.
        ASSERT_EQ(presets.size(), c.count);
        EXPECT_EQ(presets.begin()->first, c.first);
        EXPECT_EQ(presets.rbegin()->first, c.last);
        total += presets.size();
    }
    EXPECT_EQ(total, 207u);
}

TEST(FactoryPresetCatalog, NamesAreExactlyTheFactoryNamesInCodePointOrder)
{
    // Blanks and "-" before digits, digits before capitals, capitals before "_", "_" before small letters.
    const std::pair<const char*, juce::StringArray> cases[] = {
        {"base",
         {"General_Purpose", "Half_Mono_54", "Laid_Back", "Maximum_CR", "Mild_CR_Mono", "Near_Mono_46",
          "Open_68", "Open_88", "Smooth_34", "Start_58", "Start_58_Smooth", "Step_Low_33", "Stereo_Down_52",
          "Stereo_Down_80"}},
        {"profile", {"Medium", "Mild", "Strong"}},
        {"ref",
         {"50_Percent", "80_Net_Lows", "Add_Weight", "Bass_Boost", "Cut_Lows", "Favor_Highs", "For_High_CR",
          "Highs_Extended", "Highs_W_Weight", "Punch"}},
        {"cr",
         {"3Band_Basic", "50_Percent", "80_Net_Lows", "AXPONA_Bass", "Bass_Boost", "For_High_CR",
          "Front_Of_House", "High_Contol", "High_Mids_Bump", "Maximum_CR", "Punch", "Slides_Bump",
          "Start_Lows2Highs", "Step_Ramp_Up"}},
        {"hpb",
         {"50_Percent", "Down_3_Steps", "Highs_Switch", "Lows_Switch", "Middle_Switch", "P1_Highs_P2_Lows",
          "P1_Lows_P2_Highs", "Up_3_Steps", "Wild_Blend"}},
        {"lr",
         {"50_Percent", "Favor_Mids", "High_Above_800", "LRC_3_Step", "Mids_Max", "Mids_Min", "Net_Lows2LM",
          "Wide_Bump"}},
        {"lrl", {"50_Percent", "Favor_Left_Mids", "Good_Ear_LT", "Smooth_4_Step"}},
        {"lrr", {"50_Percent", "Favor_RT_Mids", "Good_Ear_RT", "Smooth_4_Step"}},
        {"ms", {"50_Percent", "Focused_Mid", "MS_Bass", "Wide_Sides"}},
        {"msm", {"2_Step_700", "2_Step_950", "50_Percent", "Forward", "Mid_Bass", "Mid_Max", "Mids_Max"}},
        {"mss", {"50_Percent", "Focus_Vox_S", "Shuffle", "Sides_Bass", "Sides_Dip"}},
        {"full", {"0_STARTUP_WIDEBAND", "START_HERE", "START_SIMPLE"}},
    };
    // The limiter, conv and plock categories are not in this table: the limiter names have their
    // own test, and the single-preset categories are covered by the first and last names in
    // categoryCases.
    for (const auto& [category, expected] : cases)
    {
        SCOPED_TRACE(category);
        EXPECT_EQ(namesOf(presetsOf(category)), expected);
    }
}

TEST(FactoryPresetCatalog, LimiterHasEveryStyleInEveryRangeInStoreOrder)
{
    const juce::StringArray styles{
        "AfraidOf138",      "Always_Safe",   "BlueCruiser",   "BlueSkyBasin",   "Boost_Vox_Inst",
        "Champagne_Powder", "Classical",     "ClassicalSoft", "Clip_Control",   "Dab",
        "DbleBlackDiamond", "Extreme_Chute", "FastA_FastR",   "Full_Control",   "Hot_N_Safe",
        "L1_Style",         "LongBallad",    "LongBass",      "MagicLookahead", "PrettyGood",
        "R-Lift",           "RaveHarder",    "RaveSofter",    "Rich_20s",       "SaferLookahead",
        "Slammed",          "Smooth",        "Smooth_Auto",   "Zeros_SizeIn",   "Zeros_Win29"};
    const juce::StringArray folders{"0-3dBCorr/1_", "4-7dBCorr/2_", "7-10dBCorr/3_", "9-15dBCorr/4_"};

    // The folders are listed in their sort order ('0' < '4' < '7' < '9'). Within a folder the
    // styles follow code-point order, so "R-Lift" comes before "RaveHarder" because '-' sorts
    // before 'a'. The expected list is the 4 folders times the 30 styles, 120 names.
    juce::StringArray expected;
    for (const auto& folder : folders)
        for (const auto& style : styles)
            expected.add(folder + style);

    EXPECT_EQ(namesOf(FactoryPresetCatalog::getLimiterPresets()), expected);
}

TEST(FactoryPresetCatalog, EveryPresetHoldsExactlyTheKeysOfItsCategory)
{
    const auto limiterKeys =
        plainKeys({"lim_drive", "lim_character", "lim_transients", "lim_ch_link", "lim_auto_env"});
    // Each preset must hold exactly its category's keys: 10 for base, 5 for limiter, 6 for
    // profile, 24 per banded group (48 for ms, which has two), 56 for conv and 1 for plock. The
    // full category has its own test because its presets differ from each other.
    const std::pair<const char*, std::set<juce::String>> cases[] = {
        {"base",
         plainKeys({"glob_corr_up", "glob_corr_down", "glob_lr_mono", "ms_blend", "smooth", "fir_size",
                    "outlier_threshold_db", "max_corr_db", "max_stereo_corr", "stereo_mode"})},
        {"limiter", limiterKeys},
        {"profile", plainKeys({"ht_mode", "ht_blend", "ht_profile_loc[0]", "ht_sub_profile[0]",
                               "ht_profile_loc[1]", "ht_sub_profile[1]"})},
        {"ref", bandGroupKeys({"ref"})},
        {"cr", bandGroupKeys({"cr"})},
        {"hpb", bandGroupKeys({"htb"})},
        {"lr", bandGroupKeys({"lr_p"})},
        {"lrl", bandGroupKeys({"lr_l"})},
        {"lrr", bandGroupKeys({"lr_r"})},
        {"ms", bandGroupKeys({"ms_m", "ms_s"})},
        {"msm", bandGroupKeys({"ms_m"})},
        {"mss", bandGroupKeys({"ms_s"})},
        {"conv", convolutionSlotKeys()},
        {"plock", plainKeys({"locked_param_list"})},
    };
    for (const auto& [category, expectedKeys] : cases)
        for (const auto& [name, preset] : presetsOf(category))
        {
            SCOPED_TRACE(juce::String(category) + "/" + name);
            EXPECT_EQ(keysOf(preset), expectedKeys);
        }
}

TEST(FactoryPresetCatalog, SubPresetKeysInFileFormAreTheirTypesKeyList)
{
    // What the writer walks for a sub-preset file must find every catalog key, and nothing else.
    const std::pair<const char*, const char*> cases[] = {
        {"base", "base"}, {"limiter", "limiter"}, {"profile", "htp"}, {"ref", "ref"},
        {"cr", "cor"},    {"hpb", "htb"},         {"lr", "lr_p"},     {"lrl", "lr_l"},
        {"lrr", "lr_r"},  {"ms", "ms"},           {"msm", "ms_m"},    {"mss", "ms_s"},
    };
    for (const auto& [category, typeId] : cases)
    {
        // The type ids differ from the category keys in places, such as cr to cor and profile to
        // htp.
        const auto typeKeys = PresetUtilities::getParameterKeysForType(typeId);
        const std::set<juce::String> expected(typeKeys.begin(), typeKeys.end());
        // A duplicate in the type's key list would vanish in the set, so the two sizes must agree
        // first.
        ASSERT_EQ(expected.size(), (size_t) typeKeys.size());

        for (const auto& [name, preset] : presetsOf(category))
        {
            SCOPED_TRACE(juce::String(category) + "/" + name);
            std::set<juce::String> converted;
            for (const auto& entry : preset)
                converted.insert(PresetFormatConverter::convertParameterKey(entry.first));
            EXPECT_EQ(converted, expected);
        }
    }
}

TEST(FactoryPresetCatalog, FullPresetsHoldTheirTwoKeySets)
{
    const auto full = FactoryPresetCatalog::getFullPresets();
    const auto globals = plainKeys({"hc_on", "cnv_glob_on", "lim_on", "glob_corr_up", "glob_corr_down",
                                    "glob_lr_mono", "ms_blend", "smooth", "fir_size", "outlier_threshold_db",
                                    "max_corr_db", "max_stereo_corr", "stereo_mode", "ht_mode", "ht_blend"});
    const auto bands = bandGroupKeys({"ref", "htb", "ms_m", "ms_s", "lr_p", "lr_l", "lr_r", "cr"});

    const auto startup = unite({globals, bands, convolutionSlotKeys(),
                                plainKeys({"lim_drive", "lim_character", "lim_transients", "lim_ch_link",
                                           "lim_auto_env", "in_gain_db", "out_gain_db", "ht_profile_loc[0]",
                                           "ht_sub_profile[0]", "ht_profile_loc[1]", "ht_sub_profile[1]"})});
    const auto olderLimiter = unite({globals, bands,
                                     plainKeys({"lim_att", "lim_rel", "lim_thresh", "lim_knee", "lim_ceiling",
                                                "lim_makeup", "lim_lookahead", "lim_link", "lim_channel"})});

    // 274 = 15 globals + 8 × 24 band keys + 56 convolution keys + 11 limiter, gain and profile
    // keys, and 216 = 15 + 192 + 9 older limiter keys. These sizes show that no set in either
    // union overlaps another.
    ASSERT_EQ(startup.size(), 274u);
    ASSERT_EQ(olderLimiter.size(), 216u);
    EXPECT_EQ(keysOf(full.at("0_STARTUP_WIDEBAND")), startup);
    EXPECT_EQ(keysOf(full.at("START_HERE")), olderLimiter);
    // START_HERE and START_SIMPLE share the older limiter key set, which has no convolution slots.
    EXPECT_EQ(keysOf(full.at("START_SIMPLE")), olderLimiter);
}

TEST(FactoryPresetCatalog, ValueTextsAreExactlyAsTabled)
{
    struct ValueCase
    {
        const char* category;
        const char* preset;
        const char* key;
        const char* expected; // nullptr: the preset must not hold the key
    };
    // Values are compared as text, so the catalog must keep each text as written. For example,
    // lim_transients is 0.290423721 in one range and 0.29042372 in another, and ms_blend is 0 and
    // 0.0 in different full presets. The nullptr rows check that keys of other categories, such as
    // hc_on in base or num_band[ref] in cr, do not leak in.
    const ValueCase cases[] = {
        {"base", "Open_68", "outlier_threshold_db", "22.359673"},
        {"base", "Step_Low_33", "max_stereo_corr", "4.937622"},
        {"base", "Stereo_Down_80", "glob_corr_down", "0.18438497"},
        {"base", "Start_58_Smooth", "smooth", "1"},
        {"base", "General_Purpose", "ms_blend", "0"},
        {"base", "Mild_CR_Mono", "stereo_mode", "LR-C"},
        {"base", "Laid_Back", "hc_on", nullptr},
        {"limiter", "7-10dBCorr/3_Dab", "lim_drive", "7.64"},
        {"limiter", "0-3dBCorr/1_Full_Control", "lim_character", "1"},
        {"limiter", "0-3dBCorr/1_Zeros_Win29", "lim_transients", "0.290423721"},
        {"limiter", "4-7dBCorr/2_Zeros_Win29", "lim_transients", "0.29042372"},
        {"limiter", "9-15dBCorr/4_Zeros_Win29", "lim_drive", "9.5427475"},
        {"limiter", "9-15dBCorr/4_Smooth_Auto", "lim_drive", "12.343929"},
        {"limiter", "9-15dBCorr/4_Smooth_Auto", "lim_auto_env", "ON"},
        {"limiter", "4-7dBCorr/2_FastA_FastR", "lim_drive", "5.272998"},
        {"limiter", "0-3dBCorr/1_R-Lift", "lim_ch_link", "0.001000061"},
        {"limiter", "4-7dBCorr/2_Zeros_SizeIn", "lim_drive", "5.2750072"},
        {"limiter", "9-15dBCorr/4_Extreme_Chute", "lim_drive", "7.047865"},
        {"limiter", "7-10dBCorr/3_BlueCruiser", "lim_character", "0.0070004277"},
        {"profile", "Mild", "ht_profile_loc[1]", "Factory/Default/h_factory_08"},
        {"profile", "Strong", "ht_sub_profile[0]", "erb"},
        {"profile", "Medium", "ht_blend", "0.509831"},
        {"ref", "Punch", "band_param[ref][0][2]", "0.19922626"},
        {"ref", "Punch", "cv_band_freq[ref][3]", "20000"},
        {"ref", "Bass_Boost", "cv_band_freq[ref][1]", "480.64377"},
        {"ref", "Highs_W_Weight", "band_param[ref][3][1]", "0.15338746"},
        {"cr", "High_Contol", "band_param[cr][1][0]", "0.017156681"},
        {"cr", "High_Contol", "band_param[cr][1][1]", "0"},
        {"cr", "Bass_Boost", "cv_band_freq[cr][0]", "916.76447"},
        {"cr", "Bass_Boost", "band_param[cr][1][0]", "0.4225265"},
        {"cr", "Bass_Boost", "cv_band_freq[cr][4]", "20000"},
        {"cr", "For_High_CR", "cv_band_freq[cr][1]", "18000"},
        {"cr", "Step_Ramp_Up", "band_param[cr][3][2]", "0.11168384"},
        {"cr", "Maximum_CR", "band_param[cr][5][1]", "0.3"},
        {"cr", "Bass_Boost", "num_band[ref]", nullptr},
        {"hpb", "Wild_Blend", "band_param[htb][3][1]", "0"},
        {"hpb", "Wild_Blend", "cv_band_freq[htb][2]", "10365.046"},
        {"hpb", "50_Percent", "band_param[htb][1][1]", "0.009000001"},
        {"lr", "Wide_Bump", "cv_band_freq[lr_p][1]", "13640.801"},
        {"lr", "High_Above_800", "band_param[lr_p][2][1]", "0.3105188"},
        {"lr", "Mids_Max", "num_band[lr_p]", "3"},
        {"lr", "Mids_Max", "num_band[ms_m]", nullptr},
        {"lrl", "Smooth_4_Step", "band_param[lr_l][2][0]", "0.99893504"},
        {"lrr", "Smooth_4_Step", "band_param[lr_r][3][0]", "0.7964803"},
        {"lrr", "50_Percent", "cv_band_freq[lr_r][2]", "5223.2"},
        {"ms", "Focused_Mid", "band_param[ms_s][1][1]", "1"},
        {"ms", "MS_Bass", "cv_band_freq[ms_s][0]", "698.019"},
        {"ms", "Wide_Sides", "band_param[ms_m][1][0]", "0.19621657"},
        {"msm", "Mid_Max", "band_param[ms_m][0][0]", "0.9826627"},
        {"msm", "Mids_Max", "band_param[ms_m][2][0]", "0.37190711"},
        {"mss", "Sides_Dip", "num_band[ms_s]", "4"},
        {"mss", "Sides_Dip", "cv_band_freq[ms_s][3]", "20000"},
        {"mss", "Sides_Dip", "num_band[ms_m]", nullptr},
        {"mss", "Shuffle", "band_param[ms_s][2][2]", "0.35994723"},
        {"conv", "convo_sub", "cnv_mix[3]", "0"},
        {"conv", "convo_sub", "cnv_file_loc[2]", "Factory/Default/default"},
        {"conv", "convo_sub", "cnv_tf1_p3[1]", "0"},
        {"conv", "convo_sub", "cnv_glob_on", nullptr},
        {"full", "0_STARTUP_WIDEBAND", "cnv_file_loc[0]", "Factory/4CH/3 Rooms 32 Waits Room Quad"},
        {"full", "0_STARTUP_WIDEBAND", "cnv_file_loc[3]", "Factory/Default/default"},
        {"full", "0_STARTUP_WIDEBAND", "cnv_mix[0]", "0.21089062"},
        {"full", "0_STARTUP_WIDEBAND", "cnv_tf0_p1[0]", "1"},
        {"full", "0_STARTUP_WIDEBAND", "ms_blend", "0"},
        {"full", "START_HERE", "ms_blend", "0.0"},
        {"full", "START_SIMPLE", "ms_blend", "0.0"},
        {"full", "0_STARTUP_WIDEBAND", "ht_profile_loc[0]", "Factory/Beta/h_user_00_t2"},
        {"full", "0_STARTUP_WIDEBAND", "ht_sub_profile[0]", "part1"},
        {"full", "0_STARTUP_WIDEBAND", "ht_profile_loc[1]", "Factory/Default/h_factory_09"},
        {"full", "0_STARTUP_WIDEBAND", "ht_sub_profile[1]", "full"},
        {"full", "0_STARTUP_WIDEBAND", "band_param[ref][1][1]", "0.71091276"},
        {"full", "0_STARTUP_WIDEBAND", "band_param[ref][1][2]", "0"},
        {"full", "0_STARTUP_WIDEBAND", "lim_drive", "5.3282924"},
        {"full", "0_STARTUP_WIDEBAND", "stereo_mode", "LR-C"},
        {"full", "0_STARTUP_WIDEBAND", "lim_att", nullptr},
        {"full", "START_HERE", "band_param[ms_s][1][0]", "0.0946462974"},
        {"full", "START_HERE", "lim_lookahead", "0.00100000005"},
        {"full", "START_HERE", "num_band[lr_l]", "4"},
        {"full", "START_HERE", "band_param[htb][5][2]", "0.300000012"},
        {"full", "START_SIMPLE", "band_param[cr][0][1]", "0.582355738"},
        {"full", "START_SIMPLE", "cv_band_freq[ref][1]", "8494.0752"},
        {"full", "START_SIMPLE", "glob_corr_up", "0.409687191"},
        {"full", "START_SIMPLE", "lim_drive", nullptr},
        {"plock", "Test/Test Mix Lock 01", "locked_param_list", "wet_dry_mix,er_lr_mix,er_lr_send"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.category) + "/" + c.preset + " " + c.key);
        const auto presets = presetsOf(c.category);
        const auto preset = presets.find(c.preset);
        // This ASSERT ends the whole test if the preset is missing, since dereferencing end()
        // would be undefined.
        ASSERT_NE(preset, presets.end());
        const auto value = preset->second.find(c.key);
        if (c.expected == nullptr)
            EXPECT_EQ(value, preset->second.end());
        else
        {
            ASSERT_NE(value, preset->second.end());
            EXPECT_EQ(value->second, c.expected);
        }
    }
}

TEST(FactoryPresetCatalog, SharedNamesAreSeparateTablesPerCategory)
{
    // Identical content under two names is data, not a copy slip.
    const auto ref = FactoryPresetCatalog::getRefPresets();
    EXPECT_EQ(ref.at("Cut_Lows"), ref.at("80_Net_Lows"));

    const auto lrl = FactoryPresetCatalog::getLrlPresets();
    const auto lrr = FactoryPresetCatalog::getLrrPresets();
    // The same preset name in lrl and lrr maps to tables keyed by each category's own band group.
    EXPECT_EQ(lrl.at("Smooth_4_Step").at("num_band[lr_l]"), "4");
    EXPECT_EQ(lrr.at("Smooth_4_Step").at("cv_band_freq[lr_r][0]"), "185.37665");

    const auto base = FactoryPresetCatalog::getBasePresets();
    const auto cr = FactoryPresetCatalog::getCrPresets();
    // Maximum_CR exists in both base and cr, but only the cr table holds band keys, so lookups
    // must name the category.
    EXPECT_EQ(base.at("Maximum_CR").count("num_band[cr]"), 0u);
    EXPECT_EQ(cr.at("Maximum_CR").at("num_band[cr]"), "4");
}

TEST(FactoryPresetCatalog, GettersReturnIndependentCopiesOfUnchangingTables)
{
    for (const auto& c : categoryCases)
    {
        SCOPED_TRACE(c.key);
        auto first = c.getter();
        const auto second = c.getter();
        EXPECT_EQ(first, second);

        // Changing a value and dropping the last preset in one copy must not show in the next
        // getter call. Every category has at least one preset, so begin() and std::prev(end()) are
        // valid here.
        first.begin()->second.begin()->second = "changed";
        first.erase(std::prev(first.end()));
        EXPECT_EQ(c.getter(), second);
    }
}

// Each test leaves the process-wide store empty, as the other tests expect to find it.
class FactoryPresetCatalogStore : public ::testing::Test
{
protected:
    // initPresetState empties the store; running it both before and after keeps each test
    // independent of the order tests run in.
    void SetUp() override { AppState::getInstance().initPresetState(); }
    void TearDown() override { AppState::getInstance().initPresetState(); }

    static juce::ValueTree presets() { return AppState::getInstance().getPresetsTree(); }

    // Sums the preset nodes of all category nodes, holding the state lock while walking the tree.
    static int presetNodeCount()
    {
        const juce::ScopedLock lock(AppState::getInstance().getLock());
        int count = 0;
        for (const auto& category : presets())
            count += category.getNumChildren();
        return count;
    }
};

TEST_F(FactoryPresetCatalogStore, FillsCategoriesInCatalogOrderWithEveryPresetAndValue)
{
    FactoryPresetCatalog::populateAppState();

    const juce::ScopedLock lock(AppState::getInstance().getLock());
    const auto store = presets();
    ASSERT_EQ(store.getNumChildren(), 15);

    int total = 0;
    for (int index = 0; index < 15; ++index)
    {
        const auto& expected = categoryCases[index];
        const auto categoryNode = store.getChild(index);
        SCOPED_TRACE(expected.key);
        EXPECT_EQ(categoryNode.getType(), AppStateIds::category);
        ASSERT_EQ(categoryNode.getProperty(AppStateIds::name).toString(), expected.key);
        // The category name lives in the node's name property, not in a category property.
        EXPECT_FALSE(categoryNode.hasProperty(AppStateIds::category));

        const auto tables = expected.getter();
        // Preset nodes follow the table's iteration order, one node per table entry.
        ASSERT_EQ(categoryNode.getNumChildren(), (int) tables.size());
        int position = 0;
        for (const auto& [name, parameters] : tables)
        {
            const auto node = categoryNode.getChild(position++);
            EXPECT_EQ(node.getType(), AppStateIds::presetNode);
            ASSERT_EQ(node.getProperty(AppStateIds::name).toString(), name);

            // The parameters are stored as a dynamic object per preset, with one property per key
            // holding the value text as given in the table.
            auto* stored = node.getProperty(AppStateIds::parameters).getDynamicObject();
            ASSERT_NE(stored, nullptr);
            // A matching property count plus a match for each table key means no extra keys were
            // stored.
            ASSERT_EQ(stored->getProperties().size(), (int) parameters.size()) << name;
            for (const auto& [key, value] : parameters)
                EXPECT_EQ(stored->getProperty(juce::Identifier(key)).toString(), value) << name << " " << key;
        }
        total += categoryNode.getNumChildren();
    }
    EXPECT_EQ(total, 207);

    // The index lookups of the store queries assume this same order.
    juce::StringArray storeOrder;
    for (const auto& categoryNode : store)
        storeOrder.add(categoryNode.getProperty(AppStateIds::name).toString());
    // The store queries index categories by catalogCategories, so the store must match that list
    // name for name.
    EXPECT_EQ(storeOrder, PresetUtilities::catalogCategories);
}

TEST_F(FactoryPresetCatalogStore, StoreAnswersTheLookupsOtherPartsMake)
{
    FactoryPresetCatalog::populateAppState();
    auto& state = AppState::getInstance();

    // 50_Percent is in nine categories (ref, cr, hpb, lr, lrl, lrr, ms, msm, mss), and 9-15dBCorr
    // prefixes the 30 names of one limiter range.
    EXPECT_EQ(state.searchPresetNames("50_Percent").size(), 9);
    EXPECT_EQ(state.searchPresetNames("9-15dBCorr").size(), 30);
    // The stored texts come back unchanged: 0.0 and 0 are not turned into one form.
    EXPECT_EQ(state.getPresetParameter("full", "START_HERE", "ms_blend"), "0.0");
    EXPECT_EQ(state.getPresetParameter("full", "0_STARTUP_WIDEBAND", "ms_blend"), "0");
    EXPECT_EQ(state.getPresetParameter("cr", "High_Contol", "band_param[cr][1][1]"), "0");

    const std::pair<const char*, const char*> driveFloors[] = {{"0-3dBCorr/1_Zeros_SizeIn", "2.29111"},
                                                               {"4-7dBCorr/2_Zeros_SizeIn", "5.2750072"},
                                                               {"7-10dBCorr/3_Zeros_SizeIn", "7.3241653"},
                                                               {"9-15dBCorr/4_Zeros_SizeIn", "8.231933"}};
    for (const auto& [name, drive] : driveFloors)
    {
        // findPresetNameInCategory returns the exact name given, and each range's Zeros_SizeIn
        // holds its own lim_drive.
        EXPECT_EQ(state.findPresetNameInCategory("limiter", name, {}), name);
        EXPECT_EQ(state.getPresetParameter("limiter", name, "lim_drive"), drive);
    }
}

TEST_F(FactoryPresetCatalogStore, LogsStartAndEndAroundTheFill)
{
    testsupport::LogCapture log;
    FactoryPresetCatalog::populateAppState();

    const auto lines = log.lines();
    // Exactly two lines, so the fill logs nothing per category or per preset.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Populating AppState with preset data...");
    EXPECT_EQ(lines[1], "AppState populated with preset data successfully");
}

TEST_F(FactoryPresetCatalogStore, FilledStoreIsLeftAloneUntilEmptied)
{
    FactoryPresetCatalog::populateAppState();
    {
        testsupport::LogCapture log;
        // A second fill on a filled store logs nothing and adds nothing, so the counts stay at 15
        // categories and 207 presets.
        FactoryPresetCatalog::populateAppState();
        EXPECT_TRUE(log.lines().empty());
    }
    EXPECT_EQ(presets().getNumChildren(), 15);
    EXPECT_EQ(presetNodeCount(), 207);

    // Once the store is emptied, a fill rebuilds the same tree rather than adding to old nodes.
    AppState::getInstance().initPresetState();
    FactoryPresetCatalog::populateAppState();
    EXPECT_EQ(presets().getNumChildren(), 15);
    EXPECT_EQ(presetNodeCount(), 207);
}

TEST_F(FactoryPresetCatalogStore, AnyChildCountsAsFilled)
{
    {
        const juce::ScopedLock lock(AppState::getInstance().getLock());
        juce::ValueTree stray(AppStateIds::category);
        stray.setProperty(AppStateIds::name, "base", nullptr);
        // A single empty base category node, added under the state lock, is enough for the store
        // to count as filled.
        presets().appendChild(stray, nullptr);
    }

    testsupport::LogCapture log;
    FactoryPresetCatalog::populateAppState();

    EXPECT_TRUE(log.lines().empty());
    // The stray node stays alone: one category, no presets, and no log lines from the skipped
    // fill.
    EXPECT_EQ(presets().getNumChildren(), 1);
    EXPECT_EQ(presetNodeCount(), 0);
}
