/*
 * Stores the reference curve as an array on the state root and the last filter response as a
 * member, each read and written under stateLock. loadReferenceCurve converts the ReferenceData
 * curve and stores it through setReferenceCurve.
 */
#include "app/AppState.h"

#include "hearing/ReferenceData.h"

void AppState::loadReferenceCurve()
{
    juce::Logger::writeToLog("Loading reference curve from ReferenceData...");
    const auto curve = ReferenceData::getStandardReferenceCurve();

    juce::Array<juce::var> levels;
    if (!curve.empty())
    {
        // Only the levels are kept, in the curve's iteration order; the frequencies are dropped.
        for (const auto& [frequency, level] : curve)
            levels.add((double) level);
        juce::Logger::writeToLog("Reference curve loaded from ReferenceData with " +
                                 juce::String(levels.size()) + " points");
    }
    else
    {
        juce::Logger::writeToLog("Error: Standard reference curve is empty");
        // An empty source still leaves a 31-point array of zero levels, so readers always find an
        // array.
        for (int i = 0; i < 31; ++i)
            levels.add(0.0);
        juce::Logger::writeToLog("Created fallback flat reference curve with " + juce::String(levels.size()) +
                                 " points");
    }

    setReferenceCurve(juce::var(levels));
    juce::Logger::writeToLog("Reference curve stored in AppState successfully");
}

void AppState::setReferenceCurve(const juce::var& curve)
{
    {
        const juce::ScopedLock lock(stateLock);
        state.setProperty(AppStateIds::referenceCurve, curve, nullptr);
    }
    // Logged after the lock is released, so the log write does not hold stateLock.
    juce::Logger::writeToLog("Reference curve data set");
}

juce::var AppState::getReferenceCurve() const
{
    const juce::ScopedLock lock(stateLock);
    return state.getProperty(AppStateIds::referenceCurve);
}

void AppState::setFilterResponse(const FilterResponse& response)
{
    {
        const juce::ScopedLock lock(stateLock);
        lastFilterResponse = response;
    }
    juce::Logger::writeToLog("Stored filter response with " +
                             juce::String((int) response.frequencies.size()) + " points in AppState");
}

FilterResponse AppState::getFilterResponse() const
{
    const juce::ScopedLock lock(stateLock);
    // Returned by value while the lock is held, so the caller gets a complete response even while
    // a writer is running.
    return lastFilterResponse;
}
