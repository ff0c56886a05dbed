/*
 * Makes its copies up front and does not grow: an object's active flag doubles as its in-use mark.
 * Object takes the first inactive copy, and switching a copy off again, through SetDisableAt,
 * Reset or the object itself, gives it back. The two vectors run in parallel, so one index names
 * both an object and its component.
 */
#pragma once
// A fixed set of copies of a template object, handed out by activating them.
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace golf {

template <class T>
class ObjectPool {
public:
    ObjectPool(const engine::GameObject* spawnObject, int spawnNum, const engine::Vector3& spawnPosition,
               const engine::Quaternion& spawnRotation)
        : objNum(spawnNum < 0 ? 0 : spawnNum) {
        // A copy that could not be made still fills its place in both vectors with null, which
        // keeps the indices aligned up to objNum; the other methods skip such places.
        for (int i = 0; i < objNum; ++i) {
            engine::GameObject* o = CreateObject(spawnObject, spawnPosition, spawnRotation);
            objects.push_back(engine::Ref<engine::GameObject>(o));
            objComp.push_back(engine::Ref<T>(o ? o->GetComponent<T>() : nullptr));
            if (o) o->SetActive(false);
        }
    }
    // Activates the first inactive pooled object and returns its component; none -> null.
    T* Object() {
        for (int i = 0; i < objNum; ++i)
            if (objects[static_cast<size_t>(i)] && !objects[static_cast<size_t>(i)]->ActiveSelf()) {
                objects[static_cast<size_t>(i)]->SetActive(true);
                return objComp[static_cast<size_t>(i)].Get();
            }
        return nullptr;
    }
    void SetEnableAt(int index) {
        if (!IsOutRange(index) && objects[static_cast<size_t>(index)]) objects[static_cast<size_t>(index)]->SetActive(true);
    }
    void SetDisableAt(int index) {
        if (!IsOutRange(index) && objects[static_cast<size_t>(index)]) objects[static_cast<size_t>(index)]->SetActive(false);
    }
    // Logs an error as well as answering, so it suits indices that ought to be valid; -1 and
    // objNum itself both return true.
    bool IsOutRange(int index) const {
        if (index >= 0 && index < objNum) return false;
        engine::Log::Error("[ObjectPool] Out range index");
        return true;
    }
    void Reset() { SetActiveAll(false); }
    void SetActiveAll(bool bActive) {
        for (auto& o : objects)
            if (o) o->SetActive(bActive);
    }

    std::vector<engine::Ref<engine::GameObject>> objects;
    std::vector<engine::Ref<T>> objComp;
    int objNum = 0;

private:
    static engine::GameObject* CreateObject(const engine::GameObject* spawnObj, const engine::Vector3& pos,
                                            const engine::Quaternion& rot) {
        engine::GameObject* o = engine::Instantiate(spawnObj);
        if (o) {
            o->GetTransform()->SetPosition(pos);
            o->GetTransform()->SetRotation(rot);
        }
        return o;
    }
};

}  // namespace golf
