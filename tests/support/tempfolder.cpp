/*
 * Provides temporary folders for tests. mkdtemp swaps the XXXXXX for a unique suffix and creates
 * the folder, and the destructor deletes it. TempWorkingFolder keeps the old working directory
 * first and restores it in its destructor, which runs before its folder member is destroyed.
 */
#include "tempfolder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdlib.h>
#include <system_error>

TempFolder::TempFolder(const std::string& prefix)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::abort();
    }
    folder = pattern;
}

TempFolder::~TempFolder()
{
    namespace fs = std::filesystem;
    std::error_code ignored;
    // a test may have taken the owner's rights away to check a failure
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ignored);
    // Owner rights go back on each real directory so its contents can be listed and deleted.
    // Symlinked ones are skipped, so a linked media folder keeps its rights.
    for (fs::recursive_directory_iterator it(folder, ignored), end; it != end;
         it.increment(ignored)) {
        if (it->is_directory(ignored) && !it->is_symlink(ignored))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(folder, ignored);
}

TempWorkingFolder::TempWorkingFolder(const std::string& prefix, Media media)
    : previous(std::filesystem::current_path().string()), folder(prefix)
{
    if (media == linkMedia)
        std::filesystem::create_directory_symlink(std::filesystem::path(previous) / "media",
                                                  folder / "media");
    std::filesystem::current_path(folder.path());
}

TempWorkingFolder::~TempWorkingFolder()
{
    std::error_code ignored;
    // Errors are ignored here so the destructor never throws.
    std::filesystem::current_path(previous, ignored);
}
