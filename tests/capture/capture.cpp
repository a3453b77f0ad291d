// Walks the real game (in-process, offscreen driver) through every screen at one window size and
// writes the frame each one shows as a PAM picture (RGBA), named
// "<width>x<height>-<step>-<screen>.pam". One size per process, as the game deals once per run:
// two runs of the same game write identical files.
//
//   for size in "1280 720" "1920 1080"; do build/tests/capture/screen-capture DIR $size; done
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/loop.h"
#include "game/board.h"
#include "platform/input.h"
#include "platform/screen.h"
#include "screens/screens.h"
#include "support/harness.h"

using enum ScreenState;
using enum CardState;

namespace {

std::string outDir;
std::string prefix;
int shot = 0;
bool ok = true;

void fail(const std::string& what) {
    std::fprintf(stderr, "screen-capture: %s%s\n", prefix.c_str(), what.c_str());
    ok = false;
}

// The frame just drawn (presented by the next frame's flip), pointer included.
void capture(const char* name) {
    constexpr platform::SpriteId grab = 999;
    if (platform::grabScreen(grab, 0, 0, platform::openScreenWidth(), platform::openScreenHeight()) == 0)
        return fail(std::string("no grab for ") + name);
    platform::Image image;
    if (!platform::readSpritePixels(grab, image)) return fail(std::string("no pixels for ") + name);
    char number[16];
    std::snprintf(number, sizeof number, "%02d", ++shot);
    const std::string path = outDir + "/" + prefix + number + "-" + name + ".pam";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return fail("cannot write " + path);
    std::fprintf(file, "P7\nWIDTH %lld\nHEIGHT %lld\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n",
                 static_cast<long long>(image.width), static_cast<long long>(image.height));
    std::fwrite(image.pixels.data(), 1, image.pixels.size(), file);
    std::fclose(file);
    platform::freeSprite(grab);
}

// The pointer rests in a corner that holds no button, so no hover lights anything up.
void settle(int64_t frames) {
    platform::injectMouseMove(3, 3);
    runFrames(frames);
}

// What the screen shows once `frames` more frames have run: each frame presents the picture the
// frame before it drew, so the picture is the one drawn by the last frame but one.
void shownAfter(int64_t frames, const char* name) {
    runFrames(frames - 1);
    capture(name);
    runFrames(1);
}

// The same with the pointer resting in the corner.
void shownSettled(int64_t frames, const char* name) {
    platform::injectMouseMove(3, 3);
    shownAfter(frames, name);
}

bool waitFor(ScreenState state) {
    if (runUntil([state] { return gameFlow().screenState == state; }, 400)) return true;
    fail("state " + std::to_string(static_cast<int>(state)) + " not reached");
    return false;
}

void pressEscape() { pressKey(static_cast<int64_t>(platform::Key::Escape)); }

void clickCard(int64_t c, int64_t r) {
    const Card& card = gameRun().board.board[c][r];
    clickAt((card.left + card.right) / 2, (card.top + card.bottom) / 2);
}

void playWholeGame() {
    for (int64_t c = 0; c < boardColumns; ++c) {
        for (int64_t r = 0; r < boardRows; ++r) {
            if (gameRun().board.board[c][r].state != FaceDown) continue;
            for (int64_t c2 = 0; c2 < boardColumns; ++c2)
                for (int64_t r2 = 0; r2 < boardRows; ++r2)
                    if ((c2 != c || r2 != r) && gameRun().board.board[c2][r2].state == FaceDown &&
                        gameRun().board.board[c2][r2].face == gameRun().board.board[c][r].face) {
                        clickCard(c, r);
                        clickCard(c2, r2);
                        runUntil([] { return gameRun().board.turnedCount == 0; }, 200);
                    }
        }
    }
}

void walk(int64_t width, int64_t height) {
    prefix = std::to_string(width) + "x" + std::to_string(height) + "-";
    shot = 0;
    HarnessOptions options;
    options.width = width;
    options.height = height;
    options.log = false;
    if (!startHarness(options)) return fail("no harness");

    shownAfter(50, "splash");
    shownAfter(51 + 50, "title");
    shownAfter(50 + 12, "title-rising");
    if (!waitFor(MainMenu)) return stopHarness();
    shownSettled(30, "main-menu");
    clickButton(gameFlow().menus.mainMenu.buttons[1]);
    shownSettled(12, "main-menu-sinking");
    stopHarness();
    startHarness(options);
    runFrames(101 + 126);
    if (!waitFor(MainMenu)) return stopHarness();
    settle(30);

    clickButton(gameFlow().menus.mainMenu.buttons[2]);
    if (!waitFor(Settings)) return stopHarness();
    shownSettled(12, "settings-rising");
    shownSettled(30, "settings");
    clickButton(gameFlow().menus.settings.buttons[7]);
    if (!waitFor(MainMenu)) return stopHarness();
    settle(30);

    clickButton(gameFlow().menus.mainMenu.buttons[3]);
    if (!waitFor(Help)) return stopHarness();
    shownSettled(30, "help");
    pressEscape();
    if (!waitFor(MainMenu)) return stopHarness();
    settle(30);

    clickButton(gameFlow().menus.mainMenu.buttons[4]);
    if (!waitFor(Credits)) return stopHarness();
    shownSettled(30, "credits");
    pressEscape();
    if (!waitFor(MainMenu)) return stopHarness();
    settle(30);

    clickButton(gameFlow().menus.mainMenu.buttons[5]);
    if (!waitFor(QuitConfirm)) return stopHarness();
    shownSettled(30, "quit-confirm");
    pressEscape();
    if (!waitFor(MainMenu)) return stopHarness();
    settle(30);

    clickButton(gameFlow().menus.mainMenu.buttons[1]);
    if (!waitFor(Playing)) return stopHarness();
    settle(5);
    clickCard(0, 0);
    shownSettled(2, "board");
    pressEscape();
    if (!waitFor(InGameMenu)) return stopHarness();
    shownSettled(30, "in-game-menu");
    clickButton(gameFlow().menus.inGameMenu.buttons[3]);
    if (!waitFor(InGameQuitConfirm)) return stopHarness();
    shownSettled(30, "in-game-quit");
    pressEscape();
    if (!waitFor(InGameMenu)) return stopHarness();
    settle(30);
    pressEscape();
    if (!waitFor(Playing)) return stopHarness();
    settle(5);
    playWholeGame();
    if (!waitFor(Finished)) return stopHarness();
    shownSettled(12, "finished-rising");
    shownSettled(30, "finished");
    const MenuButton& again = gameFlow().menus.finished.buttons[1];
    platform::injectMouseMove((again.left + again.right) / 2, (again.top + again.bottom) / 2);
    shownAfter(2, "finished-hover");
    stopHarness();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: screen-capture OUTDIR WIDTH HEIGHT\n");
        return 2;
    }
    outDir = argv[1];
    walk(std::strtoll(argv[2], nullptr, 10), std::strtoll(argv[3], nullptr, 10));
    return ok ? 0 : 1;
}
