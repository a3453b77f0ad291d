// The deal, the turn rules and the fade of a found pair, run on the board without a screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

#include "app/loop.h"
#include "app/panels.h"
#include "display/display.h"
#include "game/board.h"
#include "game/game.h"
#include "platform/clock.h"
#include "screens/board_view.h"
#include "screens/screens.h"
#include "settings/settings.h"
#include "support/harness.h"
#include "support/quiet_game.h"

using enum ScreenState;
using enum CardState;

namespace {

constexpr int64_t tile = 100;
constexpr int64_t offsetX = 50;
constexpr int64_t offsetY = 20;

// Each test starts from a freshly dealt game in the Playing state, on the game's global board and
// display. The helpers act on those globals, so a test that changes them needs SetUp to run again
// before the next one.
class GameRules : public ::testing::Test {
  protected:
    void SetUp() override {
        resetToQuietGame();
        display.TileSize = tile;
        display.OffsetX = offsetX;
        display.OffsetY = offsetY;
        // The picture ids must differ from one another, since two cards match when their faces are
        // equal.
        for (int64_t i = 0; i < pictureCount; ++i) gameRun().board.tileSprites[i] = 5001 + i;
        // The deal comes last because it takes the tile size, the offsets and the picture ids set
        // above into the cards.
        enterState(gameFlow(), startGame(gameRun()));
    }
    void TearDown() override { leaveQuietGame(); }

    // Cards stand a tile plus a gap of 10 apart, so the centre of column 1 is 50 + 110 + 50 = 210,
    // and that of row 1 is 20 + 110 + 50 = 180.
    static int64_t centreX(int64_t c) { return offsetX + (tile + 10) * c + tile / 2; }
    static int64_t centreY(int64_t r) { return offsetY + (tile + 10) * r + tile / 2; }
    static void clickCard(int64_t c, int64_t r) { dispatchClick(gameRun(), centreX(c), centreY(r)); }

    // One frame's rules as the main loop runs them: the board's fade steps, then the pair is checked.
    static void frame() {
        // The fade must step before the check: the frame that finds a pair then leaves the alpha
        // at 255, and the frame that takes it below zero also removes the cards.
        advanceFade(gameRun().board);
        settleTurn(gameRun());
    }

    // Turns a matching pair and runs the frame whose check finds it: both cards begin to fade.
    static std::pair<CardPosition, CardPosition> startAFade() {
        CardPosition a, b, other;
        findCards(a, b, other);
        clickCard(a.column, a.row);
        clickCard(b.column, b.row);
        frame();
        return {a, b};
    }

