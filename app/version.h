// The game's name, version and the texts that go with them.
#pragma once

constexpr const char* gameTitle = "Tavimo";
constexpr const char* gameVersion = "1.1.0.0";
constexpr const char* gameFamily = "Pexaro";
constexpr const char* gameDirectory = "Quellora/Tavimo";
constexpr const char* studioName = "Quellora";
constexpr const char* publisherName = "Vostrand Ltd.";
constexpr const char* webAddress = "www.vostrand.example/tavimo";
// "Tavimo 1.1.0.0 - Vostrand (<web address>)"
constexpr const char* windowTitle = "Tavimo 1.1.0.0 - Vostrand (www.vostrand.example/tavimo)";
