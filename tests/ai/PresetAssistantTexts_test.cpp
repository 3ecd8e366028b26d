/*
 * Tests the texts the preset assistant builds around an AI request. These are the selection
 * prompt, with its hearing-data block, category listings and answer format; the result, profile
 * and note texts; the check of selections against a catalogue; the second-pass request; and the
 * completion block. The helpers build a catalogue with one filled category and cut out one
 * category's listing lines from a prompt, so the tests count listed names without matching the
 * whole prompt. Most other expectations compare whole strings, so any wording change in
 * PresetAssistant must be made here too.
 */
#include "ai/PresetAssistant.h"

#include <gtest/gtest.h>

namespace
{
// Gives stem1 to stemN in order; for example ("R", 3) gives R1, R2, R3, and a count of 0 gives an
// empty array.
juce::StringArray numbered(const juce::String& stem, int count)
{
    juce::StringArray names;
    for (int i = 1; i <= count; ++i)
        names.add(stem + juce::String(i));
    return names;
}

// The listing lines ("- ...") under one category heading of a prompt.
juce::StringArray listingOf(const juce::String& prompt, const juce::String& category)
{
    // The trailing " (" keeps a category from matching a longer one that starts the same way, such
    // as lr and lrl.
    const auto start = prompt.indexOf("\nCategory: " + category + " (");
    const auto body = prompt.substring(prompt.indexOf(start, "\n") + 1);
    juce::StringArray lines, listed;
    // Cuts the text at the next category heading or at the closing instructions, so only this
    // category's lines remain. The heading line never starts with "- " and is dropped by the
    // filter below.
    lines.addLines(body.substring(1)
                       .upToFirstOccurrenceOf("\nCategory: ", false, false)
                       .upToFirstOccurrenceOf("\nBased on", false, false));
    for (const auto& line : lines)
        if (line.startsWith("- "))
            listed.add(line);
    return listed;
}

// Every known category is present but empty except the given one, so the prompt lists names only
// under that heading.
PresetAssistant::Catalogue catalogueWith(const juce::String& category, const juce::StringArray& names)
{
    PresetAssistant::Catalogue catalogue;
    for (const auto& name : PresetAssistant::getCategories())
        catalogue[name] = {};
    catalogue[category] = names;
    return catalogue;
}

// Builds the prompt for the fixed description "warm and clear" with the assistant's own category
// list.
juce::String promptFor(const PresetAssistant::Catalogue& catalogue, const juce::String& analysis = {})
{
    return PresetAssistant::buildSelectionPrompt("warm and clear", PresetAssistant::getCategories(),
                                                 catalogue, analysis);
}

TEST(PresetAssistantPrompt, TheHearingBlockDependsOnTheAnalysis)
{
    const auto catalogue = catalogueWith("ref", {"Punch"});
    // An empty analysis and both no-data messages, with or without ERROR:, give the same warning
    // block. The error text itself does not reach the prompt.
    for (const auto* noData : {"", "ERROR: No filter data available for analysis. Please try again.",
                               "No filter data available for analysis."})
    {
        const auto prompt = promptFor(catalogue, noData);
        EXPECT_TRUE(
            prompt.contains("warm and clear\n\nWARNING: No hearing profile data is available for this user. "
                            "Your selections will need to be based solely on the user's description.\n\n"
                            "IMPORTANT NOTE ABOUT BASS RESPONSE:\n"))
            << noData;
        EXPECT_FALSE(prompt.contains("ERROR: No filter data")) << noData;
    }

    // Any other analysis is copied word for word between the CRITICAL line and the demand for
    // acknowledgement, followed by a blank line.
    const auto prompt = promptFor(catalogue, "FILTER_DATA_SUMMARY:\nPreset: AI_A\n");
    EXPECT_TRUE(
        prompt.contains("CRITICAL: The following hearing profile data and filter response analysis MUST be "
                        "used to inform your preset selections:\n\nFILTER_DATA_SUMMARY:\nPreset: AI_A\n\n"
                        "YOU MUST EXPLICITLY ACKNOWLEDGE"));
    // The opening sentence ends with a space before the blank line that leads into the
    // description.
    EXPECT_TRUE(
        prompt.startsWith("You are an audio processing expert for KAVO Studio, a sophisticated hearing "
                          "correction application. I need you to select the most appropriate subpresets "
                          "based on a user's description and hearing profile data. The user has provided "
                          "the following description of what they want: \n\nwarm and clear\n\n"));
}

TEST(PresetAssistantPrompt, CategoryListings)
{
    // Ten names are listed whole, with no count line.
    EXPECT_EQ(listingOf(promptFor(catalogueWith("ref", numbered("R", 10))), "ref").size(), 10);

    // Eleven names show the first ten and a line counting the one left, so ten is the cap here.
    const auto eleven = listingOf(promptFor(catalogueWith("cr", numbered("C", 11))), "cr");
    ASSERT_EQ(eleven.size(), 11);
    EXPECT_EQ(eleven[9], "- C10");
    EXPECT_EQ(eleven[10], "- ... and 1 more options");

    // Thirty limiters holding two priority names: those first, in priority order, then 13 others.
    auto limiters = numbered("4_Style", 28);
    // Puts 1_Smooth at index 20 and then 1_Zeros_SizeIn at index 5, so both start in the middle of
    // the list.
    limiters.insert(20, "1_Smooth");
    limiters.insert(5, "1_Zeros_SizeIn");
    // Thirty limiters give 15 listed names plus a count of the 15 left, so limiters are capped at
    // fifteen. The two priority names come first, 1_Zeros_SizeIn before 1_Smooth, then the others
    // in catalogue order.
    const auto listed = listingOf(promptFor(catalogueWith("limiter", limiters)), "limiter");
    ASSERT_EQ(listed.size(), 16);
    EXPECT_EQ(listed[0], "- 1_Zeros_SizeIn");
    EXPECT_EQ(listed[1], "- 1_Smooth");
    EXPECT_EQ(listed[2], "- 4_Style1");
    EXPECT_EQ(listed[14], "- 4_Style13");
    EXPECT_EQ(listed[15], "- ... and 15 more options");

    // Twelve without a priority name, and names that only look like one.
    const auto twelve =
        listingOf(promptFor(catalogueWith("limiter", {"1_zeros_sizein", "0-3dBCorr/1_Smooth", "A", "B", "C",
                                                      "D", "E", "F", "G", "H", "I", "J"})),
                  "limiter");
    // Twelve names fit under the limiter cap, so all are listed. The lower-case name and the
    // folder-prefixed 1_Smooth keep their catalogue places, so priority names are matched exactly.
    ASSERT_EQ(twelve.size(), 12);
    EXPECT_EQ(twelve[0], "- 1_zeros_sizein");
    EXPECT_EQ(twelve[1], "- 0-3dBCorr/1_Smooth");

    // An empty category has its heading only; a category without description has none.
    const auto prompt = promptFor(catalogueWith("ref", {}));
    // An empty category still gets its heading and a blank line before the next heading.
    EXPECT_TRUE(
        prompt.contains("\nCategory: ref (reference curve EQ for overall frequency response)\n\nCategory: "
                        "cr (global correction EQ for frequency-specific hearing correction)\n"));
    EXPECT_EQ(PresetAssistant::getCategoryDescription("profile"), "");
}

TEST(PresetAssistantPrompt, TheAnswerFormatListsTheCategoriesInOrderAndEndsThePrompt)
{
    const auto prompt = promptFor(catalogueWith("ref", {"Punch"}));
    // The prompt ends with the format block, which names the categories in getCategories order. It
    // asks for EXPLANATION2:, the marker the answer reader treats as the end of the selections.
    EXPECT_TRUE(prompt.endsWith(
        "\nBased on the user's description, select ONE subpreset for EACH category that best matches what "
        "they're "
        "looking for. Please respond in the following format:\n\nSELECTIONS:\nbase: [selected preset "
        "name]\nref: "
        "[selected preset name]\ncr: [selected preset name]\nhpb: [selected preset name]\nlr: [selected "
        "preset "
        "name]\nlrl: [selected preset name]\nlrr: [selected preset name]\nms: [selected preset name]\nmsm: "
        "[selected "
        "preset name]\nmss: [selected preset name]\nlimiter: [selected preset name]\n\nEXPLANATION2:\n[Brief "
        "explanation of why you selected these presets]\n\nMake sure to ONLY select presets that are "
        "actually "
        "available in the lists provided. If the user's description doesn't provide enough information for a "
        "particular category, make your best guess based on the overall tone of their request."));

    // The catalogue section lists the categories in the same order.
    int previous = -1;
    // Each heading must come after the one before. A missing heading gives -1, which fails the
    // first comparison against the starting -1.
    for (const auto& category : PresetAssistant::getCategories())
    {
        const int at = prompt.indexOf("\nCategory: " + category + " (");
        EXPECT_GT(at, previous) << category;
        previous = at;
    }
}

TEST(PresetAssistantTexts, TheResultText)
{
    // Fills each field the result text reads: two applied selections, two catalogue misses, a
    // DRIVE, an explanation and the parameters the profile block is taken from.
    AIPresetResult result;
    result.presetName = "AI_B";
    result.selections = {"ref:Punch", "cr:Bass_Boost"};
    result.notInCatalog = {"limiter:1_Loud", "ms:Wider"};
    result.drive = 7.5f;
    result.explanation = "More weight in the lows.";
    result.parameters = {{"ht_profile_loc[0]", "User/Default/listener"},
                         {"ht_profile_loc[1]", "Factory/Default/h_factory_09"},
                         {"stereo_mode", "LR-S"}};

    // Applied selections come as category: name, then the misses on one line joined by commas,
    // then the DRIVE and explanation. The profile block is taken from ht_profile_loc[0],
    // ht_profile_loc[1] and stereo_mode. true as the second argument gives the saved-to line with
    // the preset's path.
    EXPECT_EQ(
        PresetAssistant::buildResultText(result, true),
        "Generated preset based on your description:\n\nAI has selected the following presets:\n\n"
        "ref: Punch\ncr: Bass_Boost\nnot in the catalog: limiter: 1_Loud, ms: Wider\ndrive: "
        "7.5\n\nExplanation: More weight in the lows.\n\n"
        "Preset Name: AI_B\n\n\n==================================\nHEARING PROFILE USED:\n"
        "Primary Profile: User/Default/listener\nSecondary Profile: Factory/Default/h_factory_09\n"
        "Stereo Mode: LR-S\n==================================\nThe preset has been saved to KAVO Studio.\n"
        "You can find it in Preset/Kavo/Full/User/AUTO/AI_B");

    // With no selections and no parameters, the text shows only the default drive of 6, and the
    // profile block shows profileInfo instead.
    AIPresetResult bare;
    bare.presetName = "AI_A";
    bare.profileInfo = "Warning: No hearing profile found in AppState";
    bare.driveNote =
        "The AI's DRIVE \"8 to 10\" is not one number from 0 to 60 dB, so the preset keeps 6 dB.";
    // false as the second argument turns the closing lines into the could-not-be-saved text with
    // the same path. The drive note is printed after the drive line, prefixed with Note:.
    EXPECT_EQ(PresetAssistant::buildResultText(bare, false),
              "Generated preset based on your description:\n\nAI has selected the following presets:\n\n"
              "drive: 6\n\nNote: The AI's DRIVE \"8 to 10\" is not one number from 0 to 60 dB, so the preset "
              "keeps 6 "
              "dB.\n\nPreset Name: AI_A\n\n\n==================================\nHEARING PROFILE USED:\n"
              "Warning: No hearing profile found in AppState\n==================================\n"
              "The preset could not be saved: nothing was written to Preset/Kavo/Full/User/AUTO/AI_A.");

    // With neither profiles nor parameters, a fixed fallback line is returned.
    EXPECT_EQ(PresetAssistant::buildProfileText({}, {}), "No profile information available");
    // A zero fraction is dropped, and 7.32417 keeps all its digits.
    EXPECT_EQ(PresetAssistant::formatDrive(6.0f), "6");
    EXPECT_EQ(PresetAssistant::formatDrive(7.32417f), "7.32417");
}

TEST(PresetAssistantTexts, SelectionsAreCheckedAgainstTheCatalog)
{
    // Limiter names carry range folders, and Twin is held under two of them, so the bare name Twin
    // matches two entries.
    PresetAssistant::Catalogue catalogue{{"base", {"Open_68", "Smooth_34"}},
                                         {"ref", {"Punch"}},
                                         {"ms", {"Wide_Sides"}},
                                         {"limiter",
                                          {"0-3dBCorr/1_Zeros_SizeIn", "0-3dBCorr/1_Smooth",
                                           "4-7dBCorr/2_Smooth", "0-3dBCorr/Twin", "4-7dBCorr/Twin"}},
                                         {"profile", {"Mild"}},
                                         {"conv", {"convo_sub"}}};

    const struct
    {
        const char* name;
        juce::StringArray selections;
        // The catalogue's own form of each taken selection; a bare limiter name gains its folder
        // when exactly one entry ends with it.
        juce::StringArray applied;
        // Names of a known category that the catalogue lacks. Only the last entry per category is
        // checked, so a replaced earlier entry appears in neither list, nor do unknown or wrongly
        // cased categories or empty names.
        juce::StringArray notInCatalog;
        const char* mode;
    } cases[] = {
        {"a name the catalog lacks is left out and named",
         {"base:Open_68", "ref:Warmth"},
         {"base:Open_68"},
         {"ref:Warmth"},
         "LR-S"},
        {"a limiter without its range folder that one entry holds",
         {"limiter:1_Zeros_SizeIn"},
         {"limiter:0-3dBCorr/1_Zeros_SizeIn"},
         {},
         "LR-S"},
        {"a limiter name two ranges hold is no choice", {"limiter:Twin"}, {}, {"limiter:Twin"}, "LR-S"},
        {"a limiter in the wrong range folder",
         {"limiter:7-10dBCorr/1_Zeros_SizeIn"},
         {},
         {"limiter:7-10dBCorr/1_Zeros_SizeIn"},
         "LR-S"},
        {"only the limiter is matched without its folder",
         {"base:0-3dBCorr/Open_68", "ref:Zeros_SizeIn"},
         {},
         {"base:0-3dBCorr/Open_68", "ref:Zeros_SizeIn"},
         "LR-S"},
        {"the later entry decides, also when the catalog lacks it; the mode follows what is applied",
         {"ms:Wide_Sides", "base:Smooth_34", "ms:Wider"},
         {"base:Smooth_34"},
         {"ms:Wider"},
         "LR-S"},
        {"names are compared exactly; a name of another category is not taken",
         {"ref:punch", "ref:Open_68"},
         {},
         {"ref:Open_68"},
         "LR-S"},
        {"other categories and empty names are no choice",
         {"Base:Open_68", "DRIVE:8", "foo:bar", "ref:"},
         {},
         {},
         "LR-S"},
        {"profile and convolution sub-presets",
         {"profile:Mild", "conv:convo_sub", "ms:Wide_Sides"},
         {"profile:Mild", "conv:convo_sub", "ms:Wide_Sides"},
         {},
         "MS"},
    };

    for (const auto& testCase : cases)
    {
        const auto resolution = PresetAssistant::resolveSelections(testCase.selections, catalogue);
        EXPECT_EQ(resolution.applied, testCase.applied)
            << testCase.name << ": " << resolution.applied.joinIntoString("|");
        EXPECT_EQ(resolution.notInCatalog, testCase.notInCatalog)
            << testCase.name << ": " << resolution.notInCatalog.joinIntoString("|");
        // The mode follows only what was applied; a missed ms choice leaves LR-S.
        EXPECT_EQ(PresetAssistant::operatingModeFor(resolution.names), testCase.mode) << testCase.name;
        // In each row, some sub-preset name is set exactly when something was applied, so a failed
        // match leaves its name empty.
        EXPECT_EQ(resolution.names.base.isNotEmpty() || resolution.names.limiter.isNotEmpty() ||
                      resolution.names.ref.isNotEmpty() || resolution.names.ms.isNotEmpty() ||
                      resolution.names.profile.isNotEmpty() || resolution.names.conv.isNotEmpty(),
                  !testCase.applied.isEmpty())
            << testCase.name;
    }
    // The resolved limiter name holds its range folder.
    EXPECT_EQ(PresetAssistant::resolveSelections({"limiter:1_Zeros_SizeIn"}, catalogue).names.limiter,
              "0-3dBCorr/1_Zeros_SizeIn");

    // Why nothing was composed.
    EXPECT_EQ(PresetAssistant::describeUnusableAnswer(" \n", {}), "The AI's answer was empty.");
    // Whitespace alone counts as empty. When nothing resolved, the answer is quoted with each CR
    // and LF turned into a space, so CRLF leaves two spaces.
    EXPECT_EQ(PresetAssistant::describeUnusableAnswer("Sorry, the service\r\nis busy.", {}),
              "The AI's answer chose no sub-presets: \"Sorry, the service  is busy.\"");
    // A 300-character answer is cut to its first 200 characters plus three dots inside the quotes.
    EXPECT_EQ(PresetAssistant::describeUnusableAnswer(juce::String::repeatedString("x", 300), {}),
              "The AI's answer chose no sub-presets: \"" + juce::String::repeatedString("x", 200) + "...\"");
    // When selections were given but none matched, the message lists the catalogue misses as
    // category: name instead of quoting the answer.
    EXPECT_EQ(PresetAssistant::describeUnusableAnswer(
                  "SELECTIONS:\nref: Warmth",
                  PresetAssistant::resolveSelections({"ref:Warmth", "ms:W"}, catalogue)),
              "The AI chose no sub-preset of the catalog (not in the catalog: ref: Warmth, ms: W).");
}

TEST(PresetAssistantTexts, NotesCarryTheUsersOwnDescription)
{
    // A result holding only a description and the first-pass flag.
    const auto resultWith = [](const juce::String& description, bool firstPass)
    {
        AIPresetResult result;
        result.description = description;
        result.isFirstPass = firstPass;
        return result;
    };
    const auto sixtyFive = juce::String::repeatedString("a", 65);

    // Notes start with Generated from AI:. A description of up to 65 characters stays whole, and a
    // longer one is cut to 62 plus three dots, so 66 becomes 62 characters and the dots. A second
    // pass prefers the stored description; without one, it takes the rest of the ORIGINAL USER
    // DESCRIPTION: line, trimmed. A first pass ignores the stored text.
    const struct
    {
        const char* name;
        AIPresetResult result;
        // The caller's stored description, passed as buildNotes' second argument.
        juce::String stored;
        juce::String expected;
    } cases[] = {
        {"65 characters stay whole", resultWith(sixtyFive, true), {}, "Generated from AI: " + sixtyFive},
        {"66 are cut to 62 and an ellipsis",
         resultWith(sixtyFive + "b", true),
         {},
         "Generated from AI: " + juce::String::repeatedString("a", 62) + "..."},
        {"a second pass uses the stored description", resultWith("SECOND PASS ANALYSIS REQUEST\n...", false),
         "warm, don't\nlose voices", "Generated from AI: warm, don't\nlose voices"},
        {"without one, the request's original description",
         resultWith("SECOND PASS ANALYSIS REQUEST\n=====\n\nORIGINAL USER DESCRIPTION: bright  \n\nmore",
                    false),
         {},
         "Generated from AI: bright"},
        {"the stored description is for second passes only", resultWith("first words", true), "stored",
         "Generated from AI: first words"},
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(PresetAssistant::buildNotes(testCase.result, testCase.stored), testCase.expected)
            << testCase.name;
}

TEST(PresetAssistantTexts, TheSecondPassRequest)
{
    // Embeds the original description and each current selection as a "- " item. The DRIVE is
    // written with the digits given (5.27501), and the analysis follows a blank line, then the
    // fixed instructions.
    EXPECT_EQ(
        PresetAssistant::buildSecondPassRequest("warm", {"ref:Punch", "limiter:0-3dBCorr/1_Smooth"}, 5.27501f,
                                                "FILTER_DATA_SUMMARY:\nx"),
        "SECOND PASS ANALYSIS REQUEST\n=========================\n\nThis is a second-pass analysis to refine "
        "the preset for your specific hearing needs. Below is your hearing profile data and filter response "
        "analysis:\n\nORIGINAL USER DESCRIPTION: warm\n\nYOUR CURRENT PRESET SELECTIONS:\n- ref:Punch\n- "
        "limiter:0-3dBCorr/1_Smooth\n\nCRITICAL HEARING PROFILE DATA AND FILTER RESPONSE ANALYSIS:\n"
        "=======================================================\n\nUSE THIS HEARING DATA to optimize "
        "overall "
        "sound quality for YOUR specific hearing profile.\n\nIMPORTANT: Based on the analysis, set the DRIVE "
        "parameter to approximately 5.27501 dB.\n\nFILTER_DATA_SUMMARY:\nx\n\nSECOND PASS INSTRUCTIONS:\n1. "
        "Review the filter response data above, which shows how preset selections affect the listener's "
        "hearing.\n2. Make changes to any presets that need improvement based on the data.\n3. Provide a "
        "BRIEF "
        "explanation of your key changes (3-5 sentences max).\n4. Focus on the most important changes only - "
        "do not list every preset change.\n5. Use direct language addressing the listener ('your hearing' "
        "not "
        "'the user's hearing').\n\nIMPORTANT: Keep your explanation very concise (maximum 5 sentences). "
        "Explain only the most significant changes and why they will benefit the listener's specific hearing "
        "profile. Avoid technical jargon when possible.");

    // With no selections, the whole current-selections section is left out.
    EXPECT_FALSE(
        PresetAssistant::buildSecondPassRequest("warm", {}, 6.0f, "x").contains("YOUR CURRENT PRESET"));
}

TEST(PresetAssistantTexts, TheCompletionNamesOnlyWrittenPresets)
{
    // Two saved names are joined with "and" and take the plural wording and "them".
    EXPECT_EQ(PresetAssistant::buildCompletionBlock({"AI_A", "AI_B"}, {}),
              "\n\n=== TWO-PASS PROCESS COMPLETE ===\nAI_A and AI_B presets have been generated and saved.\n"
              "You can find them in KAVO Studio under Full/User/AUTO/\n");
    // One saved name takes the singular wording and "it"; each unsaved name gets its own line
    // after the location line.
    EXPECT_EQ(PresetAssistant::buildCompletionBlock({"AI_B"}, {"AI_A"}),
              "\n\n=== TWO-PASS PROCESS COMPLETE ===\nAI_B preset has been generated and saved.\n"
              "You can find it in KAVO Studio under Full/User/AUTO/\nAI_A could not be saved.\n");
    // With nothing saved, the location line gives way to a single no-preset line, and each unsaved
    // name is still listed in order.
    EXPECT_EQ(PresetAssistant::buildCompletionBlock({}, {"AI_A", "AI_B"}),
              "\n\n=== TWO-PASS PROCESS COMPLETE ===\nNo preset could be saved.\nAI_A could not be "
              "saved.\nAI_B could "
              "not be saved.\n");
}
} // namespace
