// Loader components: each download of a worksheet runs as a routine on a scene object of its
// own, made for that one download and named kLoaderPrefix + the worksheet's label.
#pragma once

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"

namespace golf {

inline constexpr const char* kLoaderPrefix = "SheetLoader_";

template <class Derived>
class SheetLoader : public engine::Component {
public:
    std::string label;  // the worksheet's name
    int idx = 0;        // the sheet's place in its container

    // Adds a loader to `go` and starts the routine on it: destroying `go` ends the routine.
    static Derived* Load(engine::GameObject* go, int idx, const std::string& label, engine::Routine ieNumerator) {
        auto* loader = go->AddComponent<Derived>();
        loader->label = label;
        loader->idx = idx;
        loader->StartRoutine(std::move(ieNumerator));
        return loader;
    }
};

class ShopSheet_Loader : public SheetLoader<ShopSheet_Loader> {};
class ItemSheet_Loader : public SheetLoader<ItemSheet_Loader> {};
class VersionSheet_Loader : public SheetLoader<VersionSheet_Loader> {};

}  // namespace golf
