// The lines of the credits panel: fixed names and notices, and the headings' text keys.
#pragma once

#include <cstdint>

#include "base/version.h"

// A line is either a heading (a text key, shown in the player's language) or a fixed text.
struct CreditLine {
    int64_t y;  // top of the line in picture pixels
    bool isHeading;
    const char* text;  // text key of a heading, or the line itself
};

constexpr const char* authorLine = "Tavimo team";
constexpr const char* rightsLine = "\xC2\xA9 2026 Vostrand Ltd.";
constexpr const char* graphicsCredit = "Fluent Emoji by Microsoft, github.com/microsoft";
constexpr const char* musicCredit = "The Tavimo team";
constexpr const char* soundEffectsCredit = "The Tavimo team";
constexpr const char* fontCredit = "Baloo 2 by Ek Type, www.ektype.in";

constexpr CreditLine creditLines[15] = {
    {284, false, productLine},         {339, true, "tCreditsCODEDESIGN"}, {394, false, authorLine},
    {504, false, rightsLine},          {559, false, studioName},          {614, false, publisherName},
    {669, false, webAddress},          {779, true, "tCreditsGFX"},        {834, false, graphicsCredit},
    {944, true, "tCreditsMUSIC"},      {999, false, musicCredit},         {1109, true, "tCreditsSOUNDFX"},
    {1164, false, soundEffectsCredit}, {1274, true, "tCreditsFONT"},      {1329, false, fontCredit},
};
