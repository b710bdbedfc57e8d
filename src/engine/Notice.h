#pragma once

#include <functional>
#include <utility>
#include <vector>

// A multicast callback: listeners are called in the order they were added. Raising walks a copy,
// so a listener may add or remove listeners while it runs.
template <class... Args>
class Notice {
public:
    using Listener = std::function<void(Args...)>;
    // Adds a listener and returns an id to remove it with.
    int Add(Listener listener) {
        listeners.push_back({++lastId, std::move(listener)});
        return lastId;
    }
    void Remove(int id) {
        std::erase_if(listeners, [id](const Entry& e) { return e.id == id; });
    }
    void Clear() { listeners.clear(); }
    bool HasListeners() const { return !listeners.empty(); }
    void Raise(Args... args) const {
        auto copy = listeners;
        for (auto& e : copy) e.fn(args...);
    }
    // Raises only when there is a listener (the same in effect, said explicitly at call sites).
    void RaiseIfListened(Args... args) const {
        if (HasListeners()) Raise(args...);
    }

private:
    struct Entry {
        int id;
        Listener fn;
    };
    std::vector<Entry> listeners;
    int lastId = 0;
};
