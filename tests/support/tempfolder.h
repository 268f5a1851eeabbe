#pragma once
// A fresh, empty folder under the system's temporary folder, removed with everything in it when
// the object goes. A folder that cannot be made aborts the test program: nothing can run then.
#include <string>

class TempFolder {
public:
    explicit TempFolder(const std::string& prefix = "zarvik-test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return folder; }
    std::string operator/(const std::string& name) const { return folder + "/" + name; }

private:
    std::string folder;
};

// A fresh temporary folder that is the working directory while the object lives, with a link to
// the media of the folder the test started in if asked; the previous working directory comes
// back, and the folder goes, at the end.
class TempWorkingFolder {
public:
    enum Media { noMedia, linkMedia };
    explicit TempWorkingFolder(const std::string& prefix = "zarvik-test", Media media = noMedia);
    ~TempWorkingFolder();

    const std::string& path() const { return folder.path(); }

private:
    std::string previous;  // restored before the folder goes
    TempFolder folder;
};
