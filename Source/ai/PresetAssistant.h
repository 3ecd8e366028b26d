#pragma once

#include "presets/PresetParameters.h"

#include <juce_core/juce_core.h>
#include <map>

// What one pass of the preset assistant composed, handed by value from its worker to the window.
struct AIPresetResult
{
    juce::String presetName; // "AI_A" or "AI_B"
    PresetParameters parameters;
    juce::StringArray selections;   // "category:name" of every sub-preset applied, as the catalog names it
    juce::StringArray notInCatalog; // "category:name" the AI chose that the catalog lacks; not applied
    float drive = 6.0f;             // dB, as composed
    juce::String explanation;
    juce::String driveNote;   // why an offered DRIVE was not taken; empty when none was refused
    juce::String description; // this pass's description (in a second pass: its request text)
    bool isFirstPass = true;
    juce::String profileInfo;
};

// The second pass's start, handed from the first pass's result to the message thread.
struct SecondPassRequest
{
    juce::String requestText;
    juce::String description; // the user's own description of the first pass
    float drive = 0.0f;       // the recommended DRIVE R (dB)
    juce::String presetName;  // the first pass's preset (logged only)
};

// The preset assistant's texts and rules: the prompt, the choice of sub-presets and mode, the result
// text, the notes, the second-pass request and the completion. Pure functions of their arguments.
namespace PresetAssistant
{
using Catalogue = std::map<juce::String, juce::StringArray>;

// The categories asked for, in order: base, ref, cr, hpb, lr, lrl, lrr, ms, msm, mss, limiter.
const juce::StringArray& getCategories();
const juce::StringArray& getLimiterPriorityPresets();
// " (global filter parameters ...)" etc.; empty for a category without a description.
juce::String getCategoryDescription(const juce::String& category);

// An analysis text that reports data: not empty and beginning neither "No filter data" nor "ERROR".
bool isUsableAnalysis(const juce::String& analysis);

// The prompt that asks for one sub-preset per category (the agent adds context and references).
juce::String buildSelectionPrompt(const juce::String& description, const juce::StringArray& categories,
                                  const Catalogue& catalogue, const juce::String& analysisText);

// The sub-preset per composition category, from the selection list: each entry split at its first
// colon, the category compared exactly, a later entry replacing an earlier one; others are ignored.
struct SubPresetNames
{
    juce::String base, limiter, profile, ref, cr, hpb, lr, lrl, lrr, ms, msm, mss, conv;
};
SubPresetNames chooseSubPresets(const juce::StringArray& selections);

// A selection list checked against the catalog: the sub-presets it comes to and what was left out.
struct Resolution
{
    SubPresetNames names;           // catalog names only; empty where nothing usable was chosen
    juce::StringArray applied;      // "category:name" with the catalog's name, in the order chosen
    juce::StringArray notInCatalog; // "category:name" as the AI wrote it
};
// Entries are taken as chooseSubPresets takes them (a later entry for a category replaces an earlier
// one, an empty name chooses nothing). A name is used when the category's list holds it exactly; a
// limiter name without its range folder ("1_Zeros_SizeIn") is used when exactly one entry ends in
// "/" + that name. `catalogue` holds the names of every composition category that may be chosen.
Resolution resolveSelections(const juce::StringArray& selections, const Catalogue& catalogue);

// Why an answer that arrived composes nothing: it was empty, named only names the catalog lacks, or
// chose nothing at all.
juce::String describeUnusableAnswer(const juce::String& answerText, const Resolution& resolution);

// "MS" with a mid-side editor chosen, else "LR-C" with the combined editor, else "LR-S".
juce::String operatingModeFor(const SubPresetNames& names);

// A number as C's %g writes it (six significant digits): 6 -> "6", 7.5 -> "7.5".
juce::String formatDrive(float drive);

// The "HEARING PROFILE USED" lines: the composed profile keys, else the pass's profile information.
juce::String buildProfileText(const PresetParameters& parameters, const juce::String& profileInfo);

// The text shown for a composed preset; `saved` tells whether its file was written.
juce::String buildResultText(const AIPresetResult& result, bool saved);

// The preset file's notes: "Generated from AI: " + the user's description, at most 84 characters.
juce::String buildNotes(const AIPresetResult& result, const juce::String& storedDescription);

juce::String buildSecondPassRequest(const juce::String& description, const juce::StringArray& selections,
                                    float drive, const juce::String& analysis);

// The closing block of a two-pass request, naming only the presets that were written.
juce::String buildCompletionBlock(const juce::StringArray& written, const juce::StringArray& notWritten);
} // namespace PresetAssistant
