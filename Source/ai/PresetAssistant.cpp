/*
 * Builds the preset assistant's texts and applies its rules: the selection prompt sent to the AI,
 * the mapping of its "category:name" choices onto sub-preset slots and catalog names, and the
 * texts shown or saved afterward. A selection list goes through resolveSelections, which checks it
 * against the catalogue and fills a SubPresetNames. The filled slots of that SubPresetNames then
 * decide the mode in operatingModeFor. buildSecondPassRequest writes an "ORIGINAL USER
 * DESCRIPTION:" line that buildNotes later reads back, so the two must keep the same marker. The
 * only shared data are constant tables, built on first use.
 */
#include "ai/PresetAssistant.h"

#include "presets/AutoPresetLocation.h"

#include <cstdio>

namespace PresetAssistant
{
namespace
{
// Sends this file's messages through juce::Logger, so they reach whichever logger the application
// has set.
void log(const juce::String& line)
{
    juce::Logger::writeToLog(line);
}

// Listing limits for the prompt: up to 10 names per ordinary category and 15 for limiters. The
// rest are summed up in a "... and N more options" line.
constexpr int listedNamesPerCategory = 10;
constexpr int listedLimiterNames = 15;
// notesLimit caps the whole notes string, prefix included. With the 19-character prefix, a
// description keeps at most 65 characters.
constexpr int notesLimit = 84;
const juce::String notesPrefix = "Generated from AI: ";
// The longest stretch of an unusable answer quoted back to the user before "..." is added.
constexpr int quotedAnswerLength = 200;

// Splits at the first colon only, with no trimming: "ref:Bass:Wide" gives ("ref", "Bass:Wide"),
// and "ref: X" keeps the leading space in " X". An entry without a colon becomes a category with
// an empty name.
std::pair<juce::String, juce::String> splitEntry(const juce::String& entry)
{
    const int colon = entry.indexOfChar(':');
    if (colon < 0)
        return {entry, {}};
    return {entry.substring(0, colon), entry.substring(colon + 1)};
}

// Maps a category to its field in `names` by exact, case-sensitive comparison, so "Base" or "
// base" give nullptr. The table covers 13 categories, including profile and conv, which
// getCategories does not ask for; entries for those are still accepted when present.
juce::String* slotFor(SubPresetNames& names, const juce::String& category)
{
    const std::pair<const char*, juce::String*> slots[] = {
        {"base", &names.base}, {"limiter", &names.limiter}, {"profile", &names.profile}, {"ref", &names.ref},
        {"cr", &names.cr},     {"hpb", &names.hpb},         {"lr", &names.lr},           {"lrl", &names.lrl},
        {"lrr", &names.lrr},   {"ms", &names.ms},           {"msm", &names.msm},         {"mss", &names.mss},
        {"conv", &names.conv}};
    for (const auto& [slotName, slot] : slots)
        if (category == slotName)
            return slot;
    return nullptr;
}

// Uses a throwaway SubPresetNames only to ask whether slotFor knows the category, so the table of
// composition categories exists in one place.
bool isCompositionCategory(const juce::String& category)
{
    SubPresetNames names;
    return slotFor(names, category) != nullptr;
}

// The catalog's name for a chosen one, or "" when the catalog has none. The prompt itself names limiters
// without their range folder, so such a name is matched when exactly one range holds it.
juce::String findCatalogName(const juce::String& category, const juce::String& name,
                             const juce::StringArray& catalogNames)
{
    if (catalogNames.contains(name))
        return name;
    // An exact match wins for every category. Otherwise only a limiter name given without a folder
    // goes on to the suffix search. Any other category, or a name that already holds '/', gets
    // nothing.
    if (category != "limiter" || name.containsChar('/'))
        return {};

    // Example: with catalog names "x/1_Smooth" and "y/1_Soft", the name "1_Smooth" gives
    // "x/1_Smooth". If "z/1_Smooth" also exists, the second hit makes the name ambiguous and "" is
    // returned. Matching "/" + name keeps "1_Smooth" from matching "x/A1_Smooth".
    juce::String match;
    for (const auto& catalogName : catalogNames)
    {
        if (!catalogName.endsWith("/" + name))
            continue;
        if (match.isNotEmpty())
            return {};
        match = catalogName;
    }
    return match;
}

// Turns "category:name" entries into "category: name", joined by ", ", for texts the user reads.
juce::String joinEntries(const juce::StringArray& entries)
{
    juce::StringArray shown;
    for (const auto& entry : entries)
    {
        const auto [category, name] = splitEntry(entry);
        shown.add(category + ": " + name);
    }
    return shown.joinIntoString(", ");
}

// Ordinary categories list their first 10 names in catalogue order: 14 names give 10 lines plus "-
// ... and 4 more options".
void appendListing(juce::String& prompt, const juce::String& category, const juce::StringArray& names)
{
    const int count = names.size();
    if (category != "limiter")
    {
        for (int i = 0; i < juce::jmin(count, listedNamesPerCategory); ++i)
            prompt << "- " << names[i] << "\n";
        if (count > listedNamesPerCategory)
            prompt << "- ... and " << (count - listedNamesPerCategory) << " more options\n";
        return;
    }

    // Limiters list the priority presets first, in priority order, but only those the list holds
    // exactly. The remaining names then follow in list order, up to 15 in all, or the whole list
    // when it is shorter.
    juce::StringArray written;
    for (const auto& priority : getLimiterPriorityPresets())
        if (names.contains(priority) && written.size() < listedLimiterNames)
            written.add(priority);
    for (const auto& name : names)
    {
        if (written.size() >= juce::jmin(count, listedLimiterNames))
            break;
        if (!written.contains(name))
            written.add(name);
    }

    for (const auto& name : written)
        prompt << "- " << name << "\n";
    // The tail line counts everything not written: 40 limiter names, 3 of them priority presets,
    // give 3 + 12 lines and "... and 25 more options".
    if (written.size() < count)
        prompt << "- ... and " << (count - written.size()) << " more options\n";
}
} // namespace

// The categories asked of the AI, with limiter last. profile and conv are not among them, although
// slotFor accepts them.
const juce::StringArray& getCategories()
{
    static const juce::StringArray categories{"base", "ref", "cr",  "hpb", "lr",     "lrl",
                                              "lrr",  "ms",  "msm", "mss", "limiter"};
    return categories;
}

// Order matters: appendListing lists these in this sequence ahead of the other limiter names. The
// first two are the ones the prompt calls highest priority.
const juce::StringArray& getLimiterPriorityPresets()
{
    static const juce::StringArray names{
        "1_Zeros_SizeIn", "1_Zeros_Win29", "1_Boost_Vox_Inst", "1_BlueCruiser", "1_BlueSkyBasin",
        "1_LongBallad",   "1_LongBass",    "1_PrettyGood",     "1_RaveHarder",  "1_Smooth"};
    return names;
}

// Each description starts with a space so it can be appended right after the category name, as in
// "Category: ref (reference curve EQ ...)". Any category not in the table gets an empty string.
juce::String getCategoryDescription(const juce::String& category)
{
    static const std::map<juce::String, juce::String> descriptions{
        {"base", " (global filter parameters affecting correction amount and stereo balance)"},
        {"limiter", " (dynamics processing and compression)"},
        {"ref", " (reference curve EQ for overall frequency response)"},
        {"cr", " (global correction EQ for frequency-specific hearing correction)"},
        {"hpb", " (hearing profile blend EQ for blending between two profiles)"},
        {"lr", " (left-right combined EQ for stereo balance in LR-C mode)"},
        {"lrl", " (left channel EQ for left ear in LR-S mode)"},
        {"lrr", " (right channel EQ for right ear in LR-S mode)"},
        {"ms", " (mid-side global EQ for stereo width in MS mode)"},
        {"msm", " (mid channel EQ for center content in MS mode)"},
        {"mss", " (side channel EQ for spatial content in MS mode)"}};
    const auto found = descriptions.find(category);
    return found != descriptions.end() ? found->second : juce::String();
}

// A text starting "No filter data" or "ERROR" counts as a failure report, so the prompt switches
// to its no-profile warning.
bool isUsableAnalysis(const juce::String& analysis)
{
    return analysis.isNotEmpty() && !analysis.startsWith("No filter data") && !analysis.startsWith("ERROR");
}

// Assembled in a fixed order: the description, then the hearing data or a warning, then fixed
// guidance on bass, limiters, variety and DRIVE, then one listing per category, and finally the
// answer format.
juce::String buildSelectionPrompt(const juce::String& description, const juce::StringArray& categories,
                                  const Catalogue& catalogue, const juce::String& analysisText)
{
    juce::String prompt;
    prompt
        << "You are an audio processing expert for KAVO Studio, a sophisticated hearing correction "
           "application. "
        << "I need you to select the most appropriate subpresets based on a user's description and hearing "
           "profile data. "
        << "The user has provided the following description of what they want: \n\n"
        << description << "\n\n";

    // When the analysis is unusable, the model is told to rely on the description alone rather
    // than being handed an error text as hearing data.
    if (!isUsableAnalysis(analysisText))
    {
        prompt
            << "WARNING: No hearing profile data is available for this user. Your selections will need to be "
               "based solely on the user's description.\n\n";
    }
    else
    {
        prompt
            << "CRITICAL: The following hearing profile data and filter response analysis MUST be used to "
               "inform your preset selections:\n\n"
            << analysisText
            << "\nYOU MUST EXPLICITLY ACKNOWLEDGE AND REFERENCE THIS HEARING DATA in your response. Your "
               "selections should be directly based on:\n"
            << "1. The hearing loss pattern across frequencies - especially in the bass region\n"
            << "2. The current correction ratios (higher values mean more aggressive correction)\n"
            << "3. The filter gain data which shows how much correction is being applied at each frequency\n"
            << "4. The recommended DRIVE value based on the hearing profile\n\n";
    }

    prompt
        << "IMPORTANT NOTE ABOUT BASS RESPONSE:\n"
        << "If the user mentions wanting more bass, stronger low end, or that the bass is too low or weak, "
        << "you should prioritize selecting bass-enhancing presets such as:\n"
        << "- 'Bass_Boost' or 'Punch' in the ref (reference curve EQ) or cr (correction EQ) category or "
           "both\n"
        << "These presets aim to elevate bass response and low frequency content.\n\n";

    prompt << "IMPORTANT NOTE ABOUT LIMITER PRESET SELECTION:\n"
           << "1. HIGHEST PRIORITY: '1_Zeros_SizeIn' and '1_Zeros_Win29' - These should be your first "
              "choices when "
              "appropriate as they are the loudest and most aggressive.\n"
           << "When selecting a limiter preset, follow this priority order:\n"
           << "2. MEDIUM PRIORITY: '1_Boost_Vox_Inst', '1_BlueCruiser', '1_BlueSkyBasin', '1_LongBallad', "
              "'1_LongBass', '1_PrettyGood', '1_RaveHarder', and '1_Smooth'\n"
           << "3. LOWEST PRIORITY: All other limiter presets\n"
           << "IMPORTANT: All limiter presets start with a number prefix like '1_' up to '4_'. Always "
              "include this "
              "prefix when selecting a preset.\n"
           << "Only deviate from this priority order if the user's description specifically requests "
              "characteristics that would be better served by a different preset.\n\n";

    prompt
        << "CRITICAL: ENCOURAGE VARIETY AND CREATIVITY IN YOUR SELECTIONS!\n"
        << "The user is experiencing repetitive preset selections. Please prioritize VARIETY and "
           "EXPERIMENTATION in your choices.\n"
        << "DO NOT always select the same 'safe' presets. Instead:\n"
        << "1. Try unexpected combinations that might create interesting sonic results\n"
        << "2. Explore the full range of available presets, including those you might not typically select\n"
        << "3. When the user's description allows for creative interpretation, take risks with more unusual "
           "preset choices\n"
        << "4. Consider the user's hearing profile, but don't be afraid to suggest bold options that push "
           "boundaries\n"
        << "5. Avoid repeatedly selecting the same presets across different user requests\n\n"
        << "Remember: While the bass response optimization remains important, users also value VARIETY and "
           "SURPRISE in their listening experience!\n\n";

    prompt << "IMPORTANT NOTE ABOUT THE DRIVE PARAMETER:\n"
           << "Setting the DRIVE parameter correctly is very difficult without being physically present with "
              "the "
              "user.\n"
           << "The user will need to adjust this parameter based on their actual listening experience.\n"
           << "Guidelines for suggesting an initial DRIVE value (0 to 60 dB):\n"
           << "MOST IMPORTANT: For typical hearing profiles, DRIVE values typically range from 4 to 10 dB.\n"
           << "Values outside this range are rarely appropriate and may indicate a misunderstanding of the "
              "parameter.\n"
           << "For bass-focused presets, DRIVE values closer to the actual peak-to-valley difference "
              "(usually 4-8 "
              "dB) work best.\n"
           << "1. USE THE PROVIDED PEAK-TO-VALLEY DIFFERENCE FROM THE FILTER DATA ANALYSIS.\n"
           << "   - Look for the 'DRIVE_PARAMETER_GUIDANCE' section in the filter data.\n"
           << "   - The 'Maximum Peak-to-Valley Difference' value is the key metric for setting DRIVE.\n"
           << "   - The 'Recommended Initial DRIVE Value' is a good starting point.\n"
           << "2. Set an initial DRIVE value based on this correction amount:\n"
           << "   - For commercially mastered music, start with DRIVE at approximately the peak-to-valley "
              "difference.\n"
           << "   - Suggest that the user look for at least a few dB of gain reduction during the chorus of "
              "their "
              "music.\n"
           << "3. IMPORTANT: If you're recommending presets with more correction than the user's previous "
              "preset:\n"
           << "   - Increase the DRIVE value proportionally to the increase in correction.\n"
           << "   - There is an inverse relationship between correction amount and needed DRIVE, though the "
              "exact "
              "ratio is not known.\n"
           << "   - For example, if your recommended presets apply 3dB more correction than before, increase "
              "DRIVE "
              "by approximately 3dB.\n"
           << "4. In your explanation, emphasize that the user can:\n"
           << "   - Simply say 'make it louder' if they need more volume (increase DRIVE)\n"
           << "   - Say 'make it quieter' if it's too loud (decrease DRIVE)\n"
           << "   - Watch the gain reduction meter during loud passages to ensure proper limiting\n"
           << "5. Ensure the DRIVE value is within the valid range of 0 to 60 dB.\n"
           << "6. In your explanation, acknowledge the difficulty of setting this parameter remotely\n"
           << "   and encourage the user to experiment with different values based on their content.\n"
           << "The DRIVE value is critical for ensuring proper volume compensation relative to the hearing "
              "correction applied.\n\n";

    // A category missing from the catalogue still gets its heading and description, just with no
    // names under it.
    prompt << "Here are the categories and a sample of available subpresets for each:\n";
    for (const auto& category : categories)
    {
        prompt << "\nCategory: " << category << getCategoryDescription(category) << "\n";
        const auto found = catalogue.find(category);
        if (found != catalogue.end())
            appendListing(prompt, category, found->second);
    }

    // The "SELECTIONS:" block, with one "category: ..." line per requested category, is the layout
    // PresetAnswerReader searches for. Renaming these labels changes what can be read back.
    prompt
        << "\nBased on the user's description, select ONE subpreset for EACH category that best matches what "
           "they're looking for. "
        << "Please respond in the following format:\n\n"
        << "SELECTIONS:\n";
    for (const auto& category : categories)
        prompt << category << ": [selected preset name]\n";
    prompt << "\nEXPLANATION2:\n"
           << "[Brief explanation of why you selected these presets]\n\n"
           << "Make sure to ONLY select presets that are actually available in the lists provided. "
           << "If the user's description doesn't provide enough information for a particular category, make "
              "your "
              "best guess based on the overall tone of their request.";
    return prompt;
}

// Unlike resolveSelections, there is no catalog check, and an empty name still overwrites:
// ["ref:A", "ref:"] leaves ref empty.
SubPresetNames chooseSubPresets(const juce::StringArray& selections)
{
    SubPresetNames names;
    for (const auto& entry : selections)
    {
        const auto [category, name] = splitEntry(entry);
        if (auto* slot = slotFor(names, category))
            *slot = name;
    }
    return names;
}

Resolution resolveSelections(const juce::StringArray& selections, const Catalogue& catalogue)
{
    // The entry that decides each category, in the order the categories were last chosen.
    juce::StringArray decidingOrder;
    std::map<juce::String, juce::String> decided;
    for (const auto& entry : selections)
    {
        const auto [category, name] = splitEntry(entry);
        if (!isCompositionCategory(category))
            continue;
        // removeString followed by add moves a chosen category to the end, and decided keeps only
        // its last name. ["ref:A", "cr:B", "ref:C"] gives the order cr, ref, with C deciding ref.
        decidingOrder.removeString(category);
        decidingOrder.add(category);
        decided[category] = name;
    }

    Resolution resolution;
    for (const auto& category : decidingOrder)
    {
        const auto& name = decided[category];
        // An empty deciding name drops the category silently, neither applied nor reported, even
        // when an earlier entry named something.
        if (name.isEmpty())
            continue;

        // A category missing from the catalogue is reported as not in the catalog, just like an
        // unknown name.
        const auto found = catalogue.find(category);
        const auto catalogName =
            found != catalogue.end() ? findCatalogName(category, name, found->second) : juce::String();
        if (catalogName.isEmpty())
        {
            log("Not in the catalog, left out: " + category + ": " + name);
            resolution.notInCatalog.add(category + ":" + name);
            continue;
        }
        // A limiter matched by suffix is logged under both spellings. The slot and applied receive
        // the catalog's spelling, while notInCatalog keeps the AI's. slotFor cannot return nullptr
        // here, because decidingOrder only holds categories that isCompositionCategory accepted.
        if (catalogName != name)
            log("Limiter " + name + " is the catalog's " + catalogName);
        *slotFor(resolution.names, category) = catalogName;
        resolution.applied.add(category + ":" + catalogName);
    }
    return resolution;
}

// Checked in order: names the catalog lacks, then an empty answer, and only then a quote of the
// answer.
juce::String describeUnusableAnswer(const juce::String& answerText, const Resolution& resolution)
{
    if (!resolution.notInCatalog.isEmpty())
        return "The AI chose no sub-preset of the catalog (not in the catalog: " +
               joinEntries(resolution.notInCatalog) + ").";

    const auto text = answerText.trim();
    if (text.isEmpty())
        return "The AI's answer was empty.";

    // Line breaks and tabs become spaces so the quote stays on one line. A 250-character answer is
    // cut to its first 200 characters plus "...".
    auto quoted = text.replaceCharacters("\r\n\t", "   ");
    if (quoted.length() > quotedAnswerLength)
        quoted = quoted.substring(0, quotedAnswerLength) + "...";
    return "The AI's answer chose no sub-presets: \"" + quoted + "\"";
}

// The mid-side editors outrank the combined one: with both ms and lr chosen, the mode is "MS".
// With only lrl or lrr, or nothing at all, the mode is "LR-S".
juce::String operatingModeFor(const SubPresetNames& names)
{
    if (names.ms.isNotEmpty() || names.msm.isNotEmpty() || names.mss.isNotEmpty())
        return "MS";
    if (names.lr.isNotEmpty())
        return "LR-C";
    return "LR-S";
}

// The float is widened to double for %g, which keeps six significant digits: 7.3f prints "7.3",
// 12.345678f prints "12.3457", and 60 prints "60".
juce::String formatDrive(float drive)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%g", (double) drive);
    return text;
}

