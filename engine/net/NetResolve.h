#pragma once
// Lets NetRead turn a net id argument into the object of the machine a message arrived on.
#include <functional>

#include "engine/net/NetworkTypes.h"

namespace engine {

class NetworkIdentity;
using NetObjectResolver = std::function<NetworkIdentity*(NetworkInstanceId)>;

// While alive, object arguments are looked up with `r` (set by the server or client dispatch).
class NetResolveScope {
public:
    explicit NetResolveScope(const NetObjectResolver& r);
    ~NetResolveScope();
    NetResolveScope(const NetResolveScope&) = delete;
    NetResolveScope& operator=(const NetResolveScope&) = delete;

private:
    const NetObjectResolver* previous_;
};

}  // namespace engine
