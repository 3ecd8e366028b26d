#pragma once

#include <juce_core/juce_core.h>
#include <map>

namespace testsupport
{
// An old per-product tree with the cases the migration must handle: factory folders, nested
// categories, an upper-case extension, a destination that already exists, files of the same name in
// two folders, links out of the tree, files outside the searched folders, an old bracket-key preset
// and a preset that cannot be converted. Every file has content of its own, so contents identify files.
class MigrationFixtureTree
{
public:
    explicit MigrationFixtureTree(const juce::File& temporaryRoot)
        : programData(temporaryRoot.getChildFile("programdata")),
          oldRoot(programData.getChildFile("Corvane/product/KAVO")),
          sharedRoot(programData.getChildFile("Corvane/shared")),
          backupRoot(programData.getChildFile("Corvane/backup")),
          outside(temporaryRoot.getChildFile("outside"))
    {
        // An old full preset with bracket keys.
        writeOld("preset/full/User/B.yaml", "general:\n  id: full\ndata:\n  hc_on: ON\n  num_band[ref]: 3\n"
                                            "  band_param[ref][0][1]: 0.750000\nauthor:\n  notes: 'old B'\n");
        writeOld("preset/full/User/a.yaml", preset("full a", "hc_on: OFF"));
        writeOld("preset/full/User/My.YAML", preset("upper-case extension", "lim_on: ON"));
        writeOld("preset/full/User/notes.txt", "not a preset");
        writeOld("preset/full/User/Factory/F1.yaml", preset("factory 1", "hc_on: ON"));
        writeOld("preset/full/User/factory/F2.yaml", preset("factory 2", "hc_on: ON"));
        writeOld("preset/full/User/Live/Drums/Kick.yaml", preset("nested kick", "smooth: 0.4"));
        writeOld("preset/sub/base/User/Same.yaml", preset("same base", "glob_corr_up: 0.3"));
        writeOld("preset/sub/conv/User/Same.yaml", preset("same conv", "cnv_on[0]: ON"));
        writeOld("preset/sub/MBE/lr/User/Live/Drums.yaml",
                 "data:\n  num_band[lr_p]: 4\n  cv_band_freq[lr_p][0]: 500.0\nauthor:\n  notes: 'drums'\n");
        writeOld("preset/sub/limiter/User/Broken.yaml", "general:\n  id: limiter\n  info: 'no data'\n");
        writeOld("preset/other/User/Stray.yaml", preset("outside the searched folders", "hc_on: ON"));
        writeOld("lib/profile/User/Default/me.CSV", "Frequency,Left,Right\n125,10,12\n250,15,14\n");
        writeOld("lib/profile/User/Factory/P.csv", "Frequency,Left,Right\n125,1,2\n");
        writeOld("lib/profile/Server/account/T.csv", "Frequency,Left,Right\n125,30,31\n");

        write(sharedRoot.getChildFile("preset/Kavo/full/User/B.yaml"),
              preset("already in shared", "hc_on: OFF"));

        // Links out of the tree: neither may be listed, and nothing behind them may change.
        write(outside.getChildFile("dir/Outside.yaml"), preset("behind a folder link", "hc_on: ON"));
        write(outside.getChildFile("Real.yaml"), preset("behind a file link", "hc_on: ON"));
        outside.getChildFile("dir").createSymbolicLink(oldRoot.getChildFile("preset/full/User/Linked"), true);
        outside.getChildFile("Real.yaml")
            .createSymbolicLink(oldRoot.getChildFile("preset/full/User/LinkedFile.yaml"), true);
    }

    static juce::String preset(const juce::String& notes, const juce::String& dataLine)
    {
        return "general:\n  id: full\ndata:\n  " + dataLine + "\nauthor:\n  notes: '" + notes + "'\n";
    }

    juce::File old(const juce::String& relativePath) const { return oldRoot.getChildFile(relativePath); }
    juce::File shared(const juce::String& relativePath) const
    {
        return sharedRoot.getChildFile(relativePath);
    }

    // Every regular file below a folder (links not followed) with its content.
    static std::map<juce::String, juce::String> snapshot(const juce::File& folder)
    {
        std::map<juce::String, juce::String> files;
        for (const auto& entry : juce::RangedDirectoryIterator(folder, true, "*", juce::File::findFiles,
                                                               juce::File::FollowSymlinks::no))
            if (!entry.getFile().isSymbolicLink())
                files[entry.getFile().getFullPathName()] = entry.getFile().loadFileAsString();
        return files;
    }

    const juce::File programData, oldRoot, sharedRoot, backupRoot, outside;

private:
    void writeOld(const juce::String& relativePath, const juce::String& content)
    {
        write(oldRoot.getChildFile(relativePath), content);
    }

    static void write(const juce::File& file, const juce::String& content)
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithText(content, false, false, "\n");
    }
};
} // namespace testsupport