    // Two cards of the same picture, and one card of another picture.
    static void findCards(CardPosition& a, CardPosition& b, CardPosition& other) {
        // The search compares faces only and ignores the cards' states, so it gives the same three
        // cards at any time after a deal. The first is the corner card; the others are the nearest
        // matches in column order.
        const int64_t face = gameRun().board.board[0][0].face;
        a = {0, 0};
        bool foundB = false, foundOther = false;
        for (int64_t c = 0; c < boardColumns; ++c)
            for (int64_t r = 0; r < boardRows; ++r) {
                if (c == 0 && r == 0) continue;
                if (!foundB && gameRun().board.board[c][r].face == face) {
                    b = {c, r};
                    foundB = true;
                }
                if (!foundOther && gameRun().board.board[c][r].face != face) {
                    other = {c, r};
                    foundOther = true;
                }
            }
    }
};

TEST_F(GameRules, DealGivesEveryPictureToExactlyTwoFaceDownCards) {
    std::map<int64_t, int> faces;
    for (int64_t c = 0; c < boardColumns; ++c)
        for (int64_t r = 0; r < boardRows; ++r) {
            EXPECT_EQ(gameRun().board.board[c][r].state, FaceDown);
            faces[gameRun().board.board[c][r].face] += 1;
        }
    ASSERT_EQ(faces.size(), 30u);
    // A picture missing from the deal is read from the map as 0 and fails here. Together with the
    // 30 distinct faces above, this leaves no room for a stray one.
    for (int64_t i = 0; i < pictureCount; ++i) EXPECT_EQ(faces[gameRun().board.tileSprites[i]], 2) << i;
    EXPECT_EQ(gameRun().board.cardsLeft, 60);
    EXPECT_EQ(gameRun().board.turnedCount, 0);
    EXPECT_EQ(gameRun().board.fadeAlpha, 255);
    EXPECT_EQ(gameRun().board.gameActive, 1);
    EXPECT_EQ(gameFlow().screenState, Playing);
}

TEST_F(GameRules, DealLaysTheDeckOutColumnByColumn) {
    bool shuffled = false;
    for (int64_t c = 0; c < boardColumns; ++c)
        for (int64_t r = 0; r < boardRows; ++r) {
            const Card& card = gameRun().board.board[c][r];
            // The deck fills a column of 6 before moving to the next, so cell (4, 2) takes deck
            // position 4 * 6 + 2 = 26.
            EXPECT_EQ(card.face, gameRun().board.deck[c * boardRows + r]);
            EXPECT_EQ(card.left, offsetX + (tile + 10) * c);
            EXPECT_EQ(card.top, offsetY + (tile + 10) * r);
            EXPECT_EQ(card.right - card.left, tile);
            EXPECT_EQ(card.bottom - card.top, tile);
            // An unshuffled deck holds picture i at positions 2i and 2i + 1, hence the division by
            // 2. One position that differs is enough to show that the deck was mixed.
            shuffled = shuffled ||
                       gameRun().board.deck[c * boardRows + r] != gameRun().board.tileSprites[(c * boardRows + r) / 2];
        }
    EXPECT_TRUE(shuffled);
    EXPECT_EQ(gameRun().board.board[9][5].right, offsetX + 9 * (tile + 10) + tile);
    EXPECT_EQ(gameRun().board.board[9][5].bottom, offsetY + 5 * (tile + 10) + tile);
}

TEST_F(GameRules, ARestartDealsAFreshBoardAndRestartsTheClock) {
    clickCard(0, 0);
    // Moving the clock on sets the second deal's start time apart from the first one's; without it
    // a start time left over from SetUp could pass.
    platform::advanceFastClock(5000);
    const int64_t before = platform::elapsedMs();
    enterState(gameFlow(), startGame(gameRun()));
    EXPECT_EQ(gameRun().board.board[0][0].state, FaceDown);
    EXPECT_EQ(gameRun().board.turnedCount, 0);
    EXPECT_EQ(gameRun().board.gameStartMs, before);
}

struct ClickCase {
    const char* what;
    int64_t x, y;
    bool turns;
};

class ClickPoints : public GameRules, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ClickPoints, OnlyPointsStrictlyInsideACardTurnIt) {
    const ClickCase& c = GetParam();
    dispatchClick(gameRun(), c.x, c.y);
    EXPECT_EQ(gameRun().board.turnedCount, c.turns ? 1 : 0) << c.what;
    // The count alone would accept a turn of some neighbouring card, so the card itself is checked
    // too.
    EXPECT_EQ(gameRun().board.board[1][1].state, c.turns ? FaceUp : FaceDown) << c.what;
}

// Card (1, 1) spans x 160..260 and y 130..230; the next card starts 10 pixels further.
INSTANTIATE_TEST_SUITE_P(
    Edges, ClickPoints,
    ::testing::Values(ClickCase{"centre", 210, 180, true}, ClickCase{"just inside top-left", 161, 131, true},
                      ClickCase{"just inside bottom-right", 259, 229, true}, ClickCase{"left edge", 160, 180, false},
                      ClickCase{"right edge", 260, 180, false}, ClickCase{"top edge", 210, 130, false},
                      ClickCase{"bottom edge", 210, 230, false}, ClickCase{"gap to the right", 265, 180, false},
                      ClickCase{"gap below", 210, 235, false}));

TEST_F(GameRules, ClicksThatTurnNothing) {
    clickCard(0, 0);
    clickCard(0, 0);  // already face up
    EXPECT_EQ(gameRun().board.turnedCount, 1);
    // Only the state is changed, so the card keeps its box and the click still lands within it;
    // the refusal must come from the state.
    gameRun().board.board[3][3].state = Gone;
    clickCard(3, 3);
    EXPECT_EQ(gameRun().board.turnedCount, 1);
    clickCard(4, 4);
    clickCard(5, 5);  // two cards are turned: wait
    EXPECT_EQ(gameRun().board.turnedCount, 2);
    EXPECT_EQ(gameRun().board.board[5][5].state, FaceDown);
    // With the count put back to zero, the finished game is the only thing left to refuse the
    // click on a card that is still face down.
    gameRun().board.turnedCount = 0;
    gameRun().board.gameActive = 0;
    clickCard(5, 5);
    EXPECT_EQ(gameRun().board.board[5][5].state, FaceDown);
}

