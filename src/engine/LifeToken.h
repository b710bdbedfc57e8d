#pragma once

#include <memory>

// Shared flag that outlives the object it belongs to, so references can tell a dead object.
struct LifeToken {
    bool alive = true;
};

// A reference to an engine object that knows when the object has been destroyed.
// Get() returns nullptr once it is gone.
template <class T>
class ObjRef {
public:
    ObjRef() = default;
    ObjRef(std::nullptr_t) {}
    ObjRef(T* object) : ptr(object), life(object ? object->Life() : nullptr) {}
    T* Get() const { return (life && life->alive) ? ptr : nullptr; }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const ObjRef& o) const { return Get() == o.Get(); }
    bool operator==(const T* o) const { return Get() == o; }

private:
    T* ptr = nullptr;
    std::shared_ptr<LifeToken> life;
};
