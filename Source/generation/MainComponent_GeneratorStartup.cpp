// Preset generator start-up: the preset store, the process-wide filter-response callback and the feed
// of computed responses, through the latest-response model, into the page's graph.
#include "ui/MainComponent.h"

#include "app/AppState.h"
#include "hearing/FilterResponseUtilities.h"
#include "presets/FactoryPresetCatalog.h"

#include <algorithm>

namespace
{
// Sends every line of this start-up code's log output to the current juce::Logger.
void log(const juce::String& line)
{
    juce::Logger::writeToLog(line);
}

// The caller must keep index below the size of all three lists, because none of them is checked
// here.
juce::String describePoint(const KAVOFilterProcessor::FilterResponse& response, size_t index)
{
    return juce::String(response.frequencies[index]) +
           " Hz: L=" + juce::String(response.leftMagnitudes[index]) +
           " dB, R=" + juce::String(response.rightMagnitudes[index]) + " dB";
}

// The values must not be empty, since dereferencing the end iterator is undefined. For {-3, 2,
// 0.5} this gives "-3 to 2 dB".
juce::String describeRange(const std::vector<float>& values)
{
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    return juce::String(*low) + " to " + juce::String(*high) + " dB";
}

} // namespace

void MainComponent::initializeSubpresetCache()
{
    auto& appState = AppState::getInstance();
    // The AppState lock is held across the check and the populate step, so two callers cannot both
    // fill the store.
    const juce::ScopedLock stateLock(appState.getLock());

    // Any category at all counts as already initialised, and nothing is reloaded.
    if (const int categories = appState.getPresetsTree().getNumChildren(); categories > 0)
    {
        juce::Logger::writeToLog("Presets already initialized with " + juce::String(categories) +
                                 " categories");
        return;
    }

    juce::Logger::writeToLog("Initializing preset data in AppState from embedded data...");
    FactoryPresetCatalog::populateAppState();

    const auto presets = appState.getPresetsTree();
    int total = 0;
    // Stays 0 when there is no "limiter" category. If several categories carry that name, the last
    // one counted wins.
    int limiter = 0;
    for (const auto& category : presets)
    {
        total += category.getNumChildren();
        if (category.getProperty(AppStateIds::name).toString() == "limiter")
            limiter = category.getNumChildren();
    }

    juce::Logger::writeToLog("Preset subpreset cache maincomp initialization complete: " +
                             juce::String(presets.getNumChildren()) + " categories, " + juce::String(total) +
                             " total presets, " + juce::String(limiter) + " limiter presets");
}

void MainComponent::installFilterResponseCallback()
{
    // This is one process-wide callback shared by every window. Responses reach individual windows
    // only through latestFilterResponse's listeners.
    FilterResponseUtilities::setGlobalFilterResponseCallback(&MainComponent::filterResponseUpdateCallback);
}

void MainComponent::registerForFilterResponseCallback()
{
    // From now on, each response set on the shared model reaches this window's
    // latestFilterResponseChanged.
    latestFilterResponse().addListener(this);
    log("MainComponent instance registered for filter response callback");
}

LatestFilterResponse& MainComponent::latestFilterResponse()
{
    // Outlives every window: each one stops listening in its destructor.
    static LatestFilterResponse latest;
    return latest;
}

// Called on the message thread, because the model is only set inside the callAsync in
// filterResponseUpdateCallback.
void MainComponent::latestFilterResponseChanged(const FilterResponse& response)
{
    updateFilterResponseGraph(response);
    filterResponseGraph.repaint();
    log("Filter response graph updated via callback (on main thread)");
}

