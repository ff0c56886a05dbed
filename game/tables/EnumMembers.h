// Member names of the design-data enumerations. The names are the texts that worksheet cells
// and the backend catalog's custom data use ("t1", "coinbonus", ...).
#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace golf {

// Specialised for every enumeration of the tables with a `members` array of {name, value}.
template <class E>
struct EnumMembers;

template <class E>
std::string_view MemberName(E value) {
    for (const auto& [name, member] : EnumMembers<E>::members)
        if (member == value) return name;
    return {};
}

// Exact, case-sensitive match of a member's name.
template <class E>
std::optional<E> MemberByName(std::string_view name) {
    for (const auto& [memberName, member] : EnumMembers<E>::members)
        if (memberName == name) return member;
    return std::nullopt;
}

}  // namespace golf
