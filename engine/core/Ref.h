#pragma once
// Ref<T>: a non-owning handle to a scene object or component. It stores a slot index and the
// slot's generation; a destroyed target bumps the generation, so every later access tests as
// none instead of dangling. Hold a Ref for anything that can outlive its target, never a raw
// pointer across frames.
//
// Ref copies made while a template is being instantiated are redirected into the new copy
// (see CloneScope), which is how a cloned hierarchy's internal references point into itself.
#include <cassert>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace engine {

class Object;

namespace detail {
struct Slot {
    Object* Ptr = nullptr;
    uint32_t Generation = 1;
};
// One table for the run (in its context): there is one scene and one thread.
struct SlotTable {
    std::vector<Slot> Slots{Slot{}};  // index 0 is the "none" slot, never live
    std::vector<uint32_t> Free;
    uint32_t Allocate(Object* o);
    void Release(uint32_t index);
    void Bind(uint32_t index, Object* o) { Slots[index].Ptr = o; }
};
SlotTable& Table();

// While a template is cloned, copies of Refs into the template are mapped to the clone.
struct CloneScope {
    std::vector<uint32_t> OldIndex;  // sorted
    std::vector<uint32_t> NewIndex;
    bool Map(uint32_t& index, uint32_t& generation) const;
    static const CloneScope* Current;
};
}  // namespace detail

// Base of everything a Ref can point to: scene objects and components.
class Object {
public:
    Object();
    Object(const Object&);             // a copy gets its own slot (see Clone)
    Object& operator=(const Object&) { return *this; }
    virtual ~Object();
    uint32_t SlotIndex() const { return m_Slot; }
    uint32_t Generation() const { return detail::Table().Slots[m_Slot].Generation; }
private:
    friend class Scene;
    friend class SceneObject;
    uint32_t m_Slot;
};

class RefBase {
public:
    RefBase() = default;
    explicit RefBase(const Object* o) {
        if (o) { m_Index = o->SlotIndex(); m_Generation = o->Generation(); }
    }
    RefBase(const RefBase& o) : m_Index(o.m_Index), m_Generation(o.m_Generation) { Remap(); }
    RefBase& operator=(const RefBase& o) {
        m_Index = o.m_Index;
        m_Generation = o.m_Generation;
        Remap();
        return *this;
    }
    Object* GetObject() const {
        const std::vector<detail::Slot>& slots = detail::Table().Slots;
        // A Ref kept past a reset (the run's slot table starts afresh) may point beyond it.
        if (m_Index == 0 || m_Index >= slots.size()) return nullptr;
        const detail::Slot& s = slots[m_Index];
        return s.Generation == m_Generation ? s.Ptr : nullptr;
    }
    explicit operator bool() const { return GetObject() != nullptr; }
    bool operator==(const RefBase& o) const { return m_Index == o.m_Index && m_Generation == o.m_Generation; }
    void Reset() { m_Index = 0; m_Generation = 0; }

private:
    void Remap() {
        if (detail::CloneScope::Current) [[unlikely]]
            detail::CloneScope::Current->Map(m_Index, m_Generation);
    }
    uint32_t m_Index = 0;
    uint32_t m_Generation = 0;
};

template <class T>
class Ref : public RefBase {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const T* t) : RefBase(ToObject(t)) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& u) : RefBase(u) {}
    T* Get() const {
        Object* o = GetObject();
        if constexpr (std::is_base_of_v<Object, T>) return static_cast<T*>(o);
        else return dynamic_cast<T*>(o);
    }
    T* operator->() const {
        T* t = Get();
        assert(t && "access through a Ref whose target is gone");
        return t;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return RefBase::operator==(o); }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }

private:
    // Interfaces such as IPlayer are not Objects themselves; reach the Object through RTTI.
    static const Object* ToObject(const T* t) {
        if constexpr (std::is_base_of_v<Object, T>) return t;
        else return dynamic_cast<const Object*>(t);
    }
};

// A liveness test that reads like the host's: Exists(ref) or Exists(ptr) for a pointer known
// to be current this frame.
template <class T>
bool Exists(const Ref<T>& r) { return static_cast<bool>(r); }

}  // namespace engine
