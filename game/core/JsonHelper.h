#pragma once
// Arrays to and from JSON text of the form {"items":[...]} (the table cache files).
#include <optional>
#include <string>
#include <vector>

#include "game/core/Json.h"

namespace golf {

class JsonHelper {
public:
    template <class T>
    static std::string ToJson(const std::vector<T>& array) {
        return ToJson(array, false);
    }
    template <class T>
    static std::string ToJson(const std::vector<T>& array, bool prettyPrint) {
        Json j = Json::object();
        j["items"] = Json::array();
        for (const T& e : array) j["items"].push_back(Json(e));
        return prettyPrint ? j.dump(4) : j.dump();
    }
    // The items of the text, or nothing (with the reason in `error`) when the text is empty,
    // is not JSON, is not an object, or holds an element of the wrong shape.
    template <class T>
    static std::optional<std::vector<T>> FromJson(const std::string& json, std::string* error = nullptr) {
        try {
            Json j = Json::parse(json);
            if (!j.is_object()) return Fail<T>(error, "the text is not a JSON object");
            std::vector<T> out;
            auto it = j.find("items");
            if (it == j.end() || it->is_null()) return out;
            if (!it->is_array()) return Fail<T>(error, "\"items\" is not an array");
            out.reserve(it->size());
            for (const auto& e : *it) out.push_back(e.template get<T>());
            return out;
        } catch (const std::exception& e) {
            return Fail<T>(error, e.what());
        }
    }

private:
    template <class T>
    static std::optional<std::vector<T>> Fail(std::string* error, const std::string& why) {
        if (error) *error = why;
        return std::nullopt;
    }
};

}  // namespace golf
