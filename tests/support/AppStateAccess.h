#pragma once

#include "app/AppState.h"

namespace testsupport
{
// The state's private tree and latest response, for tests that check the tree's layout, watch a node
// or reset the state between tests. Hold the state's lock where other threads may run.
struct AppStateAccess
{
    static juce::ValueTree& tree(AppState& appState) { return appState.state; }
    static FilterResponse& latestResponse(AppState& appState) { return appState.lastFilterResponse; }
};
} // namespace testsupport