// The composed parameters decide what is shown. Without ht_profile_loc[0], the pass's profileInfo
// is shown, or a fixed placeholder when that is empty too. The secondary profile and stereo mode
// are only added below a primary one.
juce::String buildProfileText(const PresetParameters& parameters, const juce::String& profileInfo)
{
    const auto first = parameters.find("ht_profile_loc[0]");
    if (first == parameters.end())
        return profileInfo.isNotEmpty() ? profileInfo : juce::String("No profile information available");

    juce::String text = "Primary Profile: " + first->second;
    if (const auto second = parameters.find("ht_profile_loc[1]"); second != parameters.end())
        text << "\nSecondary Profile: " << second->second;
    if (const auto mode = parameters.find("stereo_mode"); mode != parameters.end())
        text << "\nStereo Mode: " << mode->second;
    return text;
}

// Shows the applied selections first, then any left out, then the DRIVE, which always appears. The
// note and the explanation follow only when non-empty.
juce::String buildResultText(const AIPresetResult& result, bool saved)
{
    juce::String text =
        "Generated preset based on your description:\n\nAI has selected the following presets:\n\n";
    for (const auto& entry : result.selections)
    {
        const auto [category, name] = splitEntry(entry);
        text << category << ": " << name << "\n";
    }
    if (!result.notInCatalog.isEmpty())
        text << "not in the catalog: " << joinEntries(result.notInCatalog) << "\n";
    text << "drive: " << formatDrive(result.drive) << "\n\n";
    if (result.driveNote.isNotEmpty())
        text << "Note: " << result.driveNote << "\n\n";
    if (result.explanation.isNotEmpty())
        text << "Explanation: " << result.explanation << "\n\n";
    text << "Preset Name: " << result.presetName << "\n\n"
         << "\n==================================\nHEARING PROFILE USED:\n"
         << buildProfileText(result.parameters, result.profileInfo) << "\n==================================";

    // Both branches name the same location from AutoPresetLocation, so a failed save still tells
    // the user where the file would have gone.
    if (saved)
        text << "\nThe preset has been saved to KAVO Studio.\n"
             << "You can find it in " << AutoPresetLocation::inStudioPresetRoot(result.presetName);
    else
        text << "\nThe preset could not be saved: nothing was written to "
             << AutoPresetLocation::inStudioPresetRoot(result.presetName) << ".";
    return text;
}

