#pragma once

#include "hearing/FilterResponse.h"

#include <juce_core/juce_core.h>

#include <vector>

// The latest response handed over for display, and who shows it. Message thread only: responses
// computed elsewhere are posted here first.
class LatestFilterResponse
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void latestFilterResponseChanged(const FilterResponse& response) = 0;
    };

    LatestFilterResponse() = default;

    // Keeps the response and tells every listener, in the order they were added.
    void set(const FilterResponse& response);
    const FilterResponse& get() const noexcept { return latest; }

    void addListener(Listener* listener);
    void removeListener(Listener* listener);
    bool hasListeners() const noexcept { return !listeners.empty(); }

private:
    FilterResponse latest;
    std::vector<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE(LatestFilterResponse)
};
