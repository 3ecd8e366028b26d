#include "platform/FileSearch.h"

#include <dirent.h>
#include <memory>
#include <set>
#include <sys/stat.h>

namespace platform
{
namespace
{
struct FolderCloser
{
    void operator()(DIR* folder) const { ::closedir(folder); }
};

bool isOnlyDots(const char* name)
{
    for (; *name != 0; ++name)
        if (*name != '.')
            return false;
    return true;
}

class Search
{
public:
    explicit Search(const juce::String& wildcard)
    {
        wildcards.addTokens(wildcard, ";,", "\"'");
        wildcards.trim();
        wildcards.removeEmptyStrings();
    }

    void searchFolder(const juce::File& folder)
    {
        knownFolders.insert(folder);
        const auto prefix = juce::File::addTrailingSeparator(folder.getFullPathName());
        const std::unique_ptr<DIR, FolderCloser> listing(::opendir(folder.getFullPathName().toRawUTF8()));
        if (listing == nullptr)
            return;

        while (const auto* entry = ::readdir(listing.get()))
        {
            if (isOnlyDots(entry->d_name))
                continue;

            const juce::String name(juce::CharPointer_UTF8(entry->d_name));
            const auto path = juce::File::createFileWithoutCheckingPath(prefix + name);
            if (isFolder(*entry, ::dirfd(listing.get())))
            {
                // A plain folder in the listing is no link; anything else may be one.
                if (entry->d_type == DT_DIR || !path.isSymbolicLink() ||
                    knownFolders.find(path.getLinkedTarget()) == knownFolders.end())
                    searchFolder(path);
            }
            else if (matches(name))
            {
                found.add(path);
            }
        }
    }

    juce::Array<juce::File> found;

private:
    // As the framework tells: the status after following links carries the folder bit (which a block
    // device and a socket also carry); an entry whose status cannot be read counts as a file. A plain
    // regular file in the listing needs no status.
    static bool isFolder(const dirent& entry, int folderDescriptor)
    {
        if (entry.d_type == DT_REG)
            return false;
        struct stat info
        {
        };
        return ::fstatat(folderDescriptor, entry.d_name, &info, 0) == 0 && (info.st_mode & S_IFDIR) != 0;
    }

    bool matches(const juce::String& name) const
    {
        const bool ignoreCase = !juce::File::areFileNamesCaseSensitive();
        for (const auto& wildcard : wildcards)
            if (name.matchesWildcard(wildcard, ignoreCase))
                return true;
        return false;
    }

    juce::StringArray wildcards;
    std::set<juce::File> knownFolders;
};
} // namespace

juce::Array<juce::File> findFilesBelow(const juce::File& folder, const juce::String& wildcard)
{
    Search search(wildcard);
    search.searchFolder(folder);
    return std::move(search.found);
}
} // namespace platform
