// The memory game: the deal, the turn rules with the game clock and completion, and the board's drawing.
#include "game/game.h"

#include "display/display.h"
#include "display/sprite_slots.h"
#include "game/pause.h"
#include "platform/clock.h"
#include "platform/screen.h"

Board board;

namespace {

// Frames a wrong pair stays face up is counted up to this, then the next check turns it back.
constexpr int64_t mismatchFrames = 80;
constexpr int64_t cardGap = 10;

Card& cardAt(const CardPosition& position) { return board.board[position.column][position.row]; }

}  // namespace

void dealDeck(int64_t* deck, const int64_t* faces, Shuffle shuffle) {
    constexpr int64_t cardCount = boardColumns * boardRows;
    for (int64_t i = 0; i < cardCount; ++i) deck[i] = faces[i / 2];
    shuffle(deck, cardCount);
    shuffle(deck, cardCount);
}

void dealBoard(Shuffle shuffle) {
    constexpr int64_t cardCount = boardColumns * boardRows;
    dealDeck(board.deck, board.tileSprites, shuffle);

    const int64_t pitch = display.TileSize + cardGap;
    for (int64_t c = 0; c < boardColumns; ++c) {
        for (int64_t r = 0; r < boardRows; ++r) {
            Card& card = board.board[c][r];
            card.face = 0;
            card.state = CardState::FaceDown;
            card.left = display.OffsetX + pitch * c;
            card.right = card.left + display.TileSize;
            card.top = display.OffsetY + pitch * r;
            card.bottom = card.top + display.TileSize;
        }
    }
    int64_t k = 0;
    for (int64_t c = 0; c < boardColumns; ++c) {
        for (int64_t r = 0; r < boardRows; ++r) board.board[c][r].face = board.deck[k++];
    }

    board.cardsLeft = cardCount;
    board.turnedCount = 0;
    board.fadeAlpha = 255;
    board.matchSoundPlayed = false;
    board.gameTimeMs = 0;
    board.pauseStartMs = 0;
    clearGamePauses();
    board.gameStartMs = platform::elapsedMs();
    board.gameActive = true;
    board.focus = {0, 0};
}

CardPosition moveFocus(const Card (&cards)[boardColumns][boardRows], CardPosition from, Direction direction) {
    constexpr int64_t cardCount = boardColumns * boardRows;
    const bool acrossRows = direction == Direction::Left || direction == Direction::Right;
    const int64_t step = direction == Direction::Right || direction == Direction::Down ? 1 : cardCount - 1;
    // Positions numbered along the order of the move: row by row, or column by column.
    const int64_t start = acrossRows ? from.row * boardColumns + from.column : from.column * boardRows + from.row;
    for (int64_t k = 1; k <= cardCount; ++k) {
        const int64_t n = (start + k * step) % cardCount;
        const CardPosition p =
            acrossRows ? CardPosition{n % boardColumns, n / boardColumns} : CardPosition{n / boardRows, n % boardRows};
        if (cards[p.column][p.row].state != CardState::Gone) return p;
    }
    return from;
}

void pressFocusedCard() {
    const Card& card = cardAt(board.focus);
    clickBoard((card.left + card.right) / 2, (card.top + card.bottom) / 2);
}

void clickBoard(int64_t px, int64_t py) {
    if (!board.gameActive || board.turnedCount >= 2) return;
    for (int64_t c = 0; c < boardColumns; ++c) {
        for (int64_t r = 0; r < boardRows; ++r) {
            Card& card = board.board[c][r];
            const bool inside = card.left < px && px < card.right && card.top < py && py < card.bottom;
            if (!inside || card.state != CardState::FaceDown) continue;
            card.state = CardState::FaceUp;
            if (board.turnedCount == 0) board.firstCard = {c, r};
            if (board.turnedCount == 1) board.secondCard = {c, r};
            board.turnedCount += 1;
        }
    }
}

PairOutcome pairCheck(int64_t& frameCounter) {
    if (!board.gameActive || board.turnedCount != 2) return PairOutcome::Nothing;
    Card& first = cardAt(board.firstCard);
    Card& second = cardAt(board.secondCard);

    if (first.face == second.face) {
        PairOutcome outcome = PairOutcome::Nothing;
        if (!board.matchSoundPlayed) {
            outcome = PairOutcome::PairFound;
            board.matchSoundPlayed = true;
        }
        if (board.fadeAlpha == 255) {
            first.state = CardState::Fading;
            second.state = CardState::Fading;
        } else if (board.fadeAlpha <= 0) {
            first.state = CardState::Gone;
            second.state = CardState::Gone;
            board.turnedCount = 0;
            board.cardsLeft -= 2;
            board.fadeAlpha = 255;
            board.matchSoundPlayed = false;
            if (board.cardsLeft == 0) {
                board.gameTimeMs = platform::elapsedMs() - board.gameStartMs;
                board.gameActive = false;
                outcome = PairOutcome::LastPairGone;
            }
        }
        return outcome;
    }

    // A wrong pair stays face up for a moment, then turns back.
    if (frameCounter <= mismatchFrames) {
        frameCounter += 1;
    } else {
        first.state = CardState::FaceDown;
        second.state = CardState::FaceDown;
        frameCounter = 0;
        board.turnedCount = 0;
    }
    return PairOutcome::Nothing;
}

void drawBoard(const Card (&cards)[boardColumns][boardRows], int64_t& fadeAlpha) {
    constexpr int64_t shadowOffset = 3;
    constexpr int64_t shadowAlpha = 128;
    for (int64_t c = 0; c < boardColumns; ++c) {
        for (int64_t r = 0; r < boardRows; ++r) {
            const Card& card = cards[c][r];
            switch (card.state) {
                case CardState::FaceDown:
                    platform::displaySpriteAlphaExtra(CardShadow, card.left + shadowOffset, card.top + shadowOffset,
                                                      shadowAlpha);
                    platform::displaySpriteAlpha(CardBack, card.left, card.top);
                    break;
                case CardState::FaceUp:
                    platform::displaySpriteAlphaExtra(CardShadow, card.left + shadowOffset, card.top + shadowOffset,
                                                      shadowAlpha);
                    platform::displaySpriteAlpha(card.face, card.left, card.top);
                    break;
                case CardState::Fading: {
                    // Both cards of the pair lower the alpha, so it falls by 8 a frame; a fade that
                    // runs on behind a menu goes below zero and then shows nothing.
                    const int64_t alpha = fadeAlpha;
                    if (alpha / 2 > 0) {
                        platform::displaySpriteAlphaExtra(CardShadow, card.left + shadowOffset, card.top + shadowOffset,
                                                          alpha / 2);
                    }
                    if (alpha > 0) platform::displaySpriteAlphaExtra(card.face, card.left, card.top, alpha);
                    if (fadeAlpha != 0) fadeAlpha -= 4;
                    break;
                }
                default: break;
            }
        }
    }
}
