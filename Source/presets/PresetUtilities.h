#pragma once

#include "hearing/FilterResponse.h"
#include "presets/PresetParameters.h"

#include <juce_core/juce_core.h>

#include <functional>

// Static preset functions: the parameter-key schema (key lists and defaults of every preset type),
// queries over the preset store in AppState, and writing presets as files.
//
// Keys come in two forms. In memory (factory catalog, AppState, composed presets) indexed keys use
// brackets: "num_band[cr]", "cv_band_freq[cr][0]", "band_param[cr][0][0]", "cnv_on[0]". Every key list
// here and every preset file use parentheses: "num_band(cr)", "cv_band_freq(cr.B0)",
// "band_param(cr.B0.P0)", "cnv_on(0)", "cnv_fx_tf0_p(0,invert,0)". PresetFormatConverter converts.
//
// The constant tables are inline so that they are built before any static object of a file that
// includes this header; after that they never change and are read without locks from any thread.
class PresetUtilities
{
public:
    PresetUtilities() = delete;

    //==============================================================================================
    // Key schema

    inline static const juce::StringArray baseParameterKeys{
        "glob_corr_up", "glob_corr_down",       "glob_lr_mono", "ms_blend",        "smooth",
        "fir_size",     "outlier_threshold_db", "max_corr_db",  "max_stereo_corr", "stereo_mode"};

    inline static const juce::StringArray limiterParameterKeys{"lim_drive", "lim_character", "lim_transients",
                                                               "lim_ch_link", "lim_auto_env"};

    inline static const juce::StringArray profileParameterKeys{"ht_mode",           "ht_blend",
                                                               "ht_profile_loc(0)", "ht_sub_profile(0)",
                                                               "ht_profile_loc(1)", "ht_sub_profile(1)"};

    // The order of the effects in every convolution key list.
    inline static const juce::StringArray convolutionEffectNames{"invert", "resample", "diffuse",
                                                                 "tilt",   "gdelay",   "hrtf"};

    // The eight filter band modules, in their fixed order.
    inline static const juce::StringArray bandGroupNames{"ref",  "htb",  "ms_m", "ms_s",
                                                         "lr_p", "lr_l", "lr_r", "cr"};

    // The per-slot keys of a convolution slot, in list order (each followed by "(" + slot + ")").
    inline static const juce::StringArray convolutionSlotStems{
        "cnv_on", "cnv_mode", "cnv_mix", "cnv_tf0", "cnv_tf0_on", "cnv_tf1", "cnv_tf1_on"};

    static constexpr int numConvolutionSlots = 4;
    static constexpr int numEffectParameters = 8;
    static constexpr int numCrossovers = 5;
    static constexpr int numBands = 6;
    static constexpr int numBandParameters = 3;

    inline static const PresetParameters baseDefaults{{"glob_corr_up", "0.200000"},
                                                      {"glob_corr_down", "0.200000"},
                                                      {"glob_lr_mono", "0.000000"},
                                                      {"ms_blend", "0.000000"},
                                                      {"smooth", "0.000000"},
                                                      {"fir_size", "4096"},
                                                      {"outlier_threshold_db", "50.000000"},
                                                      {"max_corr_db", "100.000000"},
                                                      {"max_stereo_corr", "100.000000"},
                                                      {"stereo_mode", "MS"}};

    inline static const PresetParameters limiterDefaults{{"lim_drive", "3.000000"},
                                                         {"lim_character", "0.000000"},
                                                         {"lim_transients", "0.000000"},
                                                         {"lim_ch_link", "0.000000"},
                                                         {"lim_auto_env", "OFF"}};

    inline static const PresetParameters profileDefaults{{"ht_mode", "D"},
                                                         {"ht_blend", "0.000000"},
                                                         {"ht_profile_loc(0)", "Factory/Default/h_default"},
                                                         {"ht_sub_profile(0)", "full"},
                                                         {"ht_profile_loc(1)", "Factory/Default/h_default"},
                                                         {"ht_sub_profile(1)", "full"}};

    // Band group of a preset type id: "cor" gives "cr"; "htb", "lr_p", "lr_l", "lr_r", "ms_m", "ms_s"
    // and "ref" give themselves; anything else gives "".
    static juce::String getBandGroupForType(const juce::String& typeId);

    // The 24 keys of one band group: num_band, five crossovers, 18 band parameters (band outer).
    static juce::StringArray getBandGroupParameterKeys(const juce::String& bandGroup);
    static PresetParameters getBandGroupDefaults(const juce::String& bandGroup);

