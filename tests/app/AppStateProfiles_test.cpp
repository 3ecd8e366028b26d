/*
 * Tests the hearing-profile side of the shared AppState singleton. addHearingProfile turns a
 * HearingProfileData record and a file's modification time into a node of the profiles tree.
 * findHearingProfile, getHearingProfileData and getProfileDriveValue read that tree back.
 * initHearingProfileState rebuilds it from the library folders on disk, and the selection methods
 * choose the newest, random and factory profiles for the two active slots. Much of the checking is
 * done on log lines caught by LogCapture, and any test that walks the tree itself first holds
 * appState.getLock().
 */
#include "app/AppLogging.h"
#include "app/AppState.h"
#include "hearing/HearingProfileUtilities.h"
#include "platform/ThreadRandom.h"
#include "support/AppStateAccess.h"
#include "support/HearingProfileFiles.h"
#include "support/LogCapture.h"
#include "support/PosixOnly.h"
#include "support/TempRoots.h"
#include "support/UnreadableFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <mutex>
#include <set>
#include <string>

using namespace testsupport;

namespace
{
// Fills only the path, drive and name. The name is the text after the last forward slash, then
// after the last backslash, so "Server/account/Test1" gives "Test1" and "Other\Legacy\Beta" gives
// "Beta".
HearingProfileData makeRecord(const juce::String& profilePath, float drive = 0.0f)
{
    HearingProfileData record;
    record.profilePath = profilePath;
    record.name =
        profilePath.fromLastOccurrenceOf("/", false, false).fromLastOccurrenceOf("\\", false, false);
    record.driveValue = drive;
    return record;
}

// What a BufferedOutput wrote out, as one text.
std::mutex writtenLock;
// Collects the bytes handed to recordWritten; writtenLock guards every append and every read or
// clear the tests make.
std::string written;

// Writer callback for BufferedOutput. The stream argument is ignored, so everything lands in one
// text in arrival order.
void recordWritten(BufferedOutput::Stream, const char* data, std::size_t size) noexcept
{
    const std::lock_guard<std::mutex> guard(writtenLock);
    written.append(data, size);
}

class AppStateProfiles : public ::testing::Test
{
protected:
    // The AppState reached through getInstance, the same object for every fixture in this file.
    AppState& appState = AppState::getInstance();

    // Adds a node whose modification time is the given value (the file exists only for its time).
    void addProfile(const juce::String& profilePath, juce::int64 modificationTimeMs = 0,
                    const juce::String& name = {})
    {
        auto record = makeRecord(profilePath);
        if (name.isNotEmpty())
            record.name = name;
        juce::File timeSource;
        // A time of 0 leaves timeSource a default File and writes nothing. Any other time gets its
        // own numbered file under times/, so two profiles never share the file whose time they
        // take.
        if (modificationTimeMs != 0)
        {
            timeSource = writeTextFile(roots.temp(), "times/" + juce::String(++fileCounter) + ".txt", "x");
            timeSource.setLastModificationTime(juce::Time(modificationTimeMs));
        }
        appState.addHearingProfile(timeSource, record);
    }

    juce::String pathOf(const juce::ValueTree& node) const
    {
        return node.isValid() ? node.getProperty(AppStateIds::profilePath).toString()
                              : juce::String("<none>");
    }

    // Reads a property of the root state tree, such as newestProfile or randomProfile, while
    // holding the state lock.
    juce::String rootText(const juce::Identifier& id) const
    {
        const juce::ScopedLock lock(appState.getLock());
        return testsupport::AppStateAccess::tree(appState).getProperty(id).toString();
    }

