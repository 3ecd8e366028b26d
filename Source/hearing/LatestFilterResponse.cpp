#include "hearing/LatestFilterResponse.h"

#include <algorithm>

void LatestFilterResponse::set(const FilterResponse& response)
{
    latest = response;
    // A listener may stop listening while it is told; one removed meanwhile is not told.
    const auto toTell = listeners;
    for (auto* listener : toTell)
        if (std::find(listeners.begin(), listeners.end(), listener) != listeners.end())
            listener->latestFilterResponseChanged(latest);
}

void LatestFilterResponse::addListener(Listener* listener)
{
    if (std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back(listener);
}

void LatestFilterResponse::removeListener(Listener* listener)
{
    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
}
