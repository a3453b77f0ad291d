// File names the game writes (log, screenshot) and the directories it finds or makes.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "app/run.h"
#include "base/log.h"
#include "display/screenshot.h"
#include "platform/clock.h"
#include "support/process.h"

TEST(Names, DateMasksOfLogAndScreenshot) {
    struct Case {
        platform::DateTime when;
        const char* logStamp;
        const char* screenshot;
    };
    const Case cases[] = {
        {{2024, 3, 7, 21, 5, 9}, "2024-03-07--21-05-09", "Tavimo 07-03-2024 21-05-09.bmp"},
        {{2024, 3, 5, 9, 4, 7}, "2024-03-05--09-04-07", "Tavimo 05-03-2024 09-04-07.bmp"},
        {{1999, 12, 31, 0, 0, 0}, "1999-12-31--00-00-00", "Tavimo 31-12-1999 00-00-00.bmp"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::formatDate("%yyyy-%mm-%dd--%hh-%ii-%ss", c.when), c.logStamp);
        EXPECT_EQ(screenshotFileName(c.when), c.screenshot);
    }
}

TEST(Names, UserDirectoryFollowsHome) {
    const char* saved = std::getenv("HOME");
    const std::string previous = saved != nullptr ? saved : "";
    struct Case {
        const char* home;
        const char* expected;
    };
    const Case cases[] = {{"/home/ann", "/home/ann/.Quellora/Tavimo/"},
                          {"/home/ann/", "/home/ann/.Quellora/Tavimo/"},
                          {"/", "/.Quellora/Tavimo/"},
                          {nullptr, ".Quellora/Tavimo/"}};
    for (const Case& c : cases) {
        if (c.home != nullptr)
            setenv("HOME", c.home, 1);
        else
            unsetenv("HOME");
        EXPECT_EQ(userDirectory(), c.expected);
    }
    if (saved != nullptr) setenv("HOME", previous.c_str(), 1);
}

TEST(Names, CreateDirectoryPathMakesEveryMissingLevelPrivate) {
    const std::string base = makeTempDir();
    EXPECT_EQ(createDirectoryPath(base + "/.Quellora/Tavimo/"), 1);
    struct stat info {};
    ASSERT_EQ(stat((base + "/.Quellora/Tavimo").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // Already there: nothing to do.
    EXPECT_EQ(createDirectoryPath(base + "/.Quellora/Tavimo"), 1);
    // Below a file nothing can be made.
    writeTextFile(base + "/file", "x");
    EXPECT_EQ(createDirectoryPath(base + "/file/sub/"), 0);
    std::filesystem::remove_all(base);
}

// Lines held as data while work runs beside other work, or out of order, land in the log where the
// code writes them, in the log's own format.
TEST(Names, HeldLogLinesAreWrittenWhereTheyArePutBack) {
    const std::string dir = makeTempDir();
    ASSERT_TRUE(openLog(dir + "/held.log", "first"));
    LogLines beside;
    std::thread worker([&beside] {
        beside.line("beside 1");
        beside.value("beside:", 2);
    });
    LogLines later;
    later.value("later:", "OK");
    logLine("now");
    worker.join();
    writeLog(beside);
    writeLog(later);
    logLine("last");
    closeLog();
    EXPECT_EQ(readTextFile(dir + "/held.log"), "first\nnow\nbeside 1\nbeside:\t\t2\nlater:\t\tOK\nlast\n");
}
