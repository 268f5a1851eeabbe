#include "replacefile.h"

#include <cctype>
#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const int maxLinkHops = 40;  // as the kernel's own limit for a path
const int tempNameAttempts = 100;
const size_t tempSuffixLength = 6;
const char* const tempMarker = ".tmp";

int openRetrying(const char* path, int flags, mode_t mode = 0)
{
    for (;;) {
        int fd = open(path, flags, mode);
        if (fd >= 0 || errno != EINTR)
            return fd;
    }
}

bool writeAll(int fd, const std::string& data)
{
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

bool syncRetrying(int fd)
{
    while (fsync(fd) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

std::string folderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows symbolic links to the entry they finally name, which may not exist yet.
// False for a loop of links.
bool followLinks(std::string& path)
{
    for (int hop = 0; hop < maxLinkHops; ++hop) {
        struct stat info;
        if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return true;  // a missing entry is the file to create
        std::vector<char> target(size_t(info.st_size > 0 ? info.st_size : 255) + 1);
        ssize_t n = readlink(path.c_str(), target.data(), target.size());
        if (n < 0 || size_t(n) >= target.size())
            return false;  // gone or changed while we looked
        std::string next(target.data(), size_t(n));
        path = (!next.empty() && next[0] == '/') ? next : folderOf(path) + "/" + next;
    }
    return false;
}

// A leftover of ours: "<name>.tmp" and six letters or digits, or the "<name>.<pid>.tmp" that
// older builds used for score.dat.
bool isOurTempName(const std::string& entry, const std::string& name)
{
    if (entry.compare(0, name.size(), name) != 0)
        return false;
    std::string rest = entry.substr(name.size());
    auto allOf = [](const std::string& text, int (*test)(int)) {
        for (char c : text)
            if (!test(static_cast<unsigned char>(c)))
                return false;
        return !text.empty();
    };
    const std::string marker = tempMarker;
    if (rest.size() == marker.size() + tempSuffixLength && rest.compare(0, marker.size(), marker) == 0)
        return allOf(rest.substr(marker.size()), isalnum);
    if (rest.size() > 1 + marker.size() && rest[0] == '.' &&
        rest.compare(rest.size() - marker.size(), marker.size(), marker) == 0)
        return allOf(rest.substr(1, rest.size() - 1 - marker.size()), isdigit);
    return false;
}

// Every save holds a lock on its temporary file until it is renamed, so a temporary file whose
// lock can be taken belongs to a save that died.
void removeLeftovers(const std::string& folder, const std::string& name)
{
    DIR* listing = opendir(folder.c_str());
    if (!listing)
        return;
    std::vector<std::string> found;
    while (dirent* entry = readdir(listing)) {
        if (isOurTempName(entry->d_name, name))
            found.push_back(folder + "/" + entry->d_name);
    }
    closedir(listing);
    for (const std::string& path : found) {
        int fd = openRetrying(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat info;
        if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0)
            unlink(path.c_str());
        close(fd);
    }
}

std::string randomSuffix()
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static unsigned counter = 0;
    unsigned char bytes[tempSuffixLength];
    if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != ssize_t(sizeof bytes)) {
        unsigned long mix = (unsigned long)(time(nullptr)) * 2654435761u ^ (unsigned long)(getpid()) ^ ++counter;
        for (unsigned char& b : bytes) {
            b = static_cast<unsigned char>(mix);
            mix = mix * 6364136223846793005ul + 1442695040888963407ul;
        }
    }
    std::string suffix;
    for (unsigned char b : bytes)
        suffix += letters[b % (sizeof letters - 1)];
    return suffix;
}

// Creates and locks a new temporary file beside the target; -1 when none can be made.
int createTemp(const std::string& folder, const std::string& name, std::string& tempPath)
{
    for (int attempt = 0; attempt < tempNameAttempts; ++attempt) {
        tempPath = folder + "/" + name + tempMarker + randomSuffix();
        int fd = openRetrying(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            flock(fd, LOCK_EX);
            // another save's clean-up may have taken it for a leftover before the lock
            struct stat info;
            if (fstat(fd, &info) == 0 && info.st_nlink > 0)
                return fd;
            close(fd);
            continue;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

void syncFolder(const std::string& folder)
{
    int fd = openRetrying(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        syncRetrying(fd);
        close(fd);
    }
}

// Overwrites the file itself: the last resort when no temporary file can be made beside it.
bool writeInPlace(const std::string& path, const std::string& content)
{
    int fd = openRetrying(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info;
    // written over first and cut to size after, so a file that does not grow needs no new
    // space on the disk and is never left empty
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && writeAll(fd, content) &&
              ftruncate(fd, off_t(content.size())) == 0 && syncRetrying(fd);
    ok = close(fd) == 0 && ok;
    return ok;
}

}  // namespace

bool replaceFile(const std::string& path, const std::string& content)
{
    std::string target = path;
    if (target.empty() || !followLinks(target))
        return false;
    const std::string folder = folderOf(target);
    const std::string name = nameOf(target);

    struct stat old;
    const bool existed = lstat(target.c_str(), &old) == 0;
    if (existed) {
        if (!S_ISREG(old.st_mode) && !S_ISFIFO(old.st_mode))
            return false;  // a folder or a device is never ours to replace
        if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
            return false;  // the player's own protection, as a write in place would meet it
    } else if (errno != ENOENT) {
        return false;
    }

    removeLeftovers(folder, name);

    std::string tempPath;
    int fd = createTemp(folder, name, tempPath);
    if (fd < 0)
        return existed && S_ISREG(old.st_mode) && writeInPlace(target, content);

    if (existed && S_ISREG(old.st_mode)) {
        // the new file takes over the old one's permissions and, where allowed, its owner
        if (fchown(fd, old.st_uid, old.st_gid) != 0) {
            // only root may give a file away; the player's own file stays the player's
        }
        fchmod(fd, old.st_mode & 07777);
    }
    bool ok = writeAll(fd, content) && syncRetrying(fd);
    ok = ok && rename(tempPath.c_str(), target.c_str()) == 0;
    if (!ok)
        unlink(tempPath.c_str());
    close(fd);  // after the rename, so the lock covers the whole life of the temporary name
    if (ok)
        syncFolder(folder);
    return ok;
}
