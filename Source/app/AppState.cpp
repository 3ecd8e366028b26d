/*
 * Holds the singleton's ValueTree and counts its changes. The constructor builds the tree, then
 * makes the state its own listener. Each callback moves one or both of two counters: one for the
 * profile list and one for what an analysis reads, chosen by which child of the root the change
 * sits under. getProfileIndex and getPresetIndex pass the matching counter, with the node, to each
 * index's update.
 */
#include "app/AppState.h"

AppState& AppState::getInstance()
{
    // Constructed on the first call, with thread-safe initialisation, and kept until process exit.
    static AppState instance;
    return instance;
}

AppState::AppState()
{
    // The state lives until process exit. Creating one parameter object here makes JUCE's leak counter
    // for that type outlive the state, so the presets still held at exit are not reported as leaks.
    {
        const juce::DynamicObject::Ptr warmUp(new juce::DynamicObject());
    }

    // The listener is added once the tree is built, so building it moves no counter. Later calls
    // of createInitialState keep it: assigning to a ValueTree that has listeners moves them to the
    // new tree and calls valueTreeRedirected.
    createInitialState();
    const juce::ScopedLock lock(stateLock);
    state.addListener(this);
}

AppState::~AppState()
{
    const juce::ScopedLock lock(stateLock);
    state.removeListener(this);
}

void AppState::createInitialState()
{
    {
        const juce::ScopedLock lock(stateLock);
        // The indexes and the cache hold nodes of the old tree: let it go with them now rather than at
        // the next lookup.
        scanCache.clear();
        profileIndex = ProfileListIndex();
        presetIndex = PresetStoreIndex();
        // Once the listener is attached, replacing the root here also bumps both counters through
        // valueTreeRedirected.
        state = juce::ValueTree(AppStateIds::root);
        state.appendChild(juce::ValueTree(AppStateIds::presets), nullptr);
        state.appendChild(juce::ValueTree(AppStateIds::hearingProfiles), nullptr);

        juce::ValueTree ui(AppStateIds::uiState);
        ui.setProperty(AppStateIds::profileMode, 0, nullptr);
        // Every UI text starts as an empty string and the login flag as false, so each property
        // exists from the start.
        for (const auto* id : {&AppStateIds::statusText, &AppStateIds::aiOutputText,
                               &AppStateIds::instructionsText, &AppStateIds::aiRenderOutput,
                               &AppStateIds::presetAIChatOutput, &AppStateIds::presetGenerationStatus,
                               &AppStateIds::statusCallback, &AppStateIds::selectedPresetText})
            ui.setProperty(*id, juce::String(), nullptr);
        ui.setProperty(AppStateIds::isLoggedIn, false, nullptr);
        state.appendChild(ui, nullptr);
    }

    loadReferenceCurve();
}

void AppState::noteTreeChange(const juce::ValueTree& changed)
{
    // A child added, removed or reordered directly under the root may change either list, so both
    // counters move.
    if (changed == state)
    {
        ++profileListVersion;
        ++analysisInputsVersion;
        return;
    }

    // Climbs to the ancestor just below the root. A property of a PROFILE node under
    // hearingProfiles stops at hearingProfiles and bumps only profileListVersion, while changes
    // under uiState bump neither.
    auto top = changed;
    for (auto parent = top.getParent(); parent.isValid() && parent != state; parent = top.getParent())
        top = parent;
    if (top.hasType(AppStateIds::hearingProfiles))
        ++profileListVersion;
    else if (top.hasType(AppStateIds::presets))
        ++analysisInputsVersion;
}

void AppState::valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property)
{
    // Of the root's own properties only the reference curve goes into an analysis.
    if (tree == state)
    {
        if (property == AppStateIds::referenceCurve)
            ++analysisInputsVersion;
        return;
    }
    noteTreeChange(tree);
}

void AppState::valueTreeChildAdded(juce::ValueTree& parent, juce::ValueTree&)
{
    noteTreeChange(parent);
}

void AppState::valueTreeChildRemoved(juce::ValueTree& parent, juce::ValueTree&, int)
{
    noteTreeChange(parent);
}

void AppState::valueTreeChildOrderChanged(juce::ValueTree& parent, int, int)
{
    noteTreeChange(parent);
}

// A redirect swaps the whole tree, so everything kept by either counter goes stale.
void AppState::valueTreeRedirected(juce::ValueTree&)
{
    ++profileListVersion;
    ++analysisInputsVersion;
}

