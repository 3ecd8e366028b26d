/*
 * Tests for the AppState singleton: the layout of a freshly built state tree, the exact log lines
 * of the reference curve load and the structure summary, ui text setters, status reporting from
 * the message thread and from a worker, the preset store with its lookups, and the stored filter
 * response. Each test reaches the private tree through AppStateAccess and reads log output through
 * LogCapture. The fixture builds a fresh state before and after each test. MessagePump runs work
 * that a worker thread posted to the message thread.
 */
#include "app/AppState.h"
#include "hearing/KAVOFilterProcessor.h"
#include "support/AppStateAccess.h"
#include "support/LogCapture.h"
#include "support/MessagePump.h"

#include <functional>
#include <gtest/gtest.h>
#include <thread>
#include <tuple>

namespace
{
// Every test starts from, and leaves behind, a freshly built state.
class AppStateTest : public ::testing::Test
{
protected:
    // The state is one process-wide instance, so rebuilding it on both sides keeps the presets,
    // profiles and ui texts set by one test from reaching the next.
    void SetUp() override { appState.createInitialState(); }
    void TearDown() override { appState.createInitialState(); }

    // Gives the root's first child of the given type, or an invalid tree if the root has no such
    // child.
    juce::ValueTree child(const juce::Identifier& type)
    {
        return testsupport::AppStateAccess::tree(appState).getChildWithName(type);
    }

    // Appends a bare profile node that holds only a category, without loading any library file, so
    // that the summary's per-category counts can be driven directly.
    void addProfile(const juce::String& category)
    {
        juce::ValueTree profile(AppStateIds::profileNode);
        profile.setProperty(AppStateIds::category, category, nullptr);
        child(AppStateIds::hearingProfiles).appendChild(profile, nullptr);
    }

    // Every fixture refers to the same singleton, so any change made here stays in place until the
    // next createInitialState.
    AppState& appState = AppState::getInstance();
};

// Counts property changes of the "ui_state" child.
struct ChangeCounter : juce::ValueTree::Listener
{
    // Records the name of each changed property; the listener is attached only to the ui_state
    // node, so changes elsewhere in the tree are not counted.
    void valueTreePropertyChanged(juce::ValueTree&, const juce::Identifier& id) override
    {
        changes.add(id.toString());
    }
    juce::StringArray changes;
};
} // namespace

