// The game's name, version and the texts that go with them.
#pragma once

#include "base/version_number.h"

constexpr const char* gameTitle = "Tavimo";
constexpr const char* gameVersion = TAVIMO_VERSION;
constexpr const char* gameFamily = "Pexaro";
constexpr const char* gameDirectory = "Quellora/Tavimo";
constexpr const char* studioName = "Quellora";
constexpr const char* publisherName = "Vostrand Ltd.";
#define TAVIMO_WEB_ADDRESS "www.vostrand.example/tavimo"
constexpr const char* webAddress = TAVIMO_WEB_ADDRESS;
// Where players send what went wrong (the package's contact too).
constexpr const char* bugAddress = "tavimo@vostrand.example";
// The name with the version, as the credits show it.
constexpr const char* productLine = "Tavimo " TAVIMO_VERSION;
constexpr const char* windowTitle = "Tavimo " TAVIMO_VERSION " - Vostrand (" TAVIMO_WEB_ADDRESS ")";
