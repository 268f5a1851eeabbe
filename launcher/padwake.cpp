#include "padwake.h"

#include <cerrno>
#include <fcntl.h>
#include <glib.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

const gint64 microsPerMilli = 1000;

// A pad's node, opened a second time beside SDL's own reader: the kernel hands each reader its
// own copy of the input, so this copy only says when there is some, and is thrown away.
struct Node {
    std::string path;
    int fd = -1;  // -1: could not be opened, or has gone; the pad is read at the frame rate
    gpointer tag = nullptr;
};

const uint32_t folderChanges = IN_CREATE | IN_DELETE | IN_ATTRIB | IN_MOVED_TO | IN_MOVED_FROM;

GSource* source = nullptr;
void (*readPads)() = nullptr;
std::string deviceFolder;
int folderFd = -1;  // inotify: the device folder, or its parent until the folder is there
bool folderWatched = false;
int parentWatch = -1;  // while the folder is awaited
gpointer folderTag = nullptr;
std::vector<Node> nodes;
int padsWithoutNode = 0;
gint64 settleUntil = 0;  // monotonic microseconds; after a change in the device folder
gint64 restUntil = 0;    // 0 while not resting
gint64 lastRead = -1;  // -1 before the first read

// Watches the device folder; while it is missing (a machine with no input device yet), its parent,
// for the folder to come. False when neither can be watched.
bool watchFolder()
{
    if (inotify_add_watch(folderFd, deviceFolder.c_str(), folderChanges) >= 0) {
        folderWatched = true;
        if (parentWatch >= 0)
            inotify_rm_watch(folderFd, parentWatch);  // the rest of the parent is no concern
        parentWatch = -1;
        return true;
    }
    if (errno != ENOENT)
        return false;
    if (parentWatch >= 0)
        return true;
    const std::string parent = deviceFolder.substr(0, deviceFolder.rfind('/'));
    parentWatch = inotify_add_watch(folderFd, parent.empty() ? "/" : parent.c_str(),
                                    IN_CREATE | IN_MOVED_TO);
    return parentWatch >= 0;
}

enum class Drained { nothing, some, ended };

// Reads everything there is; ended when the node has gone (unplugged) or failed.
Drained drain(int fd)
{
    alignas(struct inotify_event) char buffer[4096];
    Drained result = Drained::nothing;
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got > 0) {
            result = Drained::some;
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) ? result : Drained::ended;
    }
}

void closeNode(Node& node)
{
    if (node.tag)
        g_source_remove_unix_fd(source, node.tag);
    if (node.fd >= 0)
        close(node.fd);
    node.tag = nullptr;
    node.fd = -1;
}

int unwatchedCount()
{
    int count = padsWithoutNode;
    for (const Node& node : nodes)
        if (node.fd < 0)
            ++count;
    return count;
}

void listenToNodes(bool listen)
{
    for (Node& node : nodes)
        if (node.tag)
            g_source_modify_unix_fd(source, node.tag, listen ? G_IO_IN : GIOCondition(0));
}

// The next read that time alone asks for, counted from the last read; -1 for none.
gint64 nextTimedRead()
{
    int interval = -1;
    auto atMost = [&](int milliseconds) {
        if (interval < 0 || milliseconds < interval)
            interval = milliseconds;
    };
    if (settleUntil > lastRead)
        atMost(padSettleReadMs);
    if (unwatchedCount() > 0)
        atMost(padFrameMs);
    if (folderFd < 0)
        atMost(padFolderRescanMs);
    return interval < 0 ? -1 : lastRead + interval * microsPerMilli;
}

void schedule()
{
    gint64 next = nextTimedRead();
    if (restUntil && (next < 0 || restUntil < next))
        next = restUntil;
    g_source_set_ready_time(source, next);
}

