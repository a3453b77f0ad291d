// The table of on-screen texts by key, and the 512-bucket map it shares with the language catalogue.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Hash of a text over its UTF-16 code units: h = h * 65599 + unit, modulo 2^32. Bytes that are not
// valid UTF-8 count as U+FFFD.
uint32_t textHash(const std::string& utf8);

constexpr size_t textMapBuckets = 512;

// A map keyed by exact text in 512 buckets. Its iteration order is part of the game (the language
// list follows it): buckets 0 to 511, and within a bucket the entry added last first. Lookups go
// through an ordered index beside the buckets, so they stay fast however many keys a file puts
// into one bucket. Walks and clears visit only the buckets that hold entries.
template <typename Value>
struct TextMap {
    std::array<std::vector<std::pair<std::string, Value>>, textMapBuckets> buckets;
    std::map<std::string, size_t, std::less<>> index;  // key -> position in its bucket
    std::array<uint64_t, textMapBuckets / 64> used{};  // one bit per bucket that holds an entry
};

// Calls visit(bucket) for every bucket that holds an entry, in bucket order.
template <typename Value, typename Visit>
void forEachUsedBucket(TextMap<Value>& map, Visit visit) {
    for (size_t word = 0; word < map.used.size(); ++word) {
        for (uint64_t bits = map.used[word]; bits != 0; bits &= bits - 1)
            visit(map.buckets[word * 64 + static_cast<size_t>(std::countr_zero(bits))]);
    }
}

template <typename Value>
Value* findInTextMap(TextMap<Value>& map, const std::string& key) {
    auto found = map.index.find(key);
    if (found == map.index.end()) return nullptr;
    return &map.buckets[textHash(key) % textMapBuckets][found->second].second;
}

// The entry for key, added with a default value when missing. The reference lasts until the next
// addition to the map.
template <typename Value>
Value& textMapEntry(TextMap<Value>& map, const std::string& key) {
    const size_t number = textHash(key) % textMapBuckets;
    auto& bucket = map.buckets[number];
    auto [position, added] = map.index.try_emplace(key, bucket.size());
    if (added) {
        bucket.emplace_back(key, Value{});
        map.used[number / 64] |= uint64_t{1} << (number % 64);
    }
    return bucket[position->second].second;
}

// Visits every entry in the map's iteration order.
template <typename Value, typename Visit>
void forEachInTextMap(TextMap<Value>& map, Visit visit) {
    forEachUsedBucket(map, [&visit](auto& bucket) {
        for (auto node = bucket.rbegin(); node != bucket.rend(); ++node) visit(node->first, node->second);
    });
}

template <typename Value>
size_t textMapSize(const TextMap<Value>& map) {
    return map.index.size();
}

template <typename Value>
void clearTextMap(TextMap<Value>& map) {
    forEachUsedBucket(map, [](auto& bucket) { bucket.clear(); });
    map.used.fill(0);
    map.index.clear();
}

// Texts of the languages loaded so far: a later language replaces the keys it defines. One of the
// game's three process-wide objects: every label, title and message box looks its texts up here,
// including the message box of a failure, which the top of the program shows without a run.
extern TextMap<std::string> stringTable;

// The text under key; a missing key is added with the empty text and gives the empty text.
std::string lookupText(const std::string& key);
// Stores text under key, replacing what was there.
void storeText(const std::string& key, const std::string& text);
