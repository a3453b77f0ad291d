// The sprite slots, as the other screen files see them (internal to platform/; sprites.cpp owns
// them).
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "platform/pictures.h"
#include "platform/screen.h"

namespace platform {

struct Sprite {
    std::shared_ptr<Picture> picture;
    int64_t width = 0;  // displayed size
    int64_t height = 0;
};

// Null for an empty slot.
Sprite* findSprite(SpriteId id);
// The picture of every sprite held, in the table's order.
template <typename Visit>
void forEachSprite(Visit&& visit);
// The picture being drawn on (see beginDrawing), null when none is.
const Picture* pictureDrawnOn();
// The sprite's picture with its pixels there; false for an empty slot or one with none.
bool ensurePixels(const Sprite* sprite);
// A picture of PNG bytes being fitted ahead (see fitPictureAhead) goes; the screen is closing.
void dropPictureAhead();

// The slots themselves, for forEachSprite.
std::unordered_map<SpriteId, Sprite>& spriteSlots();

template <typename Visit>
void forEachSprite(Visit&& visit) {
    for (auto& [id, sprite] : spriteSlots()) {
        (void)id;
        visit(sprite);
    }
}

}  // namespace platform
