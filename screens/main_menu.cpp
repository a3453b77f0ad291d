// The main menu: its panel over the title picture, the five label sprites and their records.
#include "screens/main_menu.h"

#include "display/display.h"
#include "display/sprite_slots.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "screens/panel_drawing.h"
#include "screens/panel_geometry.h"
#include "settings/strings.h"

namespace {

// Builds the main menu's sprites and hit boxes and turns a choice in it into the next screen
// state. drawMainMenu scales the panel first, renders the labels at a size derived from it, then
// fills the button records, which need the finished labels' heights. From then on hovering just
// switches a button between its two label sprites, with no new drawing. A click starts the
// slide-out, and exitMainMenu reads the stored choice when that has ended. mainMenuRow ties these
// functions together for the screen flow.
struct MainMenuItem {
    const char* key;
    int64_t designY;  // of the picture's height
};

// Index 0 is a filler, so an item's number is also its index in buttons and its value in choice.
constexpr MainMenuItem mainMenuItems[6] = {
    {"", 0},
    {"tMenuSTART", panelGeometry::mainMenuLabelY[1]},
    {"tMenuSETTINGS", panelGeometry::mainMenuLabelY[2]},
    {"tMenuHELP", panelGeometry::mainMenuLabelY[3]},
    {"tMenuCREDITS", panelGeometry::mainMenuLabelY[4]},
    {"tMenuQUIT", panelGeometry::mainMenuLabelY[5]},
};

// Each item has two label sprites in a row: normal, then hovered.
int64_t normalSpriteOf(int64_t item) { return MainMenuStartButton + 2 * (item - 1); }

ScreenState escapeQuits(PanelHost& host, Panel&) {
    host.requestQuit();
    return ScreenState::MainMenu;
}

ScreenState exitMainMenu(PanelHost& host, Panel& panel) {
    ScreenState next = ScreenState::MainMenu;
    switch (panel.choice) {
        case 1: next = host.startGame(); break;
        case 2: next = host.open(ScreenState::Settings); break;
        case 3: next = host.open(ScreenState::Help); break;
        case 4: next = host.open(ScreenState::Credits); break;
        case 5: next = host.open(ScreenState::QuitConfirm); break;
        default: break;
    }
    // Cleared after the switch has read it. A leftover number would make hoverHighlighted take
    // that item for already lit and skip its highlight.
    panel.choice = 0;
    return next;
}

}  // namespace

void drawMainMenu(Menus& menus) {
    using namespace platform;
    static const screens::PanelLook look = {MainMenuPanel, MainMenuPicture, FontSlot::MainMenuTitle, "tMenuTITLE", 127,
                                            117,           FontSlot::Label};
    int64_t w = 0, h = 0;
    // F is the panel's exact width at 65 % of the screen height; the labels take their size from it.
    float f = 0.0f;
    if (screens::beginPanel(look, w, h)) {
        const int64_t screenHeight = display.ScreenHeight;
        // A 1030 x 1404 picture on a screen 1080 pixels high gives 1080 * 0.65 * 1030 / 1404 =
        // 515.
        f = static_cast<float>(static_cast<double>(screenHeight) / 100.0 * 65.0 * static_cast<double>(w) /
                               static_cast<double>(h));
        zoomSprite(MainMenuPanel, screens::nearest(f), (screenHeight / 100) * 65);
        const int64_t wd = spriteWidth(MainMenuPanel);
        const int64_t hd = spriteHeight(MainMenuPanel);
        // The division rounds down, so the 1 is added to make the whole rise longer than the panel
        // is high. Without it the bottom edge could come to rest below the screen.
        screens::placeBelowScreen(menus.mainMenu, wd, hd / slideFrames + 1);
        // Hit edges where the panel comes to rest, like every panel's.
        const int64_t restingY = menus.mainMenu.y - slideFrames * menus.mainMenu.slideStep;
        for (int64_t i = 1; i <= 5; ++i) {
            // Measured in the Label font that beginPanel selected, in picture pixels; labelLeft
            // and labelRight scale the width to the panel.
            const int64_t tw = textWidth(lookupText(mainMenuItems[i].key));
            MenuButton& button = menus.mainMenu.buttons[i];
            button.left = screens::labelLeft(menus.mainMenu.x, wd, tw);
            button.top = restingY + hd * mainMenuItems[i].designY / panelGeometry::mainMenuSize.height;
            button.right = screens::labelRight(menus.mainMenu.x, wd, tw);
        }
        endDrawing();
    }

    const int64_t labelWidth = screens::nearest(f);
    const int64_t labelHeight = screens::labelHeight(f);
    for (int64_t i = 1; i <= 5; ++i) {
        const std::string text = lookupText(mainMenuItems[i].key);
        screens::renderLabelSprite(normalSpriteOf(i), text, normalColour, labelWidth, labelHeight);
        screens::renderLabelSprite(normalSpriteOf(i) + 1, text, hoverColour, labelWidth, labelHeight);
    }

    // A separate pass, because bottom needs the height of a label sprite that has already been
    // rendered and scaled.
    for (int64_t i = 1; i <= 5; ++i) {
        MenuButton& button = menus.mainMenu.buttons[i];
        button.sprite = normalSpriteOf(i);
        button.x = menus.mainMenu.x;
        button.y = button.top + slideFrames * menus.mainMenu.slideStep;  // riding on the panel below the screen
        button.bottom = button.top + spriteHeight(normalSpriteOf(i));
    }
}

void highlightMainMenu(Menus& menus, int64_t item) {
    // Resetting the whole column first leaves at most one item lit, whichever was lit before.
    for (int64_t i = 1; i <= 5; ++i) menus.mainMenu.buttons[i].sprite = normalSpriteOf(i);
    if (item >= 1 && item <= 5) menus.mainMenu.buttons[item].sprite = normalSpriteOf(item) + 1;
}

// Opening resets the highlight because exitMainMenu clears the choice but leaves the chosen
// label's hovered sprite in place.
const PanelRow mainMenuRow = {
    .state = ScreenState::MainMenu,
    .panel = &Menus::mainMenu,
    .sprite = MainMenuPanel,
    .overBoard = false,
    .draw = [](Menus& menus, const PanelDrawing&) { drawMainMenu(menus); },
    .open = [](PanelHost& host, Panel&) { highlightMainMenu(host.menus(), 0); },
    .hover = hoverHighlighted<highlightMainMenu>,
    .click = clickChoice,
    .escape = escapeQuits,
    .slidOut = exitMainMenu,
    .grid = column(5),
    .unavailable = nullptr,
    .firstIcon = 0,
};
