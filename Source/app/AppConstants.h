#pragma once

#include <juce_core/juce_core.h>

// Shared product constants. The folders are written in the Windows form the plug-in uses; they are
// mapped onto this machine's folders by platform::resolveProgramPath.
namespace AppConstants
{
static const juce::String appName = "KAVO Studio";
static const juce::String appVersion = "1.0.0";
static const juce::String presetRootPath = "C:/ProgramData/Corvane/shared/preset/Kavo";
static const juce::String autoPresetPath = "C:/ProgramData/Corvane/shared/preset/Kavo/full/User/AUTO";
static const juce::String referencesFolderName = "References";
static const juce::String resourcesFolderName = "Resources";
static const juce::String referenceDocumentsFileName = "reference_documents.json";
static const juce::String aiPresetNameA = "AI_A";
static const juce::String aiPresetNameB = "AI_B";
static const juce::String autoPresetNameA = "AUTO_A";
static const juce::String autoPresetNameB = "AUTO_B";
static const juce::String presetFileExtension = ".yaml";
static const juce::String profileFileExtension = ".csv";
static const juce::String jsonFileExtension = ".json";
static const juce::String companyName = "Corvane Audio";
static const juce::String supportEmail = "support@corvane.example";
static const juce::String vendorName = "Corvane Audio";
static const juce::String websiteUrl = "https://corvane.example";
static const juce::String chatCompletionsUrl = "https://ai.corvane.example/v1/chat/completions";
static const juce::String apiBaseUrl = "https://api.corvane.example/";
static const juce::String aiGeneratedText = "AI Generated";

// The base address requests use: apiBaseUrl, or KAVO_API_BASE_URL when that is set.
juce::String getApiBaseUrl();
} // namespace AppConstants

// Identity values written into preset files.
namespace AuthorInfo
{
static const juce::String email = AppConstants::supportEmail;
static const juce::String company = "Corvane Audio";
static const juce::String web = "corvane.example";
static const juce::String product = "KAVO";
static const juce::String productVersion = "1.0.0";
} // namespace AuthorInfo
