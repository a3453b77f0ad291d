// The help and credits panels: translated help paragraphs, the credit lines, and the close icon.
#include "screens/help_credits.h"

#include "display/display.h"
#include "display/sprite_slots.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "screens/credit_lines.h"
#include "screens/panel_drawing.h"
#include "screens/panel_geometry.h"
#include "settings/strings.h"

namespace {

// Both panels take 75 % of the screen height and are closed by the icon in the picture's top-right
// corner.
void placeReadingPanel(platform::SpriteId sprite, int64_t w, int64_t h, Panel& panel) {
    // One percent of the screen height, rounded down: 1080 gives 10, so the panel becomes 750 high
    // and not 810.
    const int64_t k = platform::openScreenHeight() / 100;
    // The width follows from the picture's proportions. Multiplying before dividing keeps the
    // precision: a picture of 1200 by 1500 shown 750 high becomes 600 wide.
    platform::zoomSprite(sprite, k * 75 * w / h, k * 75);
    const int64_t wd = platform::spriteWidth(sprite);
    const int64_t hd = platform::spriteHeight(sprite);
    // The added 1 makes up for the remainder the division drops, so slideFrames steps cover at
    // least the whole height. If slideFrames were 20, a height of 750 would give 38, and 20 steps
    // would cover 760.
    screens::placeBelowScreen(panel, wd, hd / slideFrames + 1);
    using namespace panelGeometry;
    // Uses panel.x and the panel's resting base, so it must follow placeBelowScreen. The icon is
    // placed for the panel at rest, not for its start below the screen.
    screens::placeIcon(panel.buttons[1], readingCloseIcon, readingSize, panel.x, restingBase(panel), wd, hd);
}

// A reading panel does nothing but close.
constexpr PanelRow readingRow(ScreenState state, Panel Menus::*panel, platform::SpriteId sprite,
                              void (*draw)(Menus&, const PanelDrawing&)) {
    // With no labels to highlight, open and hover stay null. The firstIcon of 1 matches
    // buttons[1], the slot placeReadingPanel fills with the close icon.
    return {
        .state = state,
        .panel = panel,
        .sprite = sprite,
        .overBoard = false,
        .draw = draw,
        .open = nullptr,
        .hover = nullptr,
        .click = clickClose,
        .escape = escapeCloses,
        .slidOut = exitToMainMenu,
        .grid = column(1),
        .unavailable = nullptr,
        .firstIcon = 1,
    };
}

}  // namespace

void drawHelp(Menus& menus) {
    using namespace platform;
    static const screens::PanelLook look = {HelpPanel, HelpPicture, FontSlot::HelpTitle, "tHelpTITLE",
                                            128,       118,         FontSlot::HelpText};
    int64_t w = 0, h = 0;
    if (screens::beginPanel(look, w, h)) {
        // The returned y places the next paragraph, so a longer translation pushes it down: if
        // this one ends at 700, the next starts at 780.
        const int64_t y1 = drawWrappedText(90, 284, 1092, 40, lookupText("tHelpTEXT01"), normalColour);
        drawWrappedText(90, y1 + 80, 1092, 40, lookupText("tHelpTEXT04"), normalColour);
        endDrawing();
    }
    // Zooms the finished sprite, so it comes after endDrawing; w and h are still the picture's own
    // size and give the proportions.
    placeReadingPanel(HelpPanel, w, h, menus.help);
}

void drawCredits(Menus& menus) {
    using namespace platform;
    static const screens::PanelLook look = {
        CreditsPanel, CreditsPicture, FontSlot::CreditsTitle, "tCreditsTITLE", 126, 116, FontSlot::CreditsText};
    int64_t w = 0, h = 0;
    if (screens::beginPanel(look, w, h)) {
        for (const CreditLine& line : creditLines) {
            // Only headings go through the translation; names and notices are shown exactly as the
            // table has them. The text is settled first because its width decides where the
            // centred line starts.
            const std::string text = line.isHeading ? lookupText(line.text) : std::string(line.text);
            drawText(w / 2 - textWidth(text) / 2, line.y, text, normalColour);
        }
        endDrawing();
    }
    placeReadingPanel(CreditsPanel, w, h, menus.credits);
}

// The PanelDrawing argument is dropped in both rows, as neither panel shows a game time or has
// optional buttons.
const PanelRow helpRow =
    readingRow(ScreenState::Help, &Menus::help, HelpPanel, [](Menus& menus, const PanelDrawing&) { drawHelp(menus); });
const PanelRow creditsRow = readingRow(ScreenState::Credits, &Menus::credits, CreditsPanel,
                                       [](Menus& menus, const PanelDrawing&) { drawCredits(menus); });