// The wait is counted in checks, not in time: after 81 of them the cards are still up, and the
// next one turns both back.
TEST_F(GameRules, AWrongPairTurnsBackOnThe82ndCheck) {
    CardPosition a, b, other;
    findCards(a, b, other);
    clickCard(a.column, a.row);
    clickCard(other.column, other.row);
    for (int frameNumber = 1; frameNumber <= 81; ++frameNumber) {
        frame();
        ASSERT_EQ(gameRun().board.board[other.column][other.row].state, FaceUp) << frameNumber;
        // This is the match of the first card, so a click let through here would change the
        // outcome of the turn.
        clickCard(b.column, b.row);  // ignored during the wait
        ASSERT_EQ(gameRun().board.board[b.column][b.row].state, FaceDown);
    }
    frame();
    EXPECT_EQ(gameRun().board.board[a.column][a.row].state, FaceDown);
    EXPECT_EQ(gameRun().board.board[other.column][other.row].state, FaceDown);
    EXPECT_EQ(gameRun().board.turnedCount, 0);
    // The counter has to return to zero, or the next wrong pair would be shown for less than the
    // full wait.
    EXPECT_EQ(gameRun().loop.frameCounter, 0);
}

TEST_F(GameRules, APairFadesFor32FramesAndIsRemovedByTheLastCheck) {
    const auto [a, b] = startAFade();
    ASSERT_EQ(gameRun().board.board[a.column][a.row].state, Fading);
    ASSERT_EQ(gameRun().board.matchSoundPlayed, 1);
    int fadeFrames = 0;
    // The limit of 100 turns a fade that never ends into a failed count below instead of a test
    // that hangs.
    while (gameRun().board.board[a.column][a.row].state == Fading && fadeFrames < 100) {
        advanceFade(gameRun().board);
        // Both cards lower the alpha by 4, so it falls by 8 a frame.
        EXPECT_EQ(gameRun().board.fadeAlpha, 255 - 8 * (fadeFrames + 1));
        // The check follows the alpha comparison because the last one resets it: after 31 steps
        // the alpha is 255 - 248 = 7, after 32 it is -1, and only then do the cards go.
        settleTurn(gameRun());
        ++fadeFrames;
    }
    EXPECT_EQ(fadeFrames, 32);
    EXPECT_EQ(gameRun().board.board[b.column][b.row].state, Gone);
    EXPECT_EQ(gameRun().board.cardsLeft, 58);
    EXPECT_EQ(gameRun().board.fadeAlpha, 255);
    EXPECT_EQ(gameRun().board.matchSoundPlayed, 0);
    EXPECT_EQ(gameRun().board.turnedCount, 0);
}

// The fade steps in every state, but a faded pair is removed only in play. Behind the menu the
// alpha therefore sinks past the point of removal, here to 255 - 320 = -65, and the first check
// after the return takes the cards away.
TEST_F(GameRules, AFadeBehindTheMenuRunsOnAndThePairGoesAtOnceWhenPlayResumes) {
    const CardPosition a = startAFade().first;
    enterState(gameFlow(), InGameMenu);
    for (int i = 0; i < 40; ++i) frame();
    EXPECT_EQ(gameRun().board.fadeAlpha, 255 - 8 * 40);  // below zero; such cards draw nothing
    EXPECT_EQ(gameRun().board.board[a.column][a.row].state, Fading);
    enterState(gameFlow(), Playing);
    settleTurn(gameRun());
    EXPECT_EQ(gameRun().board.board[a.column][a.row].state, Gone);
}

TEST_F(GameRules, DrawingTheBoardChangesNothing) {
    const CardPosition a = startAFade().first;
    // One step brings the alpha to 247, so a draw that reset or lowered it would show.
    frame();
    ASSERT_EQ(gameRun().board.board[a.column][a.row].state, Fading);
    // The board is copied by value, so the drawing calls cannot alter what they are compared with.
    const Board before = gameRun().board;
    drawBoard(gameRun().board);
    drawBoard(gameRun().board);
    EXPECT_EQ(gameRun().board.fadeAlpha, before.fadeAlpha);
    EXPECT_EQ(gameRun().board.turnedCount, before.turnedCount);
    for (int64_t c = 0; c < boardColumns; ++c)
        for (int64_t r = 0; r < boardRows; ++r) EXPECT_EQ(gameRun().board.board[c][r].state, before.board[c][r].state);
}

