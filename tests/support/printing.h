// The game's enum classes printed by their numbers in test messages ("<< state").
#pragma once

#include <cstdint>
#include <ostream>
#include <type_traits>

template <typename E>
requires(std::is_enum_v<E> && !std::is_convertible_v<E, int>) std::ostream& operator<<(std::ostream& out, E value) {
    return out << static_cast<int64_t>(value);
}