TEST_F(AppStateTest, FreshStateHasTheDocumentedLayout)
{
    const auto& root = testsupport::AppStateAccess::tree(appState);
    EXPECT_EQ(root.getType().toString(), "KAVO_STUDIO_STATE");
    // The root holds exactly three children in a fixed order: presets, then hearing profiles, then
    // ui_state.
    ASSERT_EQ(root.getNumChildren(), 3);
    EXPECT_EQ(root.getChild(0).getType().toString(), "PRESETS");
    EXPECT_EQ(root.getChild(1).getType().toString(), "HEARING_PROFILES");
    EXPECT_EQ(root.getChild(2).getType().toString(), "ui_state");

    const auto ui = root.getChild(2);
    // The properties are checked by index, so this order must match the order in which
    // createInitialState sets them.
    const char* expectedOrder[] = {"profile_mode",
                                   "status_text",
                                   "ai_output_text",
                                   "instructions_text",
                                   "ai_render_output",
                                   "preset_ai_chat_output",
                                   "preset_generation_status",
                                   "status_callback",
                                   "selected_preset_text",
                                   "isLoggedIn"};
    ASSERT_EQ(ui.getNumProperties(), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(ui.getPropertyName(i).toString(), expectedOrder[i]);
    // The mode must be stored as an int, not as a string or a double.
    EXPECT_TRUE(ui.getProperty(AppStateIds::profileMode).isInt());
    EXPECT_EQ((int) ui.getProperty(AppStateIds::profileMode), 0);
    EXPECT_FALSE(appState.isLoggedIn());
    EXPECT_EQ(appState.getStatusText(), "");

    const auto curve = appState.getReferenceCurve();
    ASSERT_TRUE(curve.isArray());
    ASSERT_EQ(curve.size(), 37);
    // Both sides go through float, so the curve is expected at float precision: 28.28667856f and
    // 49.02567021f are the first and the 37th points.
    EXPECT_DOUBLE_EQ((double) curve[0], (double) 28.28667856f);
    EXPECT_DOUBLE_EQ((double) curve[36], (double) 49.02567021f);

    // These root properties appear only once profiles have been chosen; a fresh state must not
    // carry them.
    for (const auto* id : {"newest_profile", "active_profile1", "hearing_loss_p1"})
        EXPECT_FALSE(root.hasProperty(juce::Identifier(id)));
}

TEST_F(AppStateTest, ReferenceCurveLoadLogsItsCount)
{
    testsupport::LogCapture log;
    // SetUp ran before the capture started, so the state is rebuilt here to record the load's four
    // lines, with no other lines before, between or after them.
    appState.createInitialState();
    const auto lines = log.lines();
    const std::vector<juce::String> expected{"Loading reference curve from ReferenceData...",
                                             "Reference curve loaded from ReferenceData with 37 points",
                                             "Reference curve data set",
                                             "Reference curve stored in AppState successfully"};
    EXPECT_EQ(lines, expected);
}

TEST_F(AppStateTest, SummaryOfAnEmptyState)
{
    testsupport::LogCapture log;
    appState.logStateSummary();
    // Even when empty, the summary prints every ui line with an empty value, and both hearing-loss
    // arrays report 0 points.
    const std::vector<juce::String> expected{"\n==== AppState Structure Summary ====",
                                             "Root state: KAVO_STUDIO_STATE",
                                             "Total child nodes: 3",
                                             "Reference curve: 37 points (ID: reference_curve)",
                                             "Presets: 0 categories, 0 total presets",
                                             "Hearing profiles: 0 total profiles",
                                             "  Server profiles: 0",
                                             "  User profiles: 0",
                                             "  Factory profiles: 0",
                                             "UI state: Profile mode = 0",
                                             "  Newest profile: ",
                                             "  Random profile: ",
                                             "  Factory profile: ",
                                             "  Active profile 1: ",
                                             "  Active profile 2: ",
                                             "  Hearing loss P1: 0 points (ID: hearing_loss_p1)",
                                             "  Hearing loss P2: 0 points (ID: hearing_loss_p2)",
                                             "==== End AppState Structure Summary ===="};
    EXPECT_EQ(log.lines(), expected);
}

TEST_F(AppStateTest, SummaryCountsPresetsAndProfilesByCategory)
{
    // Two presets under "base" and one under "limiter" give "2 categories, 3 total presets".
    appState.addPreset("base", "B1", {{"hc_on", "ON"}});
    appState.addPreset("base", "B2", {});
    appState.addPreset("limiter", "L1", {});
    addProfile("Server");
    addProfile("User");
    addProfile("User");
    // The active id is written straight onto the root tree to show that the summary reads it from
    // there.
    testsupport::AppStateAccess::tree(appState).setProperty(AppStateIds::activeProfile1, "User/Default/h1",
                                                            nullptr);

    {
        testsupport::LogCapture log;
        appState.logStateSummary();
        EXPECT_TRUE(log.contains("Presets: 2 categories, 3 total presets"));
        EXPECT_TRUE(log.contains("  Category: 'base' - 2 presets"));
        EXPECT_TRUE(log.contains("  Category: 'limiter' - 1 presets"));
        EXPECT_TRUE(log.contains("Hearing profiles: 3 total profiles"));
        EXPECT_TRUE(log.contains("  Server profiles: 1"));
        EXPECT_TRUE(log.contains("  User profiles: 2"));
        EXPECT_TRUE(log.contains("  Factory profiles: 0"));
        // The "Other profiles" line is printed only when a profile's category is not Server, User
        // or Factory, as shown once "Beta" is added below.
        EXPECT_FALSE(log.containsSubstring("Other profiles"));
        EXPECT_TRUE(log.contains("  Active profile 1: User/Default/h1"));
    }

    addProfile("Beta");
    testsupport::LogCapture log;
    appState.logStateSummary();
    EXPECT_TRUE(log.contains("  Other profiles: 1"));
}

TEST_F(AppStateTest, UiTextsStoreAndNotifyOnlyOnChange)
{
    ChangeCounter counter;
    auto ui = child(AppStateIds::uiState);
    ui.addListener(&counter);

    // Setting a value equal to the stored one sends no notification, so these five calls produce
    // only three changes.
    appState.setStatusText("Ready");
    appState.setStatusText("Ready");
    appState.setLoggedIn(true);
    appState.setLoggedIn(true);
    appState.setAIOutputText("answer");

    ui.removeListener(&counter);
    EXPECT_EQ(counter.changes, juce::StringArray({"status_text", "isLoggedIn", "ai_output_text"}));

    using Setter = std::function<void(const juce::String&)>;
    using Getter = std::function<juce::String()>;
    auto& s = appState;
    // Each setter is paired with its getter and with the property name it stores under, so each
    // value is checked both through the getter and in the raw ui_state node.
    const std::vector<std::tuple<Setter, Getter, const char*>> accessors{
        {[&](auto& v) { s.setSelectedPresetText(v); }, [&] { return s.getSelectedPresetText(); },
         "selected_preset_text"},
        {[&](auto& v) { s.setStatusCallback(v); }, [&] { return s.getStatusCallback(); }, "status_callback"},
        {[&](auto& v) { s.setPresetGenerationStatus(v); }, [&] { return s.getPresetGenerationStatus(); },
         "preset_generation_status"},
        {[&](auto& v) { s.setPresetAIChatOutput(v); }, [&] { return s.getPresetAIChatOutput(); },
         "preset_ai_chat_output"},
        {[&](auto& v) { s.setAIRenderOutput(v); }, [&] { return s.getAIRenderOutput(); }, "ai_render_output"},
        {[&](auto& v) { s.setInstructionsText(v); }, [&] { return s.getInstructionsText(); },
         "instructions_text"},
        {[&](auto& v) { s.setAIOutputText(v); }, [&] { return s.getAIOutputText(); }, "ai_output_text"},
        {[&](auto& v) { s.setStatusText(v); }, [&] { return s.getStatusText(); }, "status_text"},
    };
    for (const auto& [set, get, property] : accessors)
    {
        const juce::String value = juce::String("value of ") + property;
        set(value);
        EXPECT_EQ(get(), value);
        EXPECT_EQ(child(AppStateIds::uiState).getProperty(juce::Identifier(property)).toString(), value);
    }
    // None of the setters in the table touch the login flag, so it stays true from the earlier
    // call.
    EXPECT_TRUE(appState.isLoggedIn());
}

TEST_F(AppStateTest, ReportStatusOnTheMessageThreadStoresAtOnce)
{
    testsupport::LogCapture log;
    // With an empty prefix the status is stored as given; with a prefix it becomes "prefix:
    // status". Called on the test's own thread, it is stored before the call returns.
    appState.reportStatus("Analyzing hearing profile...", {});
    EXPECT_EQ(appState.getStatusCallback(), "Analyzing hearing profile...");
    appState.reportStatus("Starting", "Generating preset: AUTO_A");
    EXPECT_EQ(appState.getStatusCallback(), "Generating preset: AUTO_A: Starting");
    EXPECT_EQ(log.lines(), (std::vector<juce::String>{"Analyzing hearing profile...",
                                                      "Generating preset: AUTO_A: Starting"}));
}

TEST_F(AppStateTest, ReportStatusFromAWorkerLandsOnTheMessageThread)
{
    testsupport::LogCapture log;
    // Joining first means that anything not yet visible must be waiting in the message queue
    // rather than still running on the worker.
    std::thread worker([&] { appState.reportStatus("Done", "Batch"); });
    worker.join();

    // Logged at once on the worker, stored only when the message thread runs the posted step.
    EXPECT_TRUE(log.contains("Batch: Done"));
    EXPECT_EQ(appState.getStatusCallback(), "");
    // Runs the message loop until the posted step has stored the text.
    EXPECT_TRUE(testsupport::pumpUntil([&] { return appState.getStatusCallback() == "Batch: Done"; }));
    // A count of one shows that the posted step stores the text without logging it a second time.
    EXPECT_EQ(log.count("Batch: Done"), 1);
}

TEST_F(AppStateTest, PresetStoreLayoutAndQueries)
{
    appState.addPreset("limiter", "0-3dBCorr_Soft", {{"lim_drive", "1.50"}, {"lim_on", "ON"}});
    appState.addPreset("limiter", "0-3dBCorr_Hard", {{"lim_drive", "3.00"}});
    appState.addPreset("base", "Default", {{"hc_on", "OFF"}});
    // Adding a name that already exists appends a second preset instead of replacing the first, so
    // "limiter" ends up with three presets.
    appState.addPreset("limiter", "0-3dBCorr_Soft", {{"lim_drive", "9.99"}});

    const auto presets = appState.getPresetsTree();
    ASSERT_EQ(presets.getNumChildren(), 2);
    const auto limiter = presets.getChild(0);
    EXPECT_EQ(limiter.getType().toString(), "category");
    EXPECT_EQ(limiter.getProperty(AppStateIds::name).toString(), "limiter");
    // A category node keeps its label under "name", not under "category".
    EXPECT_FALSE(limiter.hasProperty(AppStateIds::category));
    ASSERT_EQ(limiter.getNumChildren(), 3);
    EXPECT_EQ(limiter.getChild(0).getType().toString(), "PRESET");
    EXPECT_EQ(limiter.getChild(0).getPropertyName(0).toString(), "name");
    EXPECT_EQ(limiter.getChild(0).getPropertyName(1).toString(), "parameters");
    // Parameters are held in a DynamicObject that keeps insertion order: lim_drive, then lim_on.
    auto* parameters = limiter.getChild(0).getProperty(AppStateIds::parameters).getDynamicObject();
    ASSERT_NE(parameters, nullptr);
    EXPECT_EQ(parameters->getProperties().getName(0).toString(), "lim_drive");
    EXPECT_EQ(parameters->getProperties().getName(1).toString(), "lim_on");

    // An empty query returns every preset name in tree order, category by category, with
    // duplicates kept; the lowercase query matches nothing, so this search does not ignore case.
    EXPECT_EQ(appState.searchPresetNames(""),
              juce::StringArray({"0-3dBCorr_Soft", "0-3dBCorr_Hard", "0-3dBCorr_Soft", "Default"}));
    EXPECT_TRUE(appState.searchPresetNames("0-3dbcorr").isEmpty());

    struct Lookup
    {
        const char* category;
        const char* preset;
        const char* key;
        const char* expected;
    };
    // Category and preset names must match case for case, the first of two same-named presets
    // answers, and a missing or empty key gives "".
    const Lookup lookups[] = {
        {"limiter", "0-3dBCorr_Soft", "lim_drive", "1.50"}, // the first of two same-named presets answers
        {"Limiter", "0-3dBCorr_Soft", "lim_drive", ""},
        {"limiter", "0-3dbcorr_soft", "lim_drive", ""},
        {"limiter", "0-3dBCorr_Soft", "missing", ""},
        {"limiter", "0-3dBCorr_Soft", "", ""},
        {"base", "Default", "hc_on", "OFF"},
    };
    for (const auto& l : lookups)
        EXPECT_EQ(appState.getPresetParameter(l.category, l.preset, l.key), l.expected)
            << l.category << "/" << l.preset << "/" << l.key;

    struct Find
    {
        const char* category;
        const char* first;
        const char* second;
        const char* expected;
    };
    // The first term matches names regardless of case. A second term picks a match that contains
    // it, and when no match contains it the first match is returned. Empty terms give the
    // category's first preset, and an unknown category or a term that matches nothing gives "".
    const Find finds[] = {
        {"limiter", "0-3dbcorr", "", "0-3dBCorr_Soft"},
        {"limiter", "0-3dbcorr", "HARD", "0-3dBCorr_Hard"},
        {"limiter", "0-3dbcorr", "missing", "0-3dBCorr_Soft"},
        {"limiter", "", "", "0-3dBCorr_Soft"},
        {"limiter", "", "hard", "0-3dBCorr_Hard"},
        {"limiter", "nothing", "", ""},
        {"unknown", "", "", ""},
    };
    for (const auto& f : finds)
        EXPECT_EQ(appState.findPresetNameInCategory(f.category, f.first, f.second), f.expected)
            << f.category << " " << f.first << " " << f.second;
}

TEST_F(AppStateTest, InitPresetStateEmptiesTheStore)
{
    appState.addPreset("base", "B", {});
    testsupport::LogCapture log;
    // Clearing removes every category node, not just the presets inside them, and logs exactly two
    // lines.
    appState.initPresetState();
    EXPECT_TRUE(appState.searchPresetNames("").isEmpty());
    EXPECT_EQ(appState.getPresetsTree().getNumChildren(), 0);
    EXPECT_EQ(log.lines(), (std::vector<juce::String>{"Initializing preset state...",
                                                      "Preset state initialization prepared"}));

    // A category with no presets answers "" to every lookup.
    appState.getPresetsTree().appendChild(
        juce::ValueTree(AppStateIds::category).setProperty(AppStateIds::name, "empty", nullptr), nullptr);
    EXPECT_EQ(appState.findPresetNameInCategory("empty", "", ""), "");
}

TEST_F(AppStateTest, LatestFilterResponseIsAWholeCopy)
{
    // Each of the 37 points has the same constant per vector, so any vector left over from an
    // earlier response would show up by its size.
    KAVOFilterProcessor::FilterResponse first;
    for (int i = 0; i < 37; ++i)
    {
        first.frequencies.push_back((float) i);
        first.leftMagnitudes.push_back(1.0f);
        first.rightMagnitudes.push_back(2.0f);
        first.leftWeightedCorrection.push_back(3.0f);
        first.rightWeightedCorrection.push_back(4.0f);
    }

    testsupport::LogCapture log;
    appState.setFilterResponse(first);
    EXPECT_TRUE(log.contains("Stored filter response with 37 points in AppState"));
    EXPECT_EQ(appState.getFilterResponse().rightWeightedCorrection.size(), 37u);

    KAVOFilterProcessor::FilterResponse second;
    second.frequencies = {1000.0f};
    // The second response replaces the first as a whole: vectors it leaves empty come back empty,
    // not with the first response's 37 values.
    appState.setFilterResponse(second);
    const auto stored = appState.getFilterResponse();
    EXPECT_EQ(stored.frequencies.size(), 1u);
    EXPECT_TRUE(stored.leftMagnitudes.empty());
    EXPECT_TRUE(stored.rightWeightedCorrection.empty());

    // A default-built response has all five vectors empty.
    KAVOFilterProcessor::FilterResponse empty;
    EXPECT_TRUE(empty.frequencies.empty() && empty.leftMagnitudes.empty() && empty.rightMagnitudes.empty() &&
                empty.leftWeightedCorrection.empty() && empty.rightWeightedCorrection.empty());
}
