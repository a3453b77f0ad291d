// The help and credits panels: translated help paragraphs, the credit lines, and the close icon.
#include "display/display.h"
#include "display/sprite_slots.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "screens/credit_lines.h"
#include "screens/panel_drawing.h"
#include "screens/panel_geometry.h"
#include "screens/screens.h"
#include "settings/strings.h"

namespace {

// Both panels take 75 % of the screen height and are closed by the icon in the picture's top-right
// corner.
void placeReadingPanel(platform::SpriteId sprite, int64_t w, int64_t h, Panel& panel) {
    const int64_t k = platform::openScreenHeight() / 100;
    platform::zoomSprite(sprite, k * 75 * w / h, k * 75);
    const int64_t wd = platform::spriteWidth(sprite);
    const int64_t hd = platform::spriteHeight(sprite);
    screens::placeBelowScreen(panel, wd, hd / slideFrames + 1);
    const int64_t b = restingBase(panel);
    MenuButton& close = panel.buttons[1];
    using namespace panelGeometry;
    close.left = panel.x + wd * readingCloseIcon.left / readingSize.width;
    close.top = b + hd * readingCloseIcon.top / readingSize.height;
    close.right = panel.x + wd * readingCloseIcon.right / readingSize.width;
    close.bottom = b + hd * readingCloseIcon.bottom / readingSize.height;
}

}  // namespace

void drawHelp(Menus& menus) {
    using namespace platform;
    static const screens::PanelLook look = {HelpPanel, HelpPicture, FontSlot::HelpTitle, "tHelpTITLE",
                                            128,       118,         FontSlot::HelpText};
    int64_t w = 0, h = 0;
    if (screens::beginPanel(look, w, h)) {
        const int64_t y1 = drawWrappedText(90, 284, 1092, 40, lookupText("tHelpTEXT01"), normalColour);
        drawWrappedText(90, y1 + 80, 1092, 40, lookupText("tHelpTEXT04"), normalColour);
        endDrawing();
    }
    placeReadingPanel(HelpPanel, w, h, menus.help);
}

void drawCredits(Menus& menus) {
    using namespace platform;
    static const screens::PanelLook look = {
        CreditsPanel, CreditsPicture, FontSlot::CreditsTitle, "tCreditsTITLE", 126, 116, FontSlot::CreditsText};
    int64_t w = 0, h = 0;
    if (screens::beginPanel(look, w, h)) {
        for (const CreditLine& line : creditLines) {
            const std::string text = line.isHeading ? lookupText(line.text) : std::string(line.text);
            drawText(w / 2 - textWidth(text) / 2, line.y, text, normalColour);
        }
        endDrawing();
    }
    placeReadingPanel(CreditsPanel, w, h, menus.credits);
}
