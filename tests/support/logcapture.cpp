/*
 * Sends the process's standard output to a temporary file while a capture lives, and reads it back
 * on demand. The static active pointer lets other test helpers record the log so far.
 */
#include "logcapture.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

const LogCapture* LogCapture::active = nullptr;

LogCapture::LogCapture()
{
    char pattern[] = "/tmp/zarvik-log-XXXXXX";
    int fd = mkstemp(pattern);
    path = pattern;
    std::fflush(stdout);
    savedStdout = dup(STDOUT_FILENO);
    // The output descriptor itself is redirected, so anything written to standard output lands in
    // the file until the destructor puts back the saved copy.
    dup2(fd, STDOUT_FILENO);
    close(fd);
    active = this;
}

LogCapture::~LogCapture()
{
    std::fflush(stdout);
    dup2(savedStdout, STDOUT_FILENO);
    close(savedStdout);
    unlink(path.c_str());
    active = nullptr;
}

std::string LogCapture::text() const
{
    std::fflush(stdout);
    std::ifstream in(path);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

int linesIn(const std::string& log, const std::string& line)
{
    int count = 0;
    // A match counts only at the log's start or right after a newline; e.g. in "x\nab\n", "ab"
    // counts 1 and "b" counts 0.
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
        if (at == 0 || log[at - 1] == '\n')
            ++count;
    return count;
}