    // The 48 keys of type "ms", grouped by kind: both band counts, both crossover sets, both
    // band-parameter sets (ms_m before ms_s each time).
    static juce::StringArray getMidSideParameterKeys();

    // The 416 convolution keys: per-slot keys, effect parameters of transform 0, of transform 1, files.
    static juce::StringArray getConvolutionParameterKeys();

    // The ordered key list of a sub-preset type; empty for "full" and unknown ids.
    static juce::StringArray getParameterKeysForType(const juce::String& typeId);

    // The defaults of a sub-preset type; empty for "convo", "conv", "full" and unknown ids.
    static PresetParameters getDefaultParametersForType(const juce::String& typeId);

    // The 634 keys of a full preset, in file order.
    static juce::StringArray getFullPresetParameterKeys();

    //==============================================================================================
    // Stored preset queries (the "PRESETS" tree of AppState). Each walk holds AppState's lock.

    // The catalog categories in store order; a category's index is its position in the store.
    inline static const juce::StringArray catalogCategories{"base", "limiter", "profile", "ref",  "cr",
                                                            "hpb",  "lr",      "lrl",     "lrr",  "ms",
                                                            "msm",  "mss",     "conv",    "full", "plock"};

    // What every generated preset is built from: the full preset it starts with, the hearing
    // sub-profiles one is drawn from, and the limiter of a correction category.
    static constexpr const char* startupPresetName = "0_STARTUP_WIDEBAND";
    inline static const juce::StringArray hearingSubProfiles{"part1", "full", "bark", "erb"};
    // "<category>_Zeros_SizeIn", stored below its range folder (for example "0-3dBCorr/1_Zeros_SizeIn").
    static juce::String getZerosLimiterName(int limiterCategory);

    // Names of the presets of the first category node named `category`, in stored order.
    static juce::StringArray getPresetNamesInCategory(const juce::String& category);

    // Names of the presets of the category node at `index`; empty outside the store's range.
    static juce::StringArray getPresetsByCategoryIndex(int index);

    // Names of the presets of the category node at the catalog index of `category`.
    static juce::StringArray getAvailableSubpresetsByCategory(const juce::String& category);

    // Every parameter of one stored preset (bracket-form keys); empty when it is not stored.
    static PresetParameters getPresetParameters(const juce::String& category, const juce::String& presetName);

    //==============================================================================================
    // Saving preset files

    // The AUTO preset folder, <shared>/preset/Kavo/full/User/AUTO, created with its parents when
    // missing (a level another thread creates at the same moment counts as created). A folder that
    // cannot be made shows when a preset is written into it.
    static juce::File getAutoPresetFolder();

    // The file presetName + ".yaml" in the AUTO preset folder of the shared data folder.
    static juce::File getAutoPresetFile(const juce::String& presetName);

    // Writes the preset on a writer thread and waits for it. An empty outputFile means the AUTO file of
    // presetName. Returns the written file's full path, or "" when nothing was written; a failed save
    // leaves an existing file as it was.
    static juce::String savePresetFile(const PresetParameters& parameters, const juce::String& presetName,
                                       const juce::File& outputFile, const juce::String& notes,
                                       const juce::String& tags, const juce::String& typeId);

    // One save: copies of the inputs, and where to report back to the waiting caller.
    struct SaveTask
    {
        juce::WaitableEvent* completion = nullptr; // signalled exactly once when the writer is done
        juce::String* result = nullptr;            // receives the full path on success
        PresetParameters parameters;
        juce::String presetName;
        juce::String outputPath;
        juce::String notes;
        juce::String tags;
        juce::String typeId;
        bool isFullPreset = false;
    };

    // The body of a save; runs on the writer thread.
    static void writePresetFile(const SaveTask& task);

    // Fills an empty map with the default convolution parameters, read from their file text.
    static void loadConvolutionDefaults(PresetParameters& defaults);

    // "'" + key + "'" when the key holds a comma, else the key.
    static juce::String quoteKeyIfNeeded(const juce::String& key);

    //==============================================================================================
    // Preset composition, random selection and the Pure Theory preset
    // (PresetUtilities_Composition.cpp, PresetUtilities_Random.cpp, PresetUtilities_PureTheory.cpp)

    // One line of progress text; may be empty.
    using ProgressCallback = std::function<void(const juce::String&)>;

