// The board of 10 x 6 cards, the deck, and the state of the game being played.
#pragma once

#include <cstdint>

constexpr int64_t boardColumns = 10;
constexpr int64_t boardRows = 6;
constexpr int64_t pictureCount = 30;

enum class CardState : uint8_t { Gone = 0, FaceDown = 1, FaceUp = 2, Fading = 3 };

struct Card {
    int64_t face = 0;  // sprite of the picture; two cards pair up when their faces are equal
    // The card's box on the screen, set by the deal; the rules work in cells and never read it.
    int64_t left = 0;
    int64_t top = 0;
    int64_t right = 0;
    int64_t bottom = 0;
    CardState state = CardState::Gone;
};

// Where the cards lie on the screen: the side of a card and the board's top-left corner, in pixels.
struct BoardPlacement {
    int64_t TileSize = 0;
    int64_t OffsetX = 0;
    int64_t OffsetY = 0;
};

struct CardPosition {
    int64_t column = 0;
    int64_t row = 0;
};

// A step of the keyboard's or the controller's focus.
enum class Direction : uint8_t { Up, Down, Left, Right };

struct Board {
    Card board[boardColumns][boardRows];
    int64_t deck[boardColumns * boardRows] = {};
    int64_t tileSprites[pictureCount] = {};
    bool gameActive = false;
    int64_t turnedCount = 0;
    CardPosition firstCard;
    CardPosition secondCard;
    CardPosition focus;  // the card the keys and the controller turn
    int64_t cardsLeft = 60;
    int64_t fadeAlpha = 255;
    bool matchSoundPlayed = false;
    int64_t gameStartMs = 0;
    int64_t pauseStartMs = 0;
    int64_t openPauses = 0;  // what holds the game clock: one bit per PauseReason
    int64_t gameTimeMs = 0;
};
