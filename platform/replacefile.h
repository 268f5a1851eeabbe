#pragma once
#include <string>

// Replaces the whole content of a file the way a crash or a full disk cannot half-do: a
// temporary file beside it ("<name>.tmp" and six letters or digits) is written, synced and
// renamed over it, then the folder is synced.
// - A symbolic link is followed to the file it names, which is replaced; the link stays.
// - An existing file the player may not write, or one that is not a regular file or a FIFO,
//   is left alone and the call fails.
// - When no temporary file can be made (a read-only folder) but the file exists and may be
//   written, it is overwritten in place and synced, so the new content is still kept.
// - Temporary files of this naming that a killed save left beside the file are removed.
// Returns false, with the old file as it was, when the content could not be stored.
bool replaceFile(const std::string& path, const std::string& content);
