/*
 * Keeps handlers in the order they were added and calls them in that order; the id from Add is
 * what removes a single one.
 */
#pragma once
// Multicast callback list. Handlers may add or remove handlers while it is being invoked.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    using Id = uint64_t;

    Id Add(Handler h) {
        // Ids start at 1 and are not reused, even after Clear.
        Id id = ++nextId_;
        handlers_.push_back({id, std::move(h)});
        return id;
    }
    void Remove(Id id) {
        for (auto it = handlers_.begin(); it != handlers_.end(); ++it)
            if (it->first == id) {
                handlers_.erase(it);
                return;
            }
    }
    void Clear() { handlers_.clear(); }
    bool Empty() const { return handlers_.empty(); }
    size_t Count() const { return handlers_.size(); }
    void Invoke(Args... args) const {
        // Calls run over a copy: a handler added meanwhile first runs next time, and one removed
        // meanwhile still runs this time.
        auto copy = handlers_;
        for (auto& [id, h] : copy)
            if (h) h(args...);
    }
    void operator()(Args... args) const { Invoke(args...); }

private:
    std::vector<std::pair<Id, Handler>> handlers_;
    Id nextId_ = 0;
};

}  // namespace engine
