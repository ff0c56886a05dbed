#pragma once
// JSON text of plain rows: members named after the fields, in declaration order, as the game's
// stored files and cache files have them. A missing member keeps the field's default value.
#include <nlohmann/json.hpp>

namespace golf {
using Json = nlohmann::ordered_json;
}

#define GOLF_JSON_TO_FIELD(f) golf_j[#f] = golf_t.f;
#define GOLF_JSON_FROM_FIELD(f) \
    if (auto golf_it = golf_j.find(#f); golf_it != golf_j.end()) golf_it->get_to(golf_t.f);

// Declares to_json/from_json for a row type, listing its serializable fields in order.
#define GOLF_JSON_FIELDS(Type, ...)                                                          \
    friend void to_json(::golf::Json& golf_j, const Type& golf_t) {                          \
        golf_j = ::golf::Json::object();                                                     \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(GOLF_JSON_TO_FIELD, __VA_ARGS__))           \
    }                                                                                        \
    friend void from_json(const ::golf::Json& golf_j, Type& golf_t) {                        \
        if (!golf_j.is_object()) throw ::golf::Json::type_error::create(302, "a " #Type " must be an object", &golf_j); \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(GOLF_JSON_FROM_FIELD, __VA_ARGS__))         \
    }
