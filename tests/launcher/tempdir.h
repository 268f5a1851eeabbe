/*
 * Each launcher test runs in a fresh temporary folder, held in folder with dir as its path, and
 * starts with an empty displayModes list. SetUp hooks recordBox as the error box handler, so every
 * box is kept in boxes together with launcher.ini as it stood at that moment. TearDown unhooks the
 * handler before the folder goes. writeFile, readFile and exists resolve names against dir.
 */
#pragma once
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>

#include "displaymode.h"
#include "messagebox.h"
#include "tempfolder.h"

// Each test runs in a fresh working directory with an empty mode list.
class LauncherDirTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.emplace("zarvik-launcher");
        dir = folder->path();
        displayModes.clear();
        // boxes is static and outlives each test, so it is emptied here before anything can record
        // into it.
        boxes.clear();
        setErrorBoxHandler(recordBox);
    }
    void TearDown() override
    {
        setErrorBoxHandler(nullptr);
        displayModes.clear();
        folder.reset();
    }
    void writeFile(const std::string& name, const std::string& text)
    {
        std::ofstream(dir + "/" + name, std::ios::binary) << text;
    }
    std::string readFile(const std::string& name) const
    {
        std::ifstream in(dir + "/" + name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // access with F_OK follows links, so a link whose target is missing counts as absent.
    bool exists(const std::string& name) const { return access((dir + "/" + name).c_str(), F_OK) == 0; }

    struct Box {
        std::string text;
        std::string iniWhenShown;  // launcher.ini at the moment the box appeared
    };
    inline static std::vector<Box> boxes;
    static void recordBox(const std::string& text)
    {
        // The relative name reads launcher.ini from whatever the working directory is when the box
        // appears.
        std::ifstream in("launcher.ini", std::ios::binary);
        std::stringstream ini;
        ini << in.rdbuf();
        boxes.push_back({text, ini.str()});
    }

    std::optional<TempWorkingFolder> folder;
    std::string dir;
};
