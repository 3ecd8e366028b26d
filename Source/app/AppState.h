#pragma once

#include "app/AppStateIds.h"
#include "hearing/KAVOFilterProcessor.h"
#include "presets/PresetParameters.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

// The process-wide application state: one tree with the preset store, the analysed hearing profiles,
// the chosen profiles, the reference curve and the UI texts, plus the latest filter response.
//
// Threads: every operation takes the state's recursive lock, so the tree and the latest response can
// be used from any thread. Code that walks nodes itself holds getLock() for the walk (or works on a
// copy). Listeners run on the thread that made the change, with the lock held: a listener that touches
// a component must post that work to the message thread, and nothing may wait for the message thread
// while holding the lock.
class AppState : public juce::ValueTree::Listener
{
public:
    static AppState& getInstance();
    ~AppState() override;

    juce::CriticalSection& getLock() const noexcept { return stateLock; }

    // Tree (state tree)
    void createInitialState();
    juce::ValueTree getPresetsTree();
    void logStateSummary();

    // UI texts and status reports
    void setLoggedIn(bool loggedIn);
    bool isLoggedIn() const;
    void setSelectedPresetText(const juce::String& text);
    juce::String getSelectedPresetText() const;
    void setStatusCallback(const juce::String& text);
    juce::String getStatusCallback() const;
    void setPresetGenerationStatus(const juce::String& text);
    juce::String getPresetGenerationStatus() const;
    void setPresetAIChatOutput(const juce::String& text);
    juce::String getPresetAIChatOutput() const;
    void setAIRenderOutput(const juce::String& text);
    juce::String getAIRenderOutput() const;
    void setInstructionsText(const juce::String& text);
    juce::String getInstructionsText() const;
    void setAIOutputText(const juce::String& text);
    juce::String getAIOutputText() const;
    void setStatusText(const juce::String& text);
    juce::String getStatusText() const;

    // Logs the report at once; stores it in "status_callback" at once on the message thread, or posts
    // the store to the message thread from any other thread.
    void reportStatus(const juce::String& message, const juce::String& source = {});

    // Preset store
    void initPresetState();
    void addPreset(const juce::String& category, const juce::String& presetName,
                   const PresetParameters& parameters);
    juce::StringArray searchPresetNames(const juce::String& searchText) const;
    juce::String getPresetParameter(const juce::String& category, const juce::String& presetName,
                                    const juce::String& parameterKey) const;
    juce::String findPresetNameInCategory(const juce::String& category, const juce::String& firstPart,
                                          const juce::String& secondPart) const;

    // Reference curve and latest filter response
    void loadReferenceCurve();
    void setReferenceCurve(const juce::var& curve);
    juce::var getReferenceCurve() const;
    void setFilterResponse(const KAVOFilterProcessor::FilterResponse& response);
    // A copy: the stored response may be replaced by another thread at any time.
    KAVOFilterProcessor::FilterResponse getFilterResponse() const;

    // Tree listener: nothing to do here.
    void valueTreePropertyChanged(juce::ValueTree&, const juce::Identifier&) override {}
    void valueTreeChildAdded(juce::ValueTree&, juce::ValueTree&) override {}
    void valueTreeChildRemoved(juce::ValueTree&, juce::ValueTree&, int) override {}
    void valueTreeChildOrderChanged(juce::ValueTree&, int, int) override {}
    void valueTreeParentChanged(juce::ValueTree&) override {}

    // Guarded by getLock(). Public because subsystems walk the tree; hold the lock while doing so.
    KAVOFilterProcessor::FilterResponse lastFilterResponse;
    juce::ValueTree state;

private:
    AppState();

    juce::ValueTree getUiState() const;
    void setUiProperty(const juce::Identifier& property, const juce::var& value);
    juce::var getUiProperty(const juce::Identifier& property) const;
    juce::ValueTree findCategoryNode(const juce::String& category) const;

    mutable juce::CriticalSection stateLock;

    JUCE_DECLARE_NON_COPYABLE(AppState)
};
