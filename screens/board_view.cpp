// The board on the screen: column by column, top to bottom, each card over its drop shadow.
#include "screens/board_view.h"

#include "display/display.h"
#include "display/sprite_slots.h"
#include "game/game.h"
#include "platform/screen.h"

// The comparisons are strict, so a point exactly on a card's edge hits nothing: with left 100 and
// right 200, only px 101 to 199 counts. The card's state is not looked at, so a cell is returned
// whatever lies in it, and turnCard has to decide whether it may be turned.
std::optional<CardPosition> cardUnder(const Board& board, int64_t px, int64_t py) {
    for (int64_t c = 0; c < boardColumns; ++c)
        for (int64_t r = 0; r < boardRows; ++r) {
            const Card& card = board.board[c][r];
            if (card.left < px && px < card.right && card.top < py && py < card.bottom) return CardPosition{c, r};
        }
    return std::nullopt;
}

void clickBoard(Board& board, int64_t px, int64_t py) {
    if (const std::optional<CardPosition> cell = cardUnder(board, px, py)) turnCard(board, *cell);
}

void drawBoard(const Board& board) {
    constexpr int64_t shadowOffset = 3;
    constexpr int64_t shadowAlpha = 128;
    // The two cards of a fading pair are shown 4 apart, the first drawn the more opaque.
    int64_t fadeAlpha = board.fadeAlpha;
    for (int64_t c = 0; c < boardColumns; ++c) {
        for (int64_t r = 0; r < boardRows; ++r) {
            const Card& card = board.board[c][r];
            // A card in any state other than these three leaves its cell undrawn.
            switch (card.state) {
                case CardState::FaceDown:
                case CardState::FaceUp:
                    // The shadow is drawn before the card so that the card lies on top of it.
                    platform::displaySpriteAlphaExtra(CardShadow, card.left + shadowOffset, card.top + shadowOffset,
                                                      shadowAlpha);
                    platform::displaySpriteAlpha(card.state == CardState::FaceDown ? CardBack : card.face, card.left,
                                                 card.top);
                    break;
                case CardState::Fading:
                    // The shadow has half the card's alpha, in whole numbers: at alpha 1 the half
                    // is 0, so the shadow is skipped while the card is still drawn.
                    if (fadeAlpha / 2 > 0)
                        platform::displaySpriteAlphaExtra(CardShadow, card.left + shadowOffset, card.top + shadowOffset,
                                                          fadeAlpha / 2);
                    if (fadeAlpha > 0) platform::displaySpriteAlphaExtra(card.face, card.left, card.top, fadeAlpha);
                    // Steps the local copy, not the board, so drawing never advances the fade
                    // itself. Starting at 100, the first fading card met in column order gets 100
                    // and the second 96.
                    fadeAlpha = fadeAfterCard(fadeAlpha);
                    break;
                default: break;
            }
        }
    }
}

void drawFocusFrame(const Board& board) {
    const Card& card = board.board[board.focus.column][board.focus.row];
    // Half of what the frame is wider than a tile: a frame of 120 around a tile of 100 gives 10,
    // so it starts 10 left of and above the card. The same margin serves both directions, which
    // relies on a square frame and square tiles.
    const int64_t margin = (platform::spriteWidth(FocusFrame) - display.TileSize) / 2;
    platform::displaySpriteAlpha(FocusFrame, card.left - margin, card.top - margin);
}