    TempRoots roots;
    ScopedProfileStateReset stateReset;
    // Numbers the time-source files so each name under times/ is new.
    int fileCounter = 0;
};

TEST_F(AppStateProfiles, NodeCarriesTheRecordAndComesBackWhole)
{
    auto record = makeRecord("Server/account/Test1", 5.25f);
    record.medianLossLowRange = 1.5f;
    record.medianLossMidRange = 2.5f;
    record.medianLossHighRange = 3.5f;
    record.medianLossCriticalRange = 4.5f;
    record.maxLoss = 9.0f;
    record.avgLoss = 0.25f;
    record.limiterCategory = 2;
    record.limiterCategoryDir = "4-7dBCorr";
    record.driveAnalysisDetails = "not stored";
    record.freqReducedClean = {125.0f, 250.0f};
    record.rightResultsClean = {30.0f, 20.0f};
    record.leftResultsClean = {31.0f, 21.0f};
    record.leftHearingLossData = {2.7f, 3.4f};
    record.rightHearingLossData = {1.7f, 2.4f};

    // The file exists only to carry the modification time that is copied into the node.
    const auto file = writeTextFile(roots.temp(), "p.csv", "x");
    file.setLastModificationTime(juce::Time((juce::int64) 1700000000000));
    appState.addHearingProfile(file, record);

    {
        const juce::ScopedLock lock(appState.getLock());
        const auto node = appState.getHearingProfilesTree().getChild(0);
        ASSERT_EQ(node.getType(), AppStateIds::profileNode);
        // The node keeps its properties in this order. The category is derived from the path's
        // first segment, and every loss figure is packed into one profileData object.
        const juce::Identifier expectedOrder[] = {
            AppStateIds::name,       AppStateIds::profilePath, AppStateIds::modificationTime,
            AppStateIds::driveValue, AppStateIds::category,    AppStateIds::profileData};
        ASSERT_EQ(node.getNumProperties(), 6);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(node.getPropertyName(i), expectedOrder[i]);
        EXPECT_EQ((juce::int64) node.getProperty(AppStateIds::modificationTime), (juce::int64) 1700000000000);
        EXPECT_EQ(node.getProperty(AppStateIds::category).toString(), "Server");
        auto* data = node.getProperty(AppStateIds::profileData).getDynamicObject();
        ASSERT_NE(data, nullptr);
        const char* keys[] = {"medianLossLowRange",
                              "medianLossMidRange",
                              "medianLossHighRange",
                              "medianLossCriticalRange",
                              "maxLoss",
                              "avgLoss",
                              "limiterCategory",
                              "limiterCategoryDir",
                              "freqReducedClean",
                              "rightResultsClean",
                              "leftResultsClean",
                              "leftHearingLossData",
                              "rightHearingLossData"};
        // Of the fields set above, driveAnalysisDetails is the only one stored neither as a node
        // property nor in profileData, which is why it comes back empty below.
        ASSERT_EQ(data->getProperties().size(), 13);
        for (int i = 0; i < 13; ++i)
            EXPECT_EQ(data->getProperties().getName(i).toString(), keys[i]);
    }

    // Looked up by "Test1.csv": the extension is dropped and the name matches, yet the record's
    // profilePath is the id exactly as passed, not the node's path.
    const auto back = appState.getHearingProfileData("Test1.csv");
    EXPECT_EQ(back.name, "Test1");
    EXPECT_EQ(back.profilePath, "Test1.csv") << "the id as the caller gave it";
    EXPECT_EQ(back.medianLossLowRange, 1.5f);
    EXPECT_EQ(back.medianLossCriticalRange, 4.5f);
    EXPECT_EQ(back.maxLoss, 9.0f);
    EXPECT_EQ(back.avgLoss, 0.25f);
    EXPECT_EQ(back.limiterCategory, 2);
    EXPECT_EQ(back.limiterCategoryDir, "4-7dBCorr");
    EXPECT_EQ(back.driveValue, 5.25f);
    EXPECT_TRUE(back.driveAnalysisDetails.isEmpty());
    EXPECT_EQ(back.freqReducedClean, record.freqReducedClean);
    EXPECT_EQ(back.rightResultsClean, record.rightResultsClean);
    EXPECT_EQ(back.leftResultsClean, record.leftResultsClean);
    EXPECT_EQ(back.leftHearingLossData, record.leftHearingLossData);
    EXPECT_EQ(back.rightHearingLossData, record.rightHearingLossData);

    // An id that matches nothing gives a record with an empty name, zero limiterCategory and empty
    // arrays.
    const auto missing = appState.getHearingProfileData("nothing-like-it");
    EXPECT_TRUE(missing.name.isEmpty());
    EXPECT_EQ(missing.limiterCategory, 0);
    EXPECT_TRUE(missing.freqReducedClean.isEmpty());
}

TEST_F(AppStateProfiles, CategoryFollowsThePathPrefix)
{
    // Only "Server", "User" and "Factory", in exact case and followed by either separator, give a
    // category. Lowercase "server", the longer "Serverless" and a bare name all give "Other".
    const std::pair<const char*, const char*> cases[] = {
        {"Server/account/a", "Server"}, {"Server\\account\\b", "Server"}, {"User/Default/c", "User"},
        {"User\\Beta\\d", "User"},      {"Factory/Default/e", "Factory"}, {"Factory\\Default\\f", "Factory"},
        {"server/account/g", "Other"},  {"Serverless/h", "Other"},        {"i", "Other"},
    };
    // Nodes are appended in call order, so child i is checked against case i.
    for (const auto& [path, category] : cases)
        addProfile(path);

    const juce::ScopedLock lock(appState.getLock());
    const auto list = appState.getHearingProfilesTree();
    ASSERT_EQ(list.getNumChildren(), (int) std::size(cases));
    for (int i = 0; i < list.getNumChildren(); ++i)
        EXPECT_EQ(list.getChild(i).getProperty(AppStateIds::category).toString(), cases[i].second)
            << cases[i].first;
}

TEST_F(AppStateProfiles, LookupAcceptsEveryIdForm)
{
    addProfile("Server/account/Test1");
    addProfile("User/Default/Test1");
    addProfile("Factory/Default/h_factory_09");
    addProfile("Factory/Default/h_factory_10");
    addProfile("User/Default/Alpha");
    addProfile("Other\\Legacy\\Beta");
    addProfile(juce::CharPointer_UTF8("User/Default/M\xc3\xbcller"));

    struct Case
    {
        const char* id;
        const char* expectedPath; // "<none>" for no match
        const char* logLine;
    };
    // Each id comes with the node it should resolve to and one log line naming the rule that
    // decided it. A ".csv" ending is dropped in any case. A category prefix matches without case
    // and limits the name search, so "User/h_factory_09" fails although a Factory node has that
    // name. A long absolute path is cut to its base name. Names then match exactly, then as a
    // prefix either way ("Alp", "alphabet"), then as contained text ("lph"), all without case,
    // non-ASCII letters included.
    const Case cases[] = {
        {"", "<none>", "ERROR: Empty profile identifier provided"},
        {"Server/account/Test1", "Server/account/Test1", "Returning exact path match: Server/account/Test1"},
        {"Server/account/Test1.csv", "Server/account/Test1",
         "Removed .csv extension, using: Server/account/Test1"},
        {"Factory/Default/h_factory_09.CSV", "Factory/Default/h_factory_09",
         "Returning exact path match: Factory/Default/h_factory_09"},
        {"SERVER/account/Test1", "Server/account/Test1",
         "Extracted category from forward slash path: SERVER"},
        {"User/Test1", "User/Default/Test1", "Returning exact name match: Test1 from category: User"},
        {"Factory\\Default\\h_factory_10", "Factory/Default/h_factory_10",
         "Extracted category from backslash path: Factory"},
        {"Other\\Legacy\\Beta", "Other\\Legacy\\Beta", "Returning exact path match: Other\\Legacy\\Beta"},
        {"h_factory_10.csv", "Factory/Default/h_factory_10",
         "Returning exact name match: h_factory_10 from category: Factory"},
        {"/home/me/lib/profile/Factory/Default/h_factory_10.csv", "Factory/Default/h_factory_10",
         "Extracted base name from forward slash path: h_factory_10"},
        {"User/h_factory_09", "<none>",
         "ERROR: Could not find any matching hearing profile for: User/h_factory_09"},
        {"Alp", "User/Default/Alpha", "Returning partial name match: Alpha"},
        {"alphabet", "User/Default/Alpha", "Returning partial name match: Alpha"},
        {"lph", "User/Default/Alpha", "Returning contains name match: Alpha"},
        {"ALP", "User/Default/Alpha", "Returning partial name match: Alpha"},
        {"aLpHaBeT", "User/Default/Alpha", "Returning partial name match: Alpha"},
        {"LPH", "User/Default/Alpha", "Returning contains name match: Alpha"},
        {"xALPHAx", "User/Default/Alpha", "Returning contains name match: Alpha"},
        {"m\xc3\xbc", "User/Default/M\xc3\xbcller", "Returning partial name match: M\xc3\xbcller"},
        {"\xc3\xbcLL", "User/Default/M\xc3\xbcller", "Returning contains name match: M\xc3\xbcller"},
        {"zzz", "<none>", "ERROR: Could not find any matching hearing profile for: zzz"},
    };
    for (const auto& c : cases)
    {
        // A fresh capture per case, so a line logged for one id cannot satisfy the next.
        LogCapture log;
        const juce::String id(juce::CharPointer_UTF8(c.id));
        EXPECT_EQ(pathOf(appState.findHearingProfile(id)),
                  juce::String(juce::CharPointer_UTF8(c.expectedPath)))
            << c.id;
        EXPECT_TRUE(log.contains(juce::CharPointer_UTF8(c.logLine))) << c.id << " should log " << c.logLine;
    }
}

// A lookup logs every node it matches, by the first rule that applies, in list order: nodes found by
// their path, by a name inside the searched name or one holding it (ignoring case), and nodes whose texts
// are not all ASCII.
TEST_F(AppStateProfiles, LookupLogsEveryMatchingNodeInListOrder)
{
    // Nine nodes in this order: two named Alpha at the same path, and one whose given name differs
    // from its path's last segment, so a search can meet each rule more than once.
    addProfile("User/Default/Alpha");
    addProfile("User/Default/alp");
    addProfile("Server/account/ALPHABET");
    addProfile("User/Default/Beta");
    addProfile("Other/xalphax");
    addProfile(juce::CharPointer_UTF8("User/Default/\xc3\xa4lpha"));
    addProfile("User/Default/Alpha", 0, "Alpha");
    addProfile("User/Default/lph");
    addProfile("Other/Gamma", 0, juce::CharPointer_UTF8("Alpha \xc3\xa4"));

    struct Case
    {
        const char* id;
        std::vector<const char*> lines; // the lines from the first match on
    };
    // For "alpha", both Alpha nodes match as partial, as do "alp" (its name starts the id),
    // ALPHABET (the id starts it) and the last node. "xalphax" matches by containing the id, and
    // "lph" by being contained in it. Beta and the node whose name starts with a non-ASCII letter
    // are not logged, and the first match, Alpha, is returned. For "Server/x/PH", every name
    // containing "ph" is logged whatever its category.
    const Case cases[] = {
        {"alpha",
         {"Found profile with partial name match: Alpha", "Found profile with partial name match: alp",
          "Found profile with partial name match: ALPHABET",
          "Found profile with contains name match: xalphax", "Found profile with partial name match: Alpha",
          "Found profile with contains name match: lph",
          "Found profile with partial name match: Alpha \xc3\xa4", "Returning partial name match: Alpha"}},
        {"User/Default/Alpha",
         {"Found profile with exact path match: User/Default/Alpha",
          "Found profile with partial name match: alp", "Found profile with partial name match: ALPHABET",
          "Found profile with contains name match: xalphax",
          "Found profile with exact path match: User/Default/Alpha",
          "Found profile with contains name match: lph",
          "Found profile with partial name match: Alpha \xc3\xa4",
          "Returning exact path match: User/Default/Alpha"}},
        {"Server/x/PH",
         {"Found profile with contains name match: Alpha", "Found profile with contains name match: ALPHABET",
          "Found profile with contains name match: xalphax",
          "Found profile with contains name match: \xc3\xa4lpha",
          "Found profile with contains name match: Alpha", "Found profile with contains name match: lph",
          "Found profile with contains name match: Alpha \xc3\xa4", "Returning contains name match: Alpha"}},
        {"\xc3\xa4LPHA",
         {"Found profile with partial name match: \xc3\xa4lpha",
          "Found profile with contains name match: lph", "Returning partial name match: \xc3\xa4lpha"}},
        {"eta", {"Found profile with contains name match: Beta", "Returning contains name match: Beta"}},
        {"gamma", {"ERROR: Could not find any matching hearing profile for: gamma"}},
    };
    for (const auto& c : cases)
    {
        LogCapture log;
        appState.findHearingProfile(juce::CharPointer_UTF8(c.id));
        auto logged = log.lines();
        // Lines before the first "Found " or "ERROR" line are skipped, so only the match lines and
        // the final verdict are compared.
        const auto firstMatch = std::find_if(
            logged.begin(), logged.end(),
            [](const juce::String& line) { return line.startsWith("Found ") || line.startsWith("ERROR"); });
        std::vector<juce::String> expected;
        for (const auto* line : c.lines)
            expected.emplace_back(juce::CharPointer_UTF8(line));
        EXPECT_EQ(std::vector<juce::String>(firstMatch, logged.end()), expected) << c.id;
    }
}

TEST_F(AppStateProfiles, SameNameInTwoFoldersIsDrawnAtRandomUnlessTheCategoryIsGiven)
{
    addProfile("Server/account/Test1");
    addProfile("User/Default/Test1");

    // A fixed seed makes the 40 draws repeatable. The test expects both same-named nodes among
    // them, while a category in the id, even in lowercase, narrows every pick to the User node.
    platform::seedThreadRandom(42);
    std::set<juce::String> seen;
    for (int i = 0; i < 40; ++i)
        seen.insert(pathOf(appState.findHearingProfile("Test1")));
    EXPECT_EQ(seen, (std::set<juce::String>{"Server/account/Test1", "User/Default/Test1"}));

    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(pathOf(appState.findHearingProfile("user/Test1")), "User/Default/Test1");
}

TEST_F(AppStateProfiles, EmptyStateAndNamelessNodes)
{
    {
        LogCapture log;
        // With no nodes at all, the lookup fails early with its own error line.
        EXPECT_FALSE(appState.findHearingProfile("anything").isValid());
        EXPECT_TRUE(log.contains("ERROR: No hearing profiles found in state"));
    }

    addProfile("User/Default/Named");
    addProfile("Other/x");
    {
        const juce::ScopedLock lock(appState.getLock());
        // Child 1 is "Other/x". Clearing its name leaves a node whose empty name is a prefix of
        // every id, so it catches "unrelated" while "Named" still finds its own node.
        appState.getHearingProfilesTree().getChild(1).setProperty(AppStateIds::name, "", nullptr);
    }
    EXPECT_EQ(pathOf(appState.findHearingProfile("Named")), "User/Default/Named");
    EXPECT_EQ(pathOf(appState.findHearingProfile("unrelated")), "Other/x")
        << "an empty name is a prefix of anything";
}

TEST_F(AppStateProfiles, DriveLookupMatchesThePathExactly)
{
    // Two nodes share one path and have no time file. getProfileDriveValue compares the whole id
    // with the path exactly, so the first node's drive wins, and every altered form (case,
    // separator, extension or bare name) gives 0.
    appState.addHearingProfile({}, makeRecord("Factory/Default/h_factory_09", 7.5f));
    appState.addHearingProfile({}, makeRecord("Factory/Default/h_factory_09", 1.0f));

    const std::pair<const char*, float> cases[] = {
        {"Factory/Default/h_factory_09", 7.5f}, // first node wins
        {"Factory\\Default\\h_factory_09", 0.0f},
        {"factory/Default/h_factory_09", 0.0f},
        {"Factory/Default/h_factory_09.csv", 0.0f},
        {"h_factory_09", 0.0f},
        {"", 0.0f},
    };
    for (const auto& [id, drive] : cases)
        EXPECT_EQ(appState.getProfileDriveValue(id), drive) << id;
}

// Library on disk: the load, its order, the swap and the choice of profiles that follows it.
class AppStateProfileLoad : public AppStateProfiles
{
protected:
    // Each load test starts with the drive limiter presets in place, since the load reads drive
    // values from them.
    void SetUp() override { addDriveLimiterPresets(); }

