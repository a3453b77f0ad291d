// The picture groups artgen draws, and what they share: where sources are and how files are written.
#pragma once

#include <cairo.h>

#include <string>

#include "canvas.h"

struct ArtJob {
    std::string outDir;  // where the PNG files go
    std::string artDir;  // the game's own SVG sources
};

// Writes the canvas as outDir/name, prints its size, and returns false when writing fails.
bool savePicture(const ArtJob& job, const Canvas& canvas, const std::string& name, PngKind kind, int level = 6);

// Full-screen pictures of one aspect variant ("3x2", "4x3", "5x4", "16x9", "16x10").
bool drawScenes(const ArtJob& job, const std::string& variant);
// Menu panels and the label canvases.
bool drawPanels(const ArtJob& job);
// Card back, card shadow and the thirty card faces.
bool drawCards(const ArtJob& job);
// Logo, mouse pointer and the screen shade.
bool drawSprites(const ArtJob& job);
// Preview sheets of the finished pictures in use, for checking the artwork by eye (read from outDir).
bool drawPreviews(const ArtJob& job);

// Shared card drawing, also used to decorate scenes and panels.
constexpr int cardCount = 30;
double cardRadius(double size);
void drawCardBack(Canvas& canvas, double x, double y, double size);
void drawCardFace(Canvas& canvas, int index, double x, double y, double size);  // index 0..29
// The face without its subject: rim, light face and the subject's pastel halo (only cairo paths).
void drawCardFaceGround(cairo_t* cr, int index, double x, double y, double size);
const char* cardSubject(int index);  // the emoji name of subject 0..29
// The application icon for the desktop: "tavimo.svg" and "tavimo-SIZE.png" for each size.
bool drawAppIcon(const ArtJob& job);