gboolean dispatch(GSource* self, GSourceFunc, gpointer)
{
    const gint64 now = g_source_get_time(self);
    const gint64 timedRead = nextTimedRead();
    bool wanted = lastRead < 0 || (timedRead >= 0 && now >= timedRead);
    bool nodeInput = false;
    if (folderTag && (g_source_query_unix_fd(self, folderTag) & G_IO_IN)) {
        drain(folderFd);
        if (!folderWatched)
            watchFolder();  // the parent changed: the folder may be there now
        settleUntil = now + padSettleMs * microsPerMilli;
        wanted = true;
    }
    for (Node& node : nodes) {
        if (!node.tag)
            continue;
        const GIOCondition condition = g_source_query_unix_fd(self, node.tag);
        if ((condition & (G_IO_HUP | G_IO_ERR | G_IO_NVAL)) ||
            ((condition & G_IO_IN) && drain(node.fd) == Drained::ended))
            closeNode(node);
        if (condition) {
            wanted = true;
            nodeInput = true;
        }
    }
    if (restUntil && now >= restUntil) {
        // what came during the rest is read now and the rest goes on; with nothing, the nodes
        // wake the loop again
        bool came = false;
        for (Node& node : nodes) {
            const Drained drained = node.fd >= 0 ? drain(node.fd) : Drained::nothing;
            if (drained == Drained::ended)
                closeNode(node);
            came = came || drained != Drained::nothing;
        }
        restUntil = came ? now + padRestMs * microsPerMilli : 0;
        wanted = wanted || came;
        if (!came)
            listenToNodes(true);
    } else if (nodeInput && !restUntil) {
        restUntil = now + padRestMs * microsPerMilli;
        listenToNodes(false);
    }
    if (wanted) {
        lastRead = now;
        readPads();
        if (source != self)
            return G_SOURCE_REMOVE;  // stopped from within
    }
    schedule();
    return G_SOURCE_CONTINUE;
}

GSourceFuncs wakeFuncs = {nullptr, nullptr, dispatch, nullptr, nullptr, nullptr};

}  // namespace

void startPadWake(void (*read)(), const char* folder)
{
    stopPadWake();
    readPads = read;
    deviceFolder = folder;
    source = g_source_new(&wakeFuncs, sizeof(GSource));
    g_source_set_name(source, "pads");
    folderFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (folderFd >= 0 && !watchFolder()) {
        close(folderFd);
        folderFd = -1;
    }
    if (folderFd >= 0)
        folderTag = g_source_add_unix_fd(source, folderFd, G_IO_IN);
    lastRead = -1;
    g_source_set_ready_time(source, 0);  // the pads already there, at once
    g_source_attach(source, nullptr);
}

void watchPadNodes(const std::vector<std::string>& paths, int unwatched)
{
    if (!source)
        return;
    padsWithoutNode = unwatched;
    for (auto node = nodes.begin(); node != nodes.end();) {
        bool wanted = false;
        for (const std::string& path : paths)
            wanted = wanted || path == node->path;
        if (wanted) {
            ++node;
            continue;
        }
        closeNode(*node);
        node = nodes.erase(node);
    }
    for (const std::string& path : paths) {
        bool known = false;
        for (const Node& node : nodes)
            known = known || node.path == path;
        if (known)
            continue;
        Node node;
        node.path = path;
        node.fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (node.fd >= 0)
            node.tag = g_source_add_unix_fd(source, node.fd, restUntil ? GIOCondition(0) : G_IO_IN);
        nodes.push_back(node);
    }
    schedule();
}

void stopPadWake()
{
    if (!source)
        return;
    g_source_destroy(source);
    for (Node& node : nodes)
        if (node.fd >= 0)
            close(node.fd);
    nodes.clear();
    if (folderFd >= 0)
        close(folderFd);
    folderFd = -1;
    folderWatched = false;
    parentWatch = -1;
    folderTag = nullptr;
    g_source_unref(source);
    source = nullptr;
    readPads = nullptr;
    padsWithoutNode = 0;
    settleUntil = 0;
    restUntil = 0;
    lastRead = -1;
}