// In a second pass with a stored description, the user's words come from there. Otherwise a
// request text from buildSecondPassRequest is cut back to the rest of its "ORIGINAL USER
// DESCRIPTION:" line, trimmed. A description spanning several lines keeps only its first line, and
// a missing marker or line end leaves the text unchanged.
juce::String buildNotes(const AIPresetResult& result, const juce::String& storedDescription)
{
    auto description = result.description;
    if (!result.isFirstPass && storedDescription.isNotEmpty())
    {
        description = storedDescription;
    }
    else if (description.startsWith("SECOND PASS ANALYSIS"))
    {
        const juce::String marker = "ORIGINAL USER DESCRIPTION:";
        const int at = description.indexOf(marker);
        const int lineEnd = at > 0 ? description.indexOfChar(at + marker.length(), '\n') : -1;
        if (at > 0 && lineEnd >= 0)
            description = description.substring(at + marker.length(), lineEnd).trim();
    }

    // Room for the description is 84 minus the 19-character prefix, so 65 characters. A
    // 100-character description becomes its first 62 characters plus "...", making the notes
    // exactly 84 long.
    const int room = notesLimit - notesPrefix.length();
    if (description.length() > room)
    {
        const int oldLength = description.length();
        description = description.substring(0, room - 3) + "...";
        log("Truncated user description from " + juce::String(oldLength) + " to " +
            juce::String(description.length()) + " characters");
    }
    return notesPrefix + description;
}

