/*
 * Identifiers that name the application state tree: the root and child node types, the properties
 * kept on the root, on preset, category and profile nodes, and the keys inside a profile node's
 * "profile_data" object. Writers and readers in the AppState files use these shared constants, so
 * a property is always set and read under the same spelling.
 */
#pragma once

#include <juce_data_structures/juce_data_structures.h>

// The type and property names of the application state tree.
namespace AppStateIds
{
inline const juce::Identifier root{"KAVO_STUDIO_STATE"};
inline const juce::Identifier presets{"PRESETS"};
inline const juce::Identifier hearingProfiles{"HEARING_PROFILES"};
// Used on category nodes, preset nodes and profile nodes alike.
inline const juce::Identifier name{"name"};
// Serves both as the type of a preset category node and as a text property on each profile node
// ("Server", "User", "Factory" or "Other").
inline const juce::Identifier category{"category"};
inline const juce::Identifier parameters{"parameters"};
inline const juce::Identifier profilePath{"profile_path"};
// Holds milliseconds as a 64-bit integer, taken from the file's stamp, or 0 when no stamp could be
// read.
inline const juce::Identifier modificationTime{"modification_time"};
inline const juce::Identifier profileData{"profile_data"};
// Stored on the profile node itself as a double, outside "profile_data".
inline const juce::Identifier driveValue{"drive_value"};
inline const juce::Identifier newestProfile{"newest_profile"};
inline const juce::Identifier randomProfile{"random_profile"};
inline const juce::Identifier factoryProfile{"factory_profile"};
inline const juce::Identifier activeProfile1{"active_profile1"};
inline const juce::Identifier activeProfile2{"active_profile2"};
// A root property holding an array of doubles, one level per reference point.
inline const juce::Identifier referenceCurve{"reference_curve"};
inline const juce::Identifier hearingLossP1{"hearing_loss_p1"};
inline const juce::Identifier hearingLossP2{"hearing_loss_p2"};
inline const juce::Identifier uiState{"ui_state"};
// Holds 0 for Newest mode; the selection code treats any other value as Random.
inline const juce::Identifier profileMode{"profile_mode"};
inline const juce::Identifier statusText{"status_text"};
inline const juce::Identifier aiOutputText{"ai_output_text"};
inline const juce::Identifier instructionsText{"instructions_text"};
inline const juce::Identifier aiRenderOutput{"ai_render_output"};
inline const juce::Identifier presetAIChatOutput{"preset_ai_chat_output"};
inline const juce::Identifier presetGenerationStatus{"preset_generation_status"};
inline const juce::Identifier statusCallback{"status_callback"};
inline const juce::Identifier selectedPresetText{"selected_preset_text"};
// Camel case, unlike the snake-case names above; the stored property name is exactly this text.
inline const juce::Identifier isLoggedIn{"isLoggedIn"};

// The keys of a profile node's "profile_data" object.
namespace profileDataKeys
{
inline const juce::Identifier medianLossLowRange{"medianLossLowRange"};
inline const juce::Identifier medianLossMidRange{"medianLossMidRange"};
inline const juce::Identifier medianLossHighRange{"medianLossHighRange"};
inline const juce::Identifier medianLossCriticalRange{"medianLossCriticalRange"};
inline const juce::Identifier maxLoss{"maxLoss"};
inline const juce::Identifier avgLoss{"avgLoss"};
inline const juce::Identifier limiterCategory{"limiterCategory"};
inline const juce::Identifier limiterCategoryDir{"limiterCategoryDir"};
inline const juce::Identifier freqReducedClean{"freqReducedClean"};
inline const juce::Identifier rightResultsClean{"rightResultsClean"};
inline const juce::Identifier leftResultsClean{"leftResultsClean"};
inline const juce::Identifier leftHearingLossData{"leftHearingLossData"};
inline const juce::Identifier rightHearingLossData{"rightHearingLossData"};
} // namespace profileDataKeys

// Node types made where the nodes are created.
inline const juce::Identifier presetNode{"PRESET"};
// Type of each child of "HEARING_PROFILES"; each is built by makeHearingProfileNode.
inline const juce::Identifier profileNode{"PROFILE"};
} // namespace AppStateIds