    juce::File shared() const { return roots.shared(); }
};

TEST_F(AppStateProfileLoad, LoadsBothLibraryTreesAndChoosesProfiles)
{
    // Four profiles go under lib/profile, two with modification times so one is clearly newest. A
    // header-only CSV goes in the separate profile tree, and a .txt file is expected to be
    // ignored: five profile files in all.
    writeLibraryProfile(shared(), "Server/account/Older", referenceRows(), 1600000000000);
    writeLibraryProfile(shared(), "User/Default/Newer", referenceRows(10, 10), 1700000000000);
    writeLibraryProfile(shared(), "Factory/Default/h_factory_09", referenceRows(20, 20));
    writeLibraryProfile(shared(), "Factory/Default/h_factory_10", referenceRows(15, 15));
    writeTextFile(shared().getChildFile("profile"), "Other/Legacy.csv", "header only\r\n");
    writeTextFile(shared().getChildFile("lib/profile"), "User/Default/notes.txt", "not a profile");

    LogCapture log;
    appState.initHearingProfileState();

    EXPECT_TRUE(log.contains("Found 5 hearing profile files"));
    EXPECT_TRUE(log.contains("Hearing profile state initialization complete: 5 total profiles"));
    {
        const juce::ScopedLock lock(appState.getLock());
        const auto list = appState.getHearingProfilesTree();
        ASSERT_EQ(list.getNumChildren(), 5);
        EXPECT_EQ(pathOf(list.getChild(0)), profileId("Other/Legacy")) << "the \"profile\" tree comes first";
    }

    // These drives come from the limiter presets added in SetUp, so they are checked only to a
    // tolerance.
    EXPECT_NEAR(appState.getProfileDriveValue(profileId("User/Default/Newer")), 5.2750072f, 1e-6);
    EXPECT_NEAR(appState.getProfileDriveValue(profileId("Factory/Default/h_factory_09")), 8.2 + 2.8 * 0.2,
                1e-3);
    EXPECT_EQ(appState.getHearingProfileData("Newer").limiterCategory, 2);
    // The header-only file still becomes a node, just with no frequency rows.
    EXPECT_EQ(appState.getHearingProfileData("Legacy").freqReducedClean.size(), 0);

    // Newest mode after a load: profile 1 the newest user profile, profile 2 factory profile 10.
    EXPECT_EQ(appState.getActiveHearingProfile1(), profileId("User/Default/Newer"));
    EXPECT_EQ(appState.getActiveHearingProfile2(), profileId("Factory/Default/h_factory_10"));
    EXPECT_EQ(appState.getFactoryHearingProfile(), profileId("Factory/Default/h_factory_10"));
    EXPECT_EQ(rootText(AppStateIds::randomProfile), profileId("Factory/Default/h_factory_10"));
    EXPECT_EQ(rootText(AppStateIds::newestProfile), profileId("User/Default/Newer"));

    // A rescan that finds nothing empties the list and keeps the choices.
    shared().getChildFile("lib/profile").deleteRecursively();
    shared().getChildFile("profile").deleteRecursively();
    LogCapture emptyLog;
    appState.initHearingProfileState();
    EXPECT_TRUE(emptyLog.contains("Error: No hearing profile files found"));
    EXPECT_EQ(appState.getHearingProfilesTree().getNumChildren(), 0);
    EXPECT_EQ(appState.getActiveHearingProfile1(), profileId("User/Default/Newer"));
    EXPECT_EQ(appState.getActiveHearingProfile2(), profileId("Factory/Default/h_factory_10"));
}

TEST_F(AppStateProfileLoad, LinkLoopInTheLibraryIsNotFollowedForever)
{
    // Symbolic links cannot be made there, so the case is skipped.
    KAVO_SKIP_ON_WINDOWS(testsupport::noSymbolicLinksOnWindows);
    writeLibraryProfile(shared(), "User/Default/Only", referenceRows());
    const auto link = shared().getChildFile("lib/profile/User/Default/loop");
    // A link inside User/Default points back at lib/profile, so a scan that followed links blindly
    // would walk the same folder without end; exactly one node must come out.
    ASSERT_TRUE(shared().getChildFile("lib/profile").createSymbolicLink(link, true));

    appState.initHearingProfileState();

    const juce::ScopedLock lock(appState.getLock());
    EXPECT_EQ(appState.getHearingProfilesTree().getNumChildren(), 1);
}

TEST_F(AppStateProfileLoad, HostileEntriesInTheLibraryAreLoggedAndNeverLoaded)
{
    const auto folder = shared().getChildFile("lib/profile/User/Default");
    writeLibraryProfile(shared(), "User/Default/Good", referenceRows(), 1600000000000);

    struct Row
    {
        const char* what;
        juce::String fileName;
        std::function<bool(const juce::File&)> make;
        juce::String logReason; // what the log line gives after the path; empty: the hidden-file line
        // The reason this row cannot be made on Windows, or null when it can.
        const char* windowsLacks = nullptr;
    };
    const auto profileText = makeProfileCsv(referenceRows(30, 30));
    // Each row is one entry the scan must refuse with a logged reason. Special files fail the
    // regular-file check, and the 64 MiB file is over the 1048576-byte limit. A dot-named file, or
    // one inside a dot-named folder, is logged as hidden, and the unreadable file reports its open
    // error. The temporary file holds a valid profile and is the newest entry, so loading it would
    // change profile 1.
    const std::vector<Row> rows{
        {"a FIFO", "pipe.csv", testsupport::makeFifo, "is not a regular file",
         testsupport::noSpecialFilesOnWindows},
        {"a link to /dev/zero", "zero.csv",
         [](const juce::File& f) { return juce::File("/dev/zero").createSymbolicLink(f, true); },
         "is not a regular file", testsupport::noSpecialFilesOnWindows},
        {"a huge file", "huge.csv", [](const juce::File& f) { return makeFileOfSize(f, 64 * 1024 * 1024); },
         "larger than 1048576 bytes"},
        {"an orphan temporary file, newer than every profile",
         ".Crashed.tmp-4242-1-9f.csv",
         [&](const juce::File& f) { return f.replaceWithText(profileText); },
         {}},
        {"a profile in a hidden folder",
         ".partial/Inside.csv",
         [&](const juce::File& f)
         { return f.getParentDirectory().createDirectory().wasOk() && f.replaceWithText(profileText); },
         {}},
        {"an unreadable file", "locked.csv",
         [&](const juce::File& f) { return f.replaceWithText(profileText); },
         "cannot be opened: Permission denied"},
    };
    for (const auto& row : rows)
        if (!leaveOutOnWindows(row.what, row.windowsLacks))
        {
            ASSERT_TRUE(row.make(folder.getChildFile(row.fileName))) << row.what;
        }

    // isEffective reports whether this user is really kept out of the file; only then is its row
    // checked.
    UnreadableFile locked(folder.getChildFile("locked.csv"));
    const bool lockedChecked = locked.isEffective();
    if (!lockedChecked)
    {
        std::cout << "note: the unreadable-file row is not checked: this user reads every file\n";
        folder.getChildFile("locked.csv").deleteFile(); // it would load as a good profile
    }

    LogCapture log;
    appState.initHearingProfileState();

    for (const auto& row : rows)
    {
        // Rows that were never made are not checked.
        if ((row.fileName == "locked.csv" && !lockedChecked) || (onWindows && row.windowsLacks != nullptr))
            continue;
        const auto path = folder.getChildFile(row.fileName).getFullPathName();
        const auto expected = row.logReason.isEmpty()
                                  ? "Skipping hidden hearing profile file: " + path
                                  : "Skipping hearing profile file " + path + ": " + row.logReason;
        EXPECT_TRUE(log.contains(expected)) << row.what;
    }

    // Only Good is counted, and it stays profile 1 even though the skipped temporary file is
    // newer.
    EXPECT_TRUE(log.contains("Found 1 hearing profile files"));
    {
        const juce::ScopedLock lock(appState.getLock());
        const auto list = appState.getHearingProfilesTree();
        ASSERT_EQ(list.getNumChildren(), 1);
        EXPECT_EQ(pathOf(list.getChild(0)), profileId("User/Default/Good"));
    }
    EXPECT_EQ(appState.getActiveHearingProfile1(), profileId("User/Default/Good"));
}

// What a scan logs for the files: from "Found ..." up to the closing line.
std::vector<juce::String> scanFileLines(AppState& appState)
{
    LogCapture log;
    appState.initHearingProfileState();
    const auto lines = log.lines();
    const auto from = std::find_if(lines.begin(), lines.end(),
                                   [](const juce::String& line) { return line.startsWith("Found "); });
    const auto to =
        std::find_if(from, lines.end(),
                     [](const juce::String& line)
                     { return line.startsWith("Hearing profile state initialization complete: "); });
    return {from, to};
}

// Copies the node handles while holding the lock. juce::ValueTree equality compares the shared
// underlying object, so equal vectors mean the very same nodes, not just equal contents.
std::vector<juce::ValueTree> profileNodes(AppState& appState)
{
    const juce::ScopedLock lock(appState.getLock());
    std::vector<juce::ValueTree> nodes;
    for (const auto& node : appState.getHearingProfilesTree())
        nodes.push_back(node);
    return nodes;
}

TEST_F(AppStateProfileLoad, AnUnchangedRescanKeepsTheNodesAndLogsWhatTheFirstScanLogged)
{
    writeLibraryProfile(shared(), "Server/account/Test1", referenceRows(10, 10), 1600000000000);
    writeLibraryProfile(shared(), "Factory/Default/h_factory_10", referenceRows(15, 15));

    const auto firstLines = scanFileLines(appState);
    const auto firstNodes = profileNodes(appState);
    const auto secondLines = scanFileLines(appState);

    // Over 100 lines shows that the per-file analysis is logged. A second scan of unchanged files
    // must repeat it line for line and keep the same node objects.
    EXPECT_GT(firstLines.size(), 100u);
    EXPECT_EQ(secondLines, firstLines);
    EXPECT_EQ(profileNodes(appState), firstNodes);
    EXPECT_EQ(appState.getActiveHearingProfile1(), profileId("Server/account/Test1"));
}

TEST_F(AppStateProfileLoad, ARescanAnalysesAgainWhatChangedSinceTheLastOne)
{
    // Every level 40 or 60 dB: the same number of bytes, 20 dB apart.
    auto flatProfile = [](int level)
    {
        std::vector<ProfileRow> rows;
        for (const auto& row : referenceRows())
            rows.push_back({row.frequency, (double) level, (double) level});
        return makeProfileCsv(rows);
    };
    const auto file =
        writeTextFile(shared().getChildFile("lib/profile"), "User/Default/Flat.csv", flatProfile(40));
    const auto flatId = profileId("User/Default/Flat");
    auto averageLoss = [this, flatId] { return appState.getHearingProfileData(flatId).avgLoss; };

    appState.initHearingProfileState();
    const auto before = averageLoss();

    // Rewritten in place (the same file) with as many bytes, and given its old modification time back.
    const auto modified = file.getLastModificationTime();
    {
        juce::FileOutputStream stream(file);
        // Truncating and writing through the same stream keeps the file itself. The new text is 60
        // dB throughout with the same byte count, and the old time is put back, so neither size
        // nor time shows the change.
        ASSERT_TRUE(stream.openedOk() && stream.setPosition(0) && stream.truncate().wasOk());
        ASSERT_TRUE(stream.writeText(flatProfile(60), false, false, nullptr));
    }
    ASSERT_TRUE(file.setLastModificationTime(modified));
    appState.initHearingProfileState();
    // Every level rose by 20 dB, so the average loss must rise by 20.
    EXPECT_NEAR(averageLoss() - before, 20.0f, 1e-3f) << "a rewritten file";

    // The reference curve the losses are taken against.
    auto raised = appState.getReferenceCurve();
    juce::Array<juce::var> levels;
    for (const auto& level : *raised.getArray())
        levels.add((double) level + 5.0);
    // Raising the reference by 5 dB cuts each loss by 5, so the rise against the first scan
    // becomes 20 - 5 = 15.
    appState.setReferenceCurve(levels);
    appState.initHearingProfileState();
    EXPECT_NEAR(averageLoss() - before, 15.0f, 1e-3f) << "a new reference curve";

    // The limiter presets the drive is taken from.
    const auto category = appState.getHearingProfileData(flatId).limiterCategory;
    // The limiter preset for this profile's category is named after the category's folder, then
    // the category number and "_Zeros_SizeIn". Giving it lim_drive 42 must set the profile's drive
    // on the next scan.
    const auto limiterName = HearingProfileUtilities::getLimiterCategoryDir(category) + "/" +
                             juce::String(category) + "_Zeros_SizeIn";
    appState.initPresetState();
    appState.addPreset("limiter", limiterName, {{"lim_drive", "42"}});
    appState.initHearingProfileState();
    EXPECT_FLOAT_EQ(appState.getProfileDriveValue(flatId), 42.0f) << "new limiter presets";

    // A file that is gone, and a new one.
    file.deleteFile();
    writeLibraryProfile(shared(), "User/Default/Other", referenceRows());
    // A deleted file drops its node and a new file adds one, leaving only Other.
    appState.initHearingProfileState();
    const auto nodes = profileNodes(appState);
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(pathOf(nodes[0]), profileId("User/Default/Other"));
}

TEST_F(AppStateProfiles, LookupsFollowChangesMadeStraightToTheTree)
{
    addProfile("Server/account/Test1");
    ASSERT_EQ(pathOf(appState.findHearingProfile("Test1")), "Server/account/Test1");
    ASSERT_EQ(appState.getProfileDriveValue("Server/account/Test1"), 0.0f);

    {
        const juce::ScopedLock lock(appState.getLock());
        // Edits made straight to the node, with no AppState setter, must be seen by the next
        // lookup.
        auto node = appState.getHearingProfilesTree().getChild(0);
        node.setProperty(AppStateIds::name, "Renamed", nullptr);
        node.setProperty(AppStateIds::driveValue, 3.5, nullptr);
    }
    EXPECT_EQ(pathOf(appState.findHearingProfile("Renamed")), "Server/account/Test1");
    EXPECT_EQ(appState.getProfileDriveValue("Server/account/Test1"), 3.5f);

    addDriveLimiterPresets();
    // Preset lookups also read the presets tree live. After a direct rename, the new name is found
    // with its parameters and the old name gives empty text.
    EXPECT_EQ(appState.findPresetNameInCategory("limiter", "7-10dBCorr", {}), "7-10dBCorr/3_Zeros_SizeIn");
    {
        const juce::ScopedLock lock(appState.getLock());
        for (auto category : appState.getPresetsTree())
            for (auto preset : category)
                if (preset.getProperty(AppStateIds::name) == "7-10dBCorr/3_Zeros_SizeIn")
                    preset.setProperty(AppStateIds::name, "7-10dBCorr/3_Renamed", nullptr);
    }
    EXPECT_EQ(appState.findPresetNameInCategory("limiter", "7-10dBCorr", {}), "7-10dBCorr/3_Renamed");
    EXPECT_EQ(appState.getPresetParameter("limiter", "7-10dBCorr/3_Renamed", "lim_drive"), "7.3241653");
    EXPECT_EQ(appState.getPresetParameter("limiter", "7-10dBCorr/3_Zeros_SizeIn", "lim_drive"), "");

    {
        const juce::ScopedLock lock(appState.getLock());
        // Removing every node directly brings back the empty-state error.
        appState.getHearingProfilesTree().removeAllChildren(nullptr);
    }
    LogCapture log;
    EXPECT_FALSE(appState.findHearingProfile("Renamed").isValid());
    EXPECT_TRUE(log.contains("ERROR: No hearing profiles found in state"));
}

TEST(HearingProfileFiles, FilesThatCannotBeReadAreLoggedAndGiveNoRows)
{
    TempRoots roots;
    const auto folder = roots.shared().getChildFile("lib/profile/User/Default");
    ASSERT_TRUE(folder.createDirectory());
    const auto text = makeProfileCsv(referenceRows(10, 10));

    const auto fifo = folder.getChildFile("pipe.csv");
    // A FIFO cannot be made on Windows; the loop below then skips it.
    if (!onWindows)
    {
        ASSERT_TRUE(makeFifo(fifo));
    }
    const auto locked = writeTextFile(folder, "locked.csv", text);
    const UnreadableFile unreadable(locked);

    for (const auto& file : {fifo, locked})
    {
        if (file == locked && !unreadable.isEffective())
            continue; // this user reads every file
        if (file == fifo && leaveOutOnWindows("a FIFO", noSpecialFilesOnWindows))
            continue;
        LogCapture log;
        // Reading a FIFO or an unreadable file must log the reason and yield a profile with no
        // frequency rows.
        const auto profile = HearingProfileUtilities::readProfile(file);
        EXPECT_TRUE(log.containsSubstring("Error: Cannot read profile file " + file.getFullPathName() + ": "))
            << file.getFileName();
        EXPECT_EQ(profile.freqReducedClean.size(), 0) << file.getFileName();
    }
}

// Has no members of its own; it only groups the selection tests under their own name while keeping
// the fixture's helpers.
class ProfileSelection : public AppStateProfiles
{
};

TEST_F(ProfileSelection, NewestUserProfileAndTies)
{
    // Two user profiles tie on the newest user time. The Factory node is newer still, but it is
    // not a candidate for the newest pick.
    addProfile("Server/account/First", 1500000000000);
    addProfile("User/Default/replace_me", 1600000000000);
    addProfile("User/Default/Tied", 1600000000000);
    addProfile("Factory/Default/h_factory_10", 1900000000000);

    EXPECT_EQ(appState.findNewestHearingProfile(), "User/Default/replace_me")
        << "the newest pick neither skips REPLACE_ME nor prefers a later tie";
    EXPECT_EQ(rootText(AppStateIds::newestProfile), "User/Default/replace_me");

    // The random pick leaves out a path named replace_me whatever its case, so in 20 draws it
    // never returns that node.
    for (int i = 0; i < 20; ++i)
        EXPECT_NE(appState.getRandomHearingProfile(), "User/Default/replace_me");
}

// The newest-profile search and the random pick log a line per profile in list order on every call;
// the app's own logger takes those lines in one piece and writes the very same text.
TEST_F(ProfileSelection, SearchesLogALineForEveryProfileOnEveryCallWhicheverLoggerTakesThem)
{
    addProfile("Server/account/A", 1600000000000);
    addProfile("Factory/Default/h_factory_10");
    addProfile("User/Default/REPLACE_ME", 1500000000000);
    addProfile("Other/x");
    appState.getRandomHearingProfile(); // the pick's last line names the one before it

    // Of the four nodes, only the Server and User ones count, and the User node is older, so
    // Server/account/A is newest. The random pick excludes REPLACE_ME and is left with one
    // candidate, which makes its lines the same on every call.
    const std::vector<juce::String> newestLines{
        "DEBUG: findNewestHearingProfile - Examining 4 profiles",
        "DEBUG: Profile category check - Path: 'Server/account/A', Category: 'Server'",
        "DEBUG: Profile category check - Path: 'Factory/Default/h_factory_10', Category: 'Factory'",
        "DEBUG: Profile category check - Path: 'User/Default/REPLACE_ME', Category: 'User'",
        "DEBUG: Profile category check - Path: 'Other/x', Category: 'Other'",
        "DEBUG: findNewestHearingProfile - Examined 2 SERVER/USER profiles out of 4 total profiles",
        "DEBUG: findNewestHearingProfile - Found newest SERVER/USER profile: 'Server/account/A' (mod time: "
        "1600000000000)"};
    const std::vector<juce::String> randomLines{
        "DEBUG: Random profile check - Path: 'Server/account/A', Name: 'A', Category: 'Server'",
        "DEBUG: Random profile check - Path: 'Factory/Default/h_factory_10', Name: 'h_factory_10', Category: "
        "'Factory'",
        "DEBUG: Random profile check - Path: 'User/Default/REPLACE_ME', Name: 'REPLACE_ME', Category: 'User'",
        "DEBUG: Random profile check - Path: 'Other/x', Name: 'x', Category: 'Other'",
        "DEBUG: getRandomHearingProfile - Found 1 valid SERVER/USER profiles (excluding 1 'REPLACE_ME' "
        "profiles) out of 4 total profiles",
        "DEBUG: getRandomHearingProfile - Only one valid SERVER/USER profile available: 'Server/account/A'",
        "DEBUG: setRandomHearingProfile - Updated random profile from 'Server/account/A' to "
        "'Server/account/A'"};

    // Both calls must log the full set of lines again, not just the first call.
    for (int call = 0; call < 2; ++call)
    {
        LogCapture log;
        EXPECT_EQ(appState.findNewestHearingProfile(), "Server/account/A");
        EXPECT_EQ(log.lines(), newestLines) << "call " << call;
        log.clear();
        EXPECT_EQ(appState.getRandomHearingProfile(), "Server/account/A");
        EXPECT_EQ(log.lines(), randomLines) << "call " << call;
    }

    // A buffer smaller than the profile lines: they go straight through, still between their neighbours.
    {
        const std::lock_guard<std::mutex> guard(writtenLock);
        written.clear();
    }
    BufferedOutput::Options options;
    options.writer = recordWritten;
    options.capacity = 256;
    BufferedOutput output(options);
    BufferedLogger logger(output);
    auto* const previousLogger = juce::Logger::getCurrentLogger();
    juce::Logger::setCurrentLogger(&logger);
    appState.findNewestHearingProfile();
    appState.getRandomHearingProfile();
    // The local logger is unset before it goes out of scope, so no later log line reaches a
    // destroyed object.
    juce::Logger::setCurrentLogger(previousLogger);
    output.flush();

    std::string expected;
    for (const auto* lines : {&newestLines, &randomLines})
        for (const auto& line : *lines)
            expected += line.toStdString() + "\n";
    const std::lock_guard<std::mutex> guard(writtenLock);
    // The writer must have received exactly the logged lines, each ended by a newline, in the
    // order they were logged.
    EXPECT_EQ(written, expected);
}

TEST_F(ProfileSelection, FactoryCandidatesAndDefault)
{
    addProfile("Factory/Default/h_factory_06");
    addProfile("Factory/Default/h_factory_08");
    addProfile("Factory/Default/H_FACTORY_100");
    addProfile("User/Default/h_factory_10");

    // The default is taken from Factory-category nodes only, and names match without case; of 06,
    // 08 and 100, the test expects H_FACTORY_100.
    EXPECT_EQ(appState.getDefaultFactoryHearingProfile(), "Factory/Default/H_FACTORY_100");

    std::set<juce::String> drawn;
    for (int i = 0; i < 50; ++i)
        drawn.insert(appState.getRandomFactoryHearingProfile());
    // Fifty draws must give only 08 or 100; h_factory_06 and the User node named h_factory_10
    // never come up.
    for (const auto& id : drawn)
        EXPECT_TRUE(id == "Factory/Default/h_factory_08" || id == "Factory/Default/H_FACTORY_100") << id;

    // Two draws within one millisecond use the same seed and agree.
    bool sameMillisecondSeen = false;
    for (int attempt = 0; attempt < 200 && !sameMillisecondSeen; ++attempt)
    {
        const auto before = juce::Time::currentTimeMillis();
        const auto a = appState.getRandomFactoryHearingProfile();
        const auto b = appState.getRandomFactoryHearingProfile();
        // The draw is seeded from the clock in milliseconds, so two draws inside one millisecond
        // must agree. Up to 200 attempts are made to catch such a pair, and if none is caught
        // nothing is asserted.
        if (juce::Time::currentTimeMillis() == before)
        {
            sameMillisecondSeen = true;
            EXPECT_EQ(a, b);
        }
    }
}

TEST_F(ProfileSelection, SingleFactoryCandidateIsStillDrawnAndListed)
{
    addProfile("Factory/Default/h_factory_11");
    LogCapture log;
    EXPECT_EQ(appState.getRandomFactoryHearingProfile(), "Factory/Default/h_factory_11");
    // The candidate list is logged with an index for each entry, and the drawn entry is marked.
    EXPECT_TRUE(log.contains("  0: 'Factory/Default/h_factory_11' (SELECTED)"));
    EXPECT_EQ(appState.getDefaultFactoryHearingProfile(), "Factory/Default/h_factory_11");
}

TEST_F(ProfileSelection, OnlyOtherProfilesUseTheFallbackFileWhenItExists)
{
    addProfile("Other/a");
    {
        LogCapture log;
        // With only an Other node, no slot can be filled, so all three choices stay empty and a
        // warning is logged.
        appState.updateProfileSelections();
        EXPECT_TRUE(log.contains(
            "WARNING: updateActiveProfileFromMode - No hearing profiles available for profile 1"));
        EXPECT_EQ(appState.getActiveHearingProfile1(), "");
        EXPECT_EQ(appState.getActiveHearingProfile2(), "");
        EXPECT_EQ(appState.getFactoryHearingProfile(), "");
    }

    // The factory file is written to disk, not added to the tree. The test expects the selection
    // to find it there and use it for all three choices, but never record a Factory id as newest.
    writeLibraryProfile(HearingProfileUtilities::getSharedDataDirectory(), "Factory/Default/h_factory_09",
                        referenceRows());
    appState.updateProfileSelections();
    EXPECT_EQ(appState.getFactoryHearingProfile(), "Factory/Default/h_factory_09");
    EXPECT_EQ(appState.getActiveHearingProfile2(), "Factory/Default/h_factory_09");
    EXPECT_EQ(appState.getActiveHearingProfile1(), "Factory/Default/h_factory_09");
    EXPECT_EQ(rootText(AppStateIds::newestProfile), "") << "a Factory id never becomes the newest profile";
}

TEST_F(ProfileSelection, NoUserProfileTakesTheRandomFactoryProfileForProfileOne)
{
    addProfile("Factory/Default/h_factory_07");
    addProfile("Factory/Default/h_factory_10");

    // With no Server or User node, profile 1 falls back to a random factory draw, while profile 2
    // and the factory choice take h_factory_10.
    appState.updateProfileSelections();

    const auto profile1 = appState.getActiveHearingProfile1();
    EXPECT_TRUE(profile1 == "Factory/Default/h_factory_07" || profile1 == "Factory/Default/h_factory_10")
        << profile1;
    EXPECT_EQ(appState.getActiveHearingProfile2(), "Factory/Default/h_factory_10");
    EXPECT_EQ(appState.getFactoryHearingProfile(), "Factory/Default/h_factory_10");
}

TEST_F(ProfileSelection, ActiveProfileSettersKeepCompanions)
{
    // Setting profile 1 to a User id also records it as newest, while a Factory id or empty text
    // leaves newest alone. Setting profile 2 rewrites the random pick.
    appState.setActiveHearingProfile1("User/Default/Mine");
    EXPECT_EQ(rootText(AppStateIds::newestProfile), "User/Default/Mine");

    appState.setActiveHearingProfile1("Factory/Default/h_factory_09");
    EXPECT_EQ(appState.getActiveHearingProfile1(), "Factory/Default/h_factory_09");
    EXPECT_EQ(rootText(AppStateIds::newestProfile), "User/Default/Mine");

    appState.setActiveHearingProfile1({});
    EXPECT_EQ(appState.getActiveHearingProfile1(), "");
    EXPECT_EQ(rootText(AppStateIds::newestProfile), "User/Default/Mine");

    appState.setActiveHearingProfile2("Factory/Default/h_factory_12");
    EXPECT_EQ(rootText(AppStateIds::randomProfile), "Factory/Default/h_factory_12");
}

TEST_F(ProfileSelection, ModesChooseProfilesFromTheirSets)
{
    const juce::StringArray users{"Server/account/A", "User/Default/B", "User/Beta/C"};
    const juce::StringArray factories{"Factory/Default/h_factory_07", "Factory/Default/h_factory_10",
                                      "Factory/Default/h_factory_12"};
    // The users get rising times 1000 ms apart, and REPLACE_ME is newest of all, so newest mode
    // has to settle on it.
    juce::int64 time = 1600000000000;
    for (const auto& id : users)
        addProfile(id, time += 1000);
    for (const auto& id : factories)
        addProfile(id);
    addProfile("User/Default/REPLACE_ME", time += 1000);

    // Mode 1 draws at random on each update: profile 1 from the users, REPLACE_ME left out, and
    // profile 2 from the factories, writing both to newest and random. Seed 7 keeps the 30 rounds
    // repeatable, and more than one user must appear.
    appState.setProfileMode(1);
    EXPECT_EQ(appState.getProfileMode(), 1);
    platform::seedThreadRandom(7);
    std::set<juce::String> profile1Seen;
    for (int i = 0; i < 30; ++i)
    {
        appState.updateActiveProfileFromMode();
        const auto profile1 = appState.getActiveHearingProfile1();
        const auto profile2 = appState.getActiveHearingProfile2();
        EXPECT_TRUE(users.contains(profile1)) << profile1;
        EXPECT_TRUE(factories.contains(profile2)) << profile2;
        EXPECT_EQ(rootText(AppStateIds::randomProfile), profile2) << "profile 2 overwrites the random pick";
        EXPECT_EQ(rootText(AppStateIds::newestProfile), profile1);
        profile1Seen.insert(profile1);
    }
    EXPECT_GT(profile1Seen.size(), 1u);

    // Back in mode 0, the newest pick takes REPLACE_ME because only the random pick excludes that
    // name; profile 2 returns to h_factory_10.
    appState.setProfileMode(0);
    EXPECT_EQ(appState.getActiveHearingProfile1(), "User/Default/REPLACE_ME");
    EXPECT_EQ(appState.getActiveHearingProfile2(), "Factory/Default/h_factory_10");
    EXPECT_EQ(appState.getFactoryHearingProfile(), "Factory/Default/h_factory_10");
}
} // namespace