// The "ORIGINAL USER DESCRIPTION: " line ends in a newline, which buildNotes needs to recover the
// description. Selections appear in their raw "category:name" form, and the DRIVE as formatDrive
// writes it.
juce::String buildSecondPassRequest(const juce::String& description, const juce::StringArray& selections,
                                    float drive, const juce::String& analysis)
{
    juce::String text = "SECOND PASS ANALYSIS REQUEST\n";
    text << "=========================\n\n"
         << "This is a second-pass analysis to refine the preset for your specific hearing needs. Below is "
            "your "
            "hearing profile data and filter response analysis:\n\n"
         << "ORIGINAL USER DESCRIPTION: " << description << "\n\n";
    if (!selections.isEmpty())
    {
        text << "YOUR CURRENT PRESET SELECTIONS:\n";
        for (const auto& entry : selections)
            text << "- " << entry << "\n";
        text << "\n";
    }
    text << "CRITICAL HEARING PROFILE DATA AND FILTER RESPONSE ANALYSIS:\n"
         << "=======================================================\n\n"
         << "USE THIS HEARING DATA to optimize overall sound quality for YOUR specific hearing profile.\n\n"
         << "IMPORTANT: Based on the analysis, set the DRIVE parameter to approximately "
         << formatDrive(drive) << " dB.\n\n"
         << analysis << "\n\nSECOND PASS INSTRUCTIONS:\n"
         << "1. Review the filter response data above, which shows how preset selections affect the "
            "listener's "
            "hearing.\n"
         << "2. Make changes to any presets that need improvement based on the data.\n"
         << "3. Provide a BRIEF explanation of your key changes (3-5 sentences max).\n"
         << "4. Focus on the most important changes only - do not list every preset change.\n"
         << "5. Use direct language addressing the listener ('your hearing' not 'the user's hearing').\n\n"
         << "IMPORTANT: Keep your explanation very concise (maximum 5 sentences). Explain only the most "
            "significant changes and why they will benefit the listener's specific hearing profile. Avoid "
            "technical jargon when possible.";
    return text;
}

// Two or more written presets get the fixed text "AI_A and AI_B", not their own names, while a
// single one is named. Each unwritten name then gets its own line, even after "No preset could be
// saved.".
juce::String buildCompletionBlock(const juce::StringArray& written, const juce::StringArray& notWritten)
{
    juce::String text = "\n\n=== TWO-PASS PROCESS COMPLETE ===\n";
    if (written.size() >= 2)
    {
        text << "AI_A and AI_B presets have been generated and saved.\n"
             << "You can find them in KAVO Studio under " << AutoPresetLocation::inStudio() << "\n";
    }
    else if (written.size() == 1)
    {
        text << written[0] << " preset has been generated and saved.\n"
             << "You can find it in KAVO Studio under " << AutoPresetLocation::inStudio() << "\n";
    }
    else
    {
        text << "No preset could be saved.\n";
    }
    for (const auto& name : notWritten)
        text << name << " could not be saved.\n";
    return text;
}
} // namespace PresetAssistant