    // Lays the stored preset `presetName` over `output` (its values replace existing ones). The name is
    // looked up in `category` first, then in every category in store order; a name found nowhere is
    // logged and leaves `output` unchanged. An empty name does nothing.
    static void applyPresetFromAppState(PresetParameters& output, const juce::String& category,
                                        const juce::String& presetName);

    // Composes a full preset into `output` (cleared first): the full preset, then one sub-preset per
    // category in the order of the parameters (an empty name skips it), the "color" and "plock" presets
    // named by the extras, the drive (two decimals; a negative or NaN drive keeps the applied one),
    // operating mode and filter size when given, the profile locations, and last the extras themselves.
    // With a profile 1 path it then computes the preset's response (to the process-wide callback) and
    // logs a summary of it. Compositions that compute a response run one at a time.
    static void constructPreset(
        PresetParameters& output, const juce::String& fullPresetName, const juce::String& basePreset,
        const juce::String& limiterPreset, const juce::String& profilePreset, const juce::String& refPreset,
        const juce::String& crPreset, const juce::String& hpbPreset, const juce::String& lrPreset,
        const juce::String& lrlPreset, const juce::String& lrrPreset, const juce::String& msPreset,
        const juce::String& msmPreset, const juce::String& mssPreset, const juce::String& convPreset,
        float driveValue, const juce::String& operatingMode, const juce::String& filterSize,
        const juce::String& profile1Path, const juce::String& profile2Path, const juce::String& subProfile1,
        const juce::String& subProfile2, const PresetParameters& extraParameters);

    // Logs the summary of a computed response: size, ranges, first and last points, anomalies.
    static void logFilterResponseSummary(const FilterResponse& response);

    // Draws one limiter sub-preset from the range folder of the profile's correction category (from all
    // limiter presets without a category) and one sub-preset of each other drawable category, from the
    // calling thread's generator (platform::threadRandom, so a test can seed it). Returns the lines
    // "category:name" in category order, "drive:<two decimals>" when the profile's drive is above 0,
    // then "hc_on:ON" and "lim_on:ON". An empty profile path means the active profile 1.
    static juce::StringArray generateRandomPreset(const juce::String& profilePath,
                                                  ProgressCallback progressCallback,
                                                  const juce::String& presetName);

    // Progress of one random generation: the status line "Generating preset: " + name + ": " + message,
    // then the callback, on the message thread (posted there from any other thread).
    static void reportGenerationProgress(const ProgressCallback& progressCallback,
                                         const juce::String& presetName, const juce::String& message);

    // Calls the callback (when set) on the calling thread, then logs the message.
    static void logProgress(const ProgressCallback& progressCallback, const juce::String& message);

    // "AUTO_A" on the first call, then "AUTO_B", alternating; safe from any thread.
    static juce::String getNextAutoPresetName();

    // The Pure Theory correction category of a critical-range loss x: x <= 3 gives 1, x <= 7 gives 2,
    // x <= 10 gives 3, anything else (NaN too) 4; with its limiter range folder and drive range (dB).
    struct PureTheoryCategory
    {
        int category = 1;
        juce::String rangeFolder;
        float driveLow = 0.0f;
        float driveHigh = 0.0f;
    };
    static PureTheoryCategory getPureTheoryCategory(float criticalRangeLoss);

    // The limiter drive of the Pure Theory preset. A stored profile drive above 0 is taken as it is;
    // otherwise the larger of a quarter into the drive range and the drive of the factory limiter file
    // (the range's low end when the file or its drive line is missing).
    struct PureTheoryDrive
    {
        float baseDrive = 0.0f;
        float adjustment = 0.0f;
        float finalDrive = 0.0f;
    };
    static PureTheoryDrive calculatePureTheoryDrive(const PureTheoryCategory& category, float storedDrive,
                                                    const juce::File& factoryLimiterFile);

    // <shared>/preset/Kavo/sub/limiter/Factory/<name>.yaml for a name with a folder part ("\" read as
    // "/"), else <shared>/preset/Kavo/sub/limiter/Factory/<rangeFolder>/<name>.yaml.
    static juce::File getFactoryLimiterFile(const juce::File& sharedFolder,
                                            const juce::String& limiterPresetName,
                                            const juce::String& rangeFolder);

    // Composes the rule-based preset for the newest user or server hearing profile on
    // "0_STARTUP_WIDEBAND" and saves it as "Pure_Theory.yaml" in the AUTO folder. Returns the written
    // file's full path, or "" on any failure (reported through the callback and the log).
    static juce::String createPureTheoryPreset(ProgressCallback progressCallback);
};
