// Tavimo: a card-matching memory game.
#include "app/game.h"

int main(int argc, char** argv) { return runGame(argc, argv); }
