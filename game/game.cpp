// The memory game: the deal, the turn rules with the game clock and completion, and the fade.
#include "game/game.h"

#include "game/pause.h"
#include "platform/clock.h"

namespace {

// Frames a wrong pair stays face up is counted up to this, then the next check turns it back.
constexpr int64_t mismatchFrames = 80;
constexpr int64_t cardGap = 10;

// The grid is indexed column first. Nothing is range checked here: turnCard tests its cell
// beforehand, and pairCheck passes only positions that turnCard stored.
Card& cardAt(Board& board, const CardPosition& position) { return board.board[position.column][position.row]; }

}  // namespace

void dealDeck(int64_t* deck, const int64_t* faces, Shuffle shuffle) {
    constexpr int64_t cardCount = boardColumns * boardRows;
    // Integer halving gives neighbouring slots the same picture: slots 0 and 1 take faces[0],
    // slots 58 and 59 take faces[29]. `faces` must therefore hold 30 values.
    for (int64_t i = 0; i < cardCount; ++i) deck[i] = faces[i / 2];
    shuffle(deck, cardCount);
    shuffle(deck, cardCount);
}

void dealBoard(Board& board, const BoardPlacement& placement, Shuffle shuffle) {
    constexpr int64_t cardCount = boardColumns * boardRows;
    dealDeck(board.deck, board.tileSprites, shuffle);

    // Distance from one card's left edge to the next. With TileSize 100 and OffsetX 50, column 2
    // spans 270 to 370.
    const int64_t pitch = placement.TileSize + cardGap;
    for (int64_t c = 0; c < boardColumns; ++c) {
        for (int64_t r = 0; r < boardRows; ++r) {
            Card& card = board.board[c][r];
            card.face = 0;
            card.state = CardState::FaceDown;
            card.left = placement.OffsetX + pitch * c;
            card.right = card.left + placement.TileSize;
            card.top = placement.OffsetY + pitch * r;
            card.bottom = card.top + placement.TileSize;
        }
    }
    int64_t k = 0;
    // The deck is laid down column by column, so deck[6] becomes the top card of column 1.
    for (int64_t c = 0; c < boardColumns; ++c) {
        for (int64_t r = 0; r < boardRows; ++r) board.board[c][r].face = board.deck[k++];
    }

    board.cardsLeft = cardCount;
    board.turnedCount = 0;
    board.fadeAlpha = 255;
    board.matchSoundPlayed = false;
    board.gameTimeMs = 0;
    board.pauseStartMs = 0;
    // A pause bit left over from the previous game would stop startGamePause from recording a new
    // start time, and the clock would then be moved by a wrong amount.
    clearGamePauses(board);
    board.gameStartMs = platform::elapsedMs();
    board.gameActive = true;
    board.focus = {0, 0};
}

CardPosition moveFocus(const Card (&cards)[boardColumns][boardRows], CardPosition from, Direction direction) {
    constexpr int64_t cardCount = boardColumns * boardRows;
    const bool acrossRows = direction == Direction::Left || direction == Direction::Right;
    // Adding 59 modulo 60 is a step back by one without going negative: Left from column 0, row 0
    // gives 59, which is column 9, row 5.
    const int64_t step = direction == Direction::Right || direction == Direction::Down ? 1 : cardCount - 1;
    // Positions numbered along the order of the move: row by row, or column by column.
    const int64_t start = acrossRows ? from.row * boardColumns + from.column : from.column * boardRows + from.row;
    // The last round comes back to the starting cell, so a lone remaining card keeps the focus.
    for (int64_t k = 1; k <= cardCount; ++k) {
        const int64_t n = (start + k * step) % cardCount;
        const CardPosition p =
            acrossRows ? CardPosition{n % boardColumns, n / boardColumns} : CardPosition{n / boardRows, n % boardRows};
        if (cards[p.column][p.row].state != CardState::Gone) return p;
    }
    return from;
}

bool turnCard(Board& board, CardPosition cell) {
    if (!board.gameActive || board.turnedCount >= 2) return false;
    if (cell.column < 0 || cell.column >= boardColumns || cell.row < 0 || cell.row >= boardRows) return false;
    Card& card = cardAt(board, cell);
    // This also refuses a second press on the first turned card, which would otherwise match
    // itself.
    if (card.state != CardState::FaceDown) return false;
    card.state = CardState::FaceUp;
    if (board.turnedCount == 0) board.firstCard = cell;
    if (board.turnedCount == 1) board.secondCard = cell;
    board.turnedCount += 1;
    return true;
}

PairOutcome pairCheck(Board& board, int64_t& frameCounter) {
    if (!board.gameActive || board.turnedCount != 2) return PairOutcome::Nothing;
    Card& first = cardAt(board, board.firstCard);
    Card& second = cardAt(board, board.secondCard);

    if (first.face == second.face) {
        PairOutcome outcome = PairOutcome::Nothing;
        // The check runs again on every frame of the fade; this flag lets the pair be reported
        // just once.
        if (!board.matchSoundPlayed) {
            outcome = PairOutcome::PairFound;
            board.matchSoundPlayed = true;
        }
        // Exactly 255 means the fade has not begun. Once advanceFade lowers it, neither branch
        // applies until it reaches zero or less.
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
                // endGamePause has already moved gameStartMs forward by the paused time, so the
                // difference counts play only.
                board.gameTimeMs = platform::elapsedMs() - board.gameStartMs;
                board.gameActive = false;
                outcome = PairOutcome::LastPairGone;
            }
        }
        return outcome;
    }

    // A wrong pair stays face up for a moment, then turns back.
    if (frameCounter <= mismatchFrames) {
        // Starting from 0, the counter rises on 81 calls, and the 82nd turns the cards back.
        frameCounter += 1;
    } else {
        first.state = CardState::FaceDown;
        second.state = CardState::FaceDown;
        frameCounter = 0;
        board.turnedCount = 0;
    }
    return PairOutcome::Nothing;
}

void advanceFade(Board& board) {
    // Two fading cards take 255 to 247 in one call. After 32 calls the value steps from 7 through
    // 3 to -1, passing over zero, which is why pairCheck tests for zero or less.
    for (const auto& column : board.board)
        for (const Card& card : column)
            if (card.state == CardState::Fading) board.fadeAlpha = fadeAfterCard(board.fadeAlpha);
}

// cardsLeft drops only when a pair has finished fading, so this stays true throughout the last
// fade.
bool lastPairLeft(const Board& board) { return board.gameActive && board.cardsLeft == 2; }

// Works on a copy: the given board is untouched, and the counters and clock values carry over
// unchanged.
Board clearedBoard(const Board& board) {
    Board cleared = board;
    for (auto& column : cleared.board)
        for (Card& card : column) card.state = CardState::Gone;
    return cleared;
}
