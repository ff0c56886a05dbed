#pragma once
// A dictionary to and from JSON text of the form {"keys":[...],"values":[...]}.
#include <optional>
#include <string>
#include <vector>

#include "game/core/Dictionary.h"
#include "game/core/Json.h"

namespace golf {

template <class TKey, class TValue>
class Serialization {
public:
    Serialization() = default;
    explicit Serialization(Dictionary<TKey, TValue> target) : target_(std::move(target)) {}

    const Dictionary<TKey, TValue>& ToDictionary() const { return target_; }

    // Compact text; position i of both lists is one pair, in the dictionary's order.
    std::string ToJson() const {
        Json j = Json::object();
        j["keys"] = Json::array();
        j["values"] = Json::array();
        for (const auto& [k, v] : target_) {
            j["keys"].push_back(k);
            j["values"].push_back(v);
        }
        return j.dump();
    }

    // Rebuilds the dictionary from text: pairs up to the shorter list, extra entries dropped.
    // Nothing (with the reason in `error`) for text that is not such an object or repeats a key.
    static std::optional<Serialization> FromJson(const std::string& text, std::string* error = nullptr) {
        try {
            Json j = Json::parse(text);
            if (!j.is_object()) return Fail(error, "the text is not a JSON object");
            std::vector<TKey> keys;
            std::vector<TValue> values;
            if (auto it = j.find("keys"); it != j.end() && !it->is_null()) it->get_to(keys);
            if (auto it = j.find("values"); it != j.end() && !it->is_null()) it->get_to(values);
            size_t n = std::min(keys.size(), values.size());
            Serialization s;
            for (size_t i = 0; i < n; ++i)
                if (!s.target_.Add(keys[i], values[i])) return Fail(error, "a key is repeated");
            return s;
        } catch (const std::exception& e) {
            return Fail(error, e.what());
        }
    }

private:
    static std::optional<Serialization> Fail(std::string* error, const std::string& why) {
        if (error) *error = why;
        return std::nullopt;
    }
    Dictionary<TKey, TValue> target_;
};

// A list kept as it is (nothing in the game serialises one this way; kept for completeness).
template <class T>
class ListSerialization {
public:
    explicit ListSerialization(std::vector<T> target) : target_(std::move(target)) {}
    const std::vector<T>& ToList() const { return target_; }

private:
    std::vector<T> target_;
};

}  // namespace golf
