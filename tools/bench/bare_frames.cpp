// The bare SDL program the frame benchmark sets beside the game: full screen at the desktop's
// size, SDL's software renderer drawing into the window's own pixel format (as the game without a
// graphics card), the game's pictures scaled once at start. It draws the board (background, 60
// cards with their shadows, the pointer where the mouse is) or a panel sliding up and down over the
// title, every frame, until it is ended.
//
//   tavimo-bare-frames board|slide full|rects
//
// "full" redraws the whole frame each frame through the renderer; "rects" keeps the frame in the
// window surface and redraws and sends only the rectangles that changed.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "pack/pack.h"
#include "platform/image.h"

namespace {

struct Picture {
    SDL_Surface* surface = nullptr;  // ARGB8888: the window's order of colours, with alpha
    SDL_Texture* texture = nullptr;
};

Picture load(Pack* pack, SDL_Renderer* renderer, const std::string& entry, int width, int height) {
    Picture picture;
    std::vector<uint8_t> bytes;
    platform::Image image, scaled;
    if (!extractEntryToMemory(pack, entry, bytes) || !platform::decodeImage(bytes.data(), bytes.size(), image)) {
        std::fprintf(stderr, "bare: no picture %s\n", entry.c_str());
        return picture;
    }
    if (width <= 0) width = static_cast<int>(image.width);
    if (height <= 0) height = static_cast<int>(image.height);
    if (!platform::resizeImage(image, width, height, scaled)) return picture;
    picture.surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_RGBA32, scaled.pixels.data(), width * 4,
                      SDL_PIXELFORMAT_ARGB8888, picture.surface->pixels, picture.surface->pitch);
    if (renderer != nullptr) {
        picture.texture = SDL_CreateTextureFromSurface(renderer, picture.surface);
        SDL_SetTextureBlendMode(picture.texture, SDL_BLENDMODE_BLEND);
    }
    return picture;
}

struct Item {
    const Picture* picture;
    SDL_Rect place;
    int alpha;
    bool opaque;
};

}  // namespace

int main(int argc, char** argv) {
    const std::string scene = argc > 1 ? argv[1] : "board";
    const bool rects = argc > 2 && std::strcmp(argv[2], "rects") == 0;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_DisplayMode desktop{};
    SDL_GetDesktopDisplayMode(0, &desktop);
    const int w = desktop.w, h = desktop.h;
    SDL_Window* window = SDL_CreateWindow("bare", 0, 0, w, h, SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (window == nullptr) return 1;
    SDL_Renderer* renderer = rects ? nullptr : SDL_CreateRenderer(window, -1, 0);
    SDL_Surface* screen = rects ? SDL_GetWindowSurface(window) : nullptr;
    if (renderer == nullptr && screen == nullptr) return 1;
    SDL_ShowCursor(SDL_DISABLE);

    PackHandle pack = openPack(std::string(TAVIMO_BUILD_DIR) + "/Tavimo.data");
    const int tile = std::min((w - 20) / 10 - 10, (h - 20) / 6 - 10);
    const int offsetX = (w - (tile + 10) * 10) / 2 + 5, offsetY = (h - (tile + 10) * 6) / 2 + 5;
    const Picture background = load(pack, renderer, scene == "board" ? "03_16x9.png" : "title_16x9.png", w, h);
    const Picture shadow = load(pack, renderer, "cardshadow.png", tile, tile);
    const Picture back = load(pack, renderer, "back.png", tile, tile);
    const Picture pointer = load(pack, renderer, "pointer.png", 0, 0);
    const int panelHeight = h / 100 * 65;
    const Picture panel = load(pack, renderer, "mainmenu.png", panelHeight * 1030 / 1404, panelHeight);
    if (background.surface == nullptr || shadow.surface == nullptr || back.surface == nullptr ||
        pointer.surface == nullptr || panel.surface == nullptr)
        return 1;

    // What is drawn, bottom up; the moving item (pointer or panel) is the last one.
    std::vector<Item> items{{&background, {0, 0, w, h}, 255, true}};
    if (scene == "board")
        for (int c = 0; c < 10; ++c)
            for (int r = 0; r < 6; ++r) {
                const int x = offsetX + c * (tile + 10), y = offsetY + r * (tile + 10);
                items.push_back({&shadow, {x + 3, y + 3, tile, tile}, 128, false});
                items.push_back({&back, {x, y, tile, tile}, 255, false});
            }
    const bool board = scene == "board";
    const int step = panelHeight / 25 + 1;
    items.push_back(board ? Item{&pointer, {0, 0, pointer.surface->w, pointer.surface->h}, 255, false}
                          : Item{&panel, {(w - panel.surface->w) / 2, h + 1, panel.surface->w, panelHeight}, 255, false});

    auto drawInside = [&](const SDL_Rect& area) {
        SDL_SetClipRect(screen, &area);
        for (const Item& item : items) {
            SDL_Rect place = item.place;
            if (!SDL_HasIntersection(&place, &area)) continue;
            SDL_SetSurfaceBlendMode(item.picture->surface, item.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            SDL_SetSurfaceAlphaMod(item.picture->surface, static_cast<Uint8>(item.alpha));
            SDL_BlitSurface(item.picture->surface, nullptr, screen, &place);
        }
    };
    if (rects) {
        drawInside({0, 0, w, h});
        SDL_UpdateWindowSurface(window);
    }
    int frame = 0;
    Uint32 lastPresent = SDL_GetTicks();
    for (bool running = true; running; ++frame) {
        for (SDL_Event event; SDL_PollEvent(&event);)
            if (event.type == SDL_QUIT) running = false;
        SDL_Rect before = items.back().place;
        if (board) {
            SDL_GetMouseState(&items.back().place.x, &items.back().place.y);
        } else {
            const int phase = frame % 50;  // 25 frames up, 25 down
            items.back().place.y = h + 1 - step * (phase < 25 ? phase + 1 : 49 - phase);
        }
        const SDL_Rect& now = items.back().place;
        const bool changed = now.x != before.x || now.y != before.y;
        if (changed) {
            if (rects) {
                SDL_Rect both;
                SDL_UnionRect(&before, &now, &both);
                SDL_Rect areas[2] = {before, now};
                // Apart they are drawn apart; overlapping, as one.
                const int count = SDL_HasIntersection(&before, &now) ? 1 : 2;
                if (count == 1) areas[0] = both;
                for (int i = 0; i < count; ++i) {
                    SDL_Rect clipped;
                    const SDL_Rect whole{0, 0, w, h};
                    SDL_IntersectRect(&areas[i], &whole, &clipped);
                    areas[i] = clipped;
                    drawInside(areas[i]);
                }
                SDL_UpdateWindowSurfaceRects(window, areas, count);
            } else {
                for (const Item& item : items) {
                    SDL_SetTextureBlendMode(item.picture->texture,
                                            item.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
                    SDL_SetTextureAlphaMod(item.picture->texture, static_cast<Uint8>(item.alpha));
                    SDL_RenderCopy(renderer, item.picture->texture, nullptr, &item.place);
                }
                SDL_RenderPresent(renderer);
            }
        }
        // Paced as the game is: more than 16 ms from one frame to the next.
        while (SDL_GetTicks() - lastPresent <= 16) SDL_Delay(1);
        lastPresent = SDL_GetTicks();
    }
    SDL_Quit();
    return 0;
}
