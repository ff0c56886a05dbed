/*
 * Gives every object, copies included, a fresh id and control block; destruction marks that block
 * dead for handles still holding it.
 */
#include "engine/core/Object.h"

#include <atomic>

namespace engine {
namespace {
std::atomic<uint64_t> g_nextId{1};
}

Object::Object() : control_(std::make_shared<ObjectControl>(this)), id_(g_nextId++) {}
Object::Object(const Object&) : control_(std::make_shared<ObjectControl>(this)), id_(g_nextId++) {}
Object::~Object() {
    control_->alive = false;
    control_->ptr = nullptr;
}

}  // namespace engine