TEST_F(GameRules, TheLastPairCompletesTheGame) {
    CardPosition a, b, other;
    findCards(a, b, other);
    // The board is emptied by hand but for one pair. The faces stay as dealt, and cardsLeft has to
    // be set to match, since it is not worked out from the states.
    for (int64_t c = 0; c < boardColumns; ++c)
        for (int64_t r = 0; r < boardRows; ++r) gameRun().board.board[c][r].state = Gone;
    gameRun().board.board[a.column][a.row].state = FaceDown;
    gameRun().board.board[b.column][b.row].state = FaceDown;
    gameRun().board.cardsLeft = 2;
    const int64_t start = gameRun().board.gameStartMs;
    // The clock moves before the clicks, so the 61 seconds fall within the game and must appear in
    // its time.
    platform::advanceFastClock(61000);
    clickCard(a.column, a.row);
    clickCard(b.column, b.row);
    // One frame finds the pair and 32 more fade it; the last of them removes the cards and ends
    // the game.
    for (int i = 0; i < 33; ++i) frame();
    EXPECT_EQ(gameRun().board.cardsLeft, 0);
    EXPECT_EQ(gameRun().board.gameActive, 0);
    EXPECT_EQ(gameRun().board.gameTimeMs, platform::elapsedMs() - start);
    EXPECT_GE(gameRun().board.gameTimeMs, 61000);
    EXPECT_EQ(gameFlow().screenState, Finished);
    // A panel at rest has a slide of 0, so 25 means that its whole way onto the screen still lies
    // ahead.
    EXPECT_EQ(gameFlow().menus.finished.slide, 25);
    EXPECT_EQ(gameFlow().menus.finished.choice, 0);
}

}  // namespace

// The rules alone, on a board of cells with no screen, no clock of the game's and no panels.
namespace {

// Passed to the deal in place of a real shuffle, it leaves the deck in picture order, so the tests
// know where each pair lies.
void shuffleNothing(int64_t*, int64_t) {}

Board cellsBoard() {
    Board b;
    for (int64_t i = 0; i < pictureCount; ++i) b.tileSprites[i] = 100 + i;
    dealBoard(b, {}, shuffleNothing);  // no placement: every card's box is empty
    return b;
}

}  // namespace

// Here cells are turned directly, without points or boxes. A refused turn must also leave the
// count as it was, and a cell outside the board must be refused rather than read.
TEST(BoardInCells, TurningFollowsTheCardsAndTheTurn) {
    struct Case {
        const char* what;
        std::vector<CardPosition> turned;  // turned first, in order
        CardPosition cell;
        bool turns;
    };
    const Case cases[] = {
        {"a face-down card", {}, {4, 2}, true},
        {"the second card of the turn", {{0, 0}}, {9, 5}, true},
        {"the card already face up", {{3, 3}}, {3, 3}, false},
        {"a third card", {{0, 0}, {1, 0}}, {2, 0}, false},
        {"off the board to the right", {}, {boardColumns, 0}, false},
        {"off the board above", {}, {0, -1}, false},
    };
    for (const Case& c : cases) {
        Board b = cellsBoard();
        // The cards that prepare a case must all turn, or its outcome would say nothing about the
        // cell under test.
        for (const CardPosition& p : c.turned) ASSERT_TRUE(turnCard(b, p)) << c.what;
        EXPECT_EQ(turnCard(b, c.cell), c.turns) << c.what;
        EXPECT_EQ(b.turnedCount, static_cast<int64_t>(c.turned.size()) + (c.turns ? 1 : 0)) << c.what;
    }
    Board gone = cellsBoard();
    gone.board[5][5].state = Gone;
    EXPECT_FALSE(turnCard(gone, {5, 5}));
    // Every card is face down on this fresh board, so the inactive game alone accounts for the
    // refusal.
    Board over = cellsBoard();
    over.gameActive = false;
    EXPECT_FALSE(turnCard(over, {5, 5}));
    EXPECT_EQ(over.board[5][5].state, FaceDown);
}

TEST(BoardInCells, APairFadesOneStepAFrameAndGoes) {
    Board b = cellsBoard();  // unshuffled: cells (0, 0) and (0, 1) hold the same picture
    ASSERT_TRUE(turnCard(b, {0, 0}));
    ASSERT_TRUE(turnCard(b, {0, 1}));
    // The wait counter belongs to the caller and is passed to each check, so the same one must
    // serve the whole turn.
    int64_t frameCounter = 0;
    // Finding the pair only marks it as fading; the alpha stays at 255 until the next step.
    EXPECT_EQ(pairCheck(b, frameCounter), PairOutcome::PairFound);
    EXPECT_EQ(b.fadeAlpha, 255);
    int64_t frames = 0;
    while (b.board[0][0].state == Fading && frames < 100) {
        advanceFade(b);
        ++frames;
        EXPECT_EQ(b.fadeAlpha, 255 - 8 * frames);
        // The check that removes the cards reports Nothing as well, because 58 cards are left and
        // the game goes on.
        EXPECT_EQ(pairCheck(b, frameCounter), PairOutcome::Nothing);
    }
    EXPECT_EQ(frames, 32);
    EXPECT_EQ(b.board[0][1].state, Gone);
    EXPECT_EQ(b.cardsLeft, 58);
    EXPECT_EQ(b.fadeAlpha, 255);
    // With no pair fading, the step leaves the alpha alone.
    advanceFade(b);
    EXPECT_EQ(b.fadeAlpha, 255);
}