// Takes no lock itself, so callers hold stateLock, which guards the index; the index is mutable so
// const lookups can refresh it.
ProfileListIndex& AppState::getProfileIndex() const
{
    profileIndex.update(getProfilesNode(), profileListVersion.load());
    return profileIndex;
}

PresetStoreIndex& AppState::getPresetIndex() const
{
    // Keyed by analysisInputsVersion, so a change of the reference curve also counts as a change
    // for the preset index.
    presetIndex.update(state.getChildWithName(AppStateIds::presets), analysisInputsVersion.load());
    return presetIndex;
}

juce::ValueTree AppState::getPresetsTree()
{
    const juce::ScopedLock lock(stateLock);
    return state.getChildWithName(AppStateIds::presets);
}

void AppState::addStateListener(juce::ValueTree::Listener* listener)
{
    const juce::ScopedLock lock(stateLock);
    state.addListener(listener);
}

void AppState::removeStateListener(juce::ValueTree::Listener* listener)
{
    const juce::ScopedLock lock(stateLock);
    state.removeListener(listener);
}

juce::ValueTree AppState::getUiState() const
{
    return state.getChildWithName(AppStateIds::uiState);
}

void AppState::logStateSummary()
{
    // Held through all the logging, so every count below comes from one tree with no reset between
    // lines.
    const juce::ScopedLock lock(stateLock);
    auto log = [](const juce::String& line) { juce::Logger::writeToLog(line); };

    // Zero when the property is missing or is not an array.
    auto arraySize = [this](const juce::Identifier& id)
    {
        const auto* array = state.getProperty(id).getArray();
        return array != nullptr ? array->size() : 0;
    };

    log("\n==== AppState Structure Summary ====");
    log("Root state: " + state.getType().toString());
    log("Total child nodes: " + juce::String(state.getNumChildren()));
    log("Reference curve: " + juce::String(arraySize(AppStateIds::referenceCurve)) +
        " points (ID: " + AppStateIds::referenceCurve.toString() + ")");

    const auto presets = state.getChildWithName(AppStateIds::presets);
    int totalPresets = 0;
    // Categories are the children of presets, and presets are the children of each category.
    for (const auto& category : presets)
        totalPresets += category.getNumChildren();
    log("Presets: " + juce::String(presets.getNumChildren()) + " categories, " + juce::String(totalPresets) +
        " total presets");
    for (const auto& category : presets)
        log("  Category: '" + category.getProperty(AppStateIds::name).toString() + "' - " +
            juce::String(category.getNumChildren()) + " presets");

    const auto profiles = state.getChildWithName(AppStateIds::hearingProfiles);
    // Any other category text, including a missing property, counts as other; that line is printed
    // only when it is nonzero.
    int server = 0, user = 0, factory = 0, other = 0;
    for (const auto& profile : profiles)
    {
        const auto category = profile.getProperty(AppStateIds::category).toString();
        if (category == "Server")
            ++server;
        else if (category == "User")
            ++user;
        else if (category == "Factory")
            ++factory;
        else
            ++other;
    }
    log("Hearing profiles: " + juce::String(profiles.getNumChildren()) + " total profiles");
    log("  Server profiles: " + juce::String(server));
    log("  User profiles: " + juce::String(user));
    log("  Factory profiles: " + juce::String(factory));
    if (other > 0)
        log("  Other profiles: " + juce::String(other));

    log("UI state: Profile mode = " + juce::String((int) getUiState().getProperty(AppStateIds::profileMode)));
    // These selection ids are root properties, not uiState's; an unset one logs an empty text.
    log("  Newest profile: " + state.getProperty(AppStateIds::newestProfile).toString());
    log("  Random profile: " + state.getProperty(AppStateIds::randomProfile).toString());
    log("  Factory profile: " + state.getProperty(AppStateIds::factoryProfile).toString());
    log("  Active profile 1: " + state.getProperty(AppStateIds::activeProfile1).toString());
    log("  Active profile 2: " + state.getProperty(AppStateIds::activeProfile2).toString());
    log("  Hearing loss P1: " + juce::String(arraySize(AppStateIds::hearingLossP1)) +
        " points (ID: " + AppStateIds::hearingLossP1.toString() + ")");
    log("  Hearing loss P2: " + juce::String(arraySize(AppStateIds::hearingLossP2)) +
        " points (ID: " + AppStateIds::hearingLossP2.toString() + ")");
    log("==== End AppState Structure Summary ====");
}
