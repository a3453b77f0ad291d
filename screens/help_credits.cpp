// The help and credits panels: translated help paragraphs, the credit lines, and the close icon.
#include "display/display.h"
#include "display/sprite_slots.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "screens/credit_lines.h"
#include "screens/panel_drawing.h"
#include "screens/screens.h"
#include "settings/strings.h"

namespace {

struct PanelPlace {
    int64_t& x;
    int64_t& y;
    int64_t& step;
    MenuButton& close;
};

// Both panels take 75 % of the screen height and are closed by the icon in the picture's top-right
// corner (1138, 100 to 1254, 220 of 1272 x 1601).
void placeReadingPanel(platform::SpriteId panel, int64_t w, int64_t h, PanelPlace place) {
    const int64_t k = platform::openScreenHeight() / 100;
    platform::zoomSprite(panel, k * 75 * w / h, k * 75);
    const int64_t wd = platform::spriteWidth(panel);
    const int64_t hd = platform::spriteHeight(panel);
    place.x = display.ScreenWidth / 2 - wd / 2;
    place.y = display.ScreenHeight + 1;
    place.step = hd / 25 + 1;
    const int64_t b = display.ScreenHeight - 25 * place.step;
    place.close.left = place.x + wd * 1138 / 1272;
    place.close.top = b + hd * 100 / 1601;
    place.close.right = place.x + wd * 1254 / 1272;
    place.close.bottom = b + hd * 220 / 1601;
}

}  // namespace

void drawHelp() {
    using namespace platform;
    int64_t w = 0, h = 0;
    screens::freshPanel(HelpPanel, HelpPicture, w, h);
    if (beginDrawing(HelpPanel)) {
        screens::useFont(FontSlot::HelpTitle);
        screens::drawTitleBanner(HelpPanel, "tHelpTITLE", 128, 118);
        screens::useFont(FontSlot::HelpText);
        const int64_t y1 = drawWrappedText(90, 284, 1092, 40, lookupText("tHelpTEXT01"), normalColour);
        drawWrappedText(90, y1 + 80, 1092, 40, lookupText("tHelpTEXT04"), normalColour);
        endDrawing();
    }
    placeReadingPanel(HelpPanel, w, h, {menus.helpPanelX, menus.helpPanelY, menus.helpSlideStep, menus.helpButtons[1]});
}

void drawCredits() {
    using namespace platform;
    int64_t w = 0, h = 0;
    screens::freshPanel(CreditsPanel, CreditsPicture, w, h);
    if (beginDrawing(CreditsPanel)) {
        screens::useFont(FontSlot::CreditsTitle);
        screens::drawTitleBanner(CreditsPanel, "tCreditsTITLE", 126, 116);
        screens::useFont(FontSlot::CreditsText);
        for (const CreditLine& line : creditLines) {
            const std::string text = line.isHeading ? lookupText(line.text) : std::string(line.text);
            drawText(w / 2 - textWidth(text) / 2, line.y, text, normalColour);
        }
        endDrawing();
    }
    placeReadingPanel(CreditsPanel, w, h,
                      {menus.creditsPanelX, menus.creditsPanelY, menus.creditsSlideStep, menus.creditsButtons[1]});
}