void MainComponent::filterResponseUpdateCallback(const KAVOFilterProcessor::FilterResponse& response)
{
    // Any thread, possibly with AppState's lock held: log, post a copy and return. The copy becomes the
    // latest response on the message thread, where the open window listens for it.
    log("Filter response callback triggered with " + juce::String((int) response.frequencies.size()) +
        " points");
    log("======== COMPLETE FREQUENCY ARRAY IN CALLBACK ========");
    // Logs every frequency, so a large response produces one log line per point.
    for (size_t i = 0; i < response.frequencies.size(); ++i)
        log("  frequencies[" + juce::String((int) i) + "] = " + juce::String(response.frequencies[i]));
    log("===================================================");

    // The response is captured by value, so the posted step does not depend on the caller's object
    // outliving it.
    juce::MessageManager::callAsync(
        [response]
        {
            auto& latest = latestFilterResponse();
            // With no window listening, the response is dropped and the model keeps its previous
            // value.
            if (!latest.hasListeners())
            {
                log("ERROR: Could not find MainComponent instance for filter response callback");
                return;
            }
            latest.set(response);
        });

    log("Filter response update scheduled on main thread");
}

void MainComponent::updateFilterResponseGraph(const KAVOFilterProcessor::FilterResponse& response)
{
    const auto numPoints = response.frequencies.size();
    log("=== FILTER RESPONSE UPDATE ====");
    log("updateFilterResponseGraph called with " + juce::String((int) numPoints) + " frequency points");

    // If any list is empty, nothing is drawn and the graph keeps its previous response.
    if (response.frequencies.empty() || response.leftMagnitudes.empty() || response.rightMagnitudes.empty())
    {
        log("WARNING: Empty filter response data received");
        return;
    }

    // Shorter magnitude lists would make the point lines read past their ends.
    const auto numComplete =
        std::min({numPoints, response.leftMagnitudes.size(), response.rightMagnitudes.size()});
    // With 200 frequencies but 3 left magnitudes, numComplete is 3, so only 3 points are listed.
    const auto numListed = std::min<size_t>(5, numComplete);
    log("First " + juce::String((int) numListed) + " data points:");
    for (size_t i = 0; i < numListed; ++i)
        log("  Point " + juce::String((int) i) + ": " + describePoint(response, i));

    // For 11 complete points, the middle point is index 5 and the last is index 10. If a magnitude
    // list is short, both of these lines are skipped.
    if (numPoints > 10 && numComplete == numPoints)
    {
        log("Middle point: " + describePoint(response, numPoints / 2));
        log("Last point: " + describePoint(response, numPoints - 1));
    }
    // Each range covers the whole magnitude list on its own, independent of numComplete; the check
    // above has already made both lists non-empty.
    if (numPoints > 1)
        log("Magnitude ranges: L=" + describeRange(response.leftMagnitudes) +
            ", R=" + describeRange(response.rightMagnitudes));

    filterResponseGraph.setFilterResponse(response);

    // The graph belongs to two pages; elsewhere it keeps the response without covering another page.
    const bool pageShowsGraph =
        AppState::getInstance().isLoggedIn() && (currentView == PresetGenerator || currentView == Account);
    filterResponseGraph.setVisible(pageShowsGraph);

    // Reapplying the graph's current bounds leaves its geometry unchanged. toFront(false) raises
    // it above its siblings without taking keyboard focus.
    const auto bounds = filterResponseGraph.getBounds();
    log("Graph already visible, preserving bounds: " + juce::String(bounds.getX()) + "," +
        juce::String(bounds.getY()) + " " + juce::String(bounds.getWidth()) + "x" +
        juce::String(bounds.getHeight()));
    filterResponseGraph.setBounds(bounds);
    filterResponseGraph.toFront(false);

    log("Graph dimensions: " + juce::String(bounds.getX()) + "," + juce::String(bounds.getY()) + " size " +
        juce::String(bounds.getWidth()) + "x" + juce::String(bounds.getHeight()));
    log("Graph visible: " + juce::String(filterResponseGraph.isVisible() ? "true" : "false"));
    filterResponseGraph.repaint();
    log("Filter response graph updated and repositioned successfully");
    log("=================================");
}
