/*
 * Hands out the numbered slots that Refs resolve through: an Object claims one when constructed
 * and gives it back when destroyed, and freed indices are reused.
 */
#include "engine/core/Ref.h"

#include <algorithm>

#include "engine/core/RunContext.h"

namespace engine {
namespace detail {

SlotTable& Table() { return Run().Objects.Slots; }

uint32_t SlotTable::Allocate(Object* o) {
    uint32_t i;
    if (!Free.empty()) {
        i = Free.back();
        Free.pop_back();
    } else {
        i = static_cast<uint32_t>(Slots.size());
        Slots.push_back(Slot{});
    }
    // A reused slot keeps the generation Release raised, so an old Ref holding (5, 1) stays none
    // once slot 5 is live again at generation 2.
    Slots[i].Ptr = o;
    return i;
}

void SlotTable::Release(uint32_t index) {
    if (index == 0) return;
    Slots[index].Ptr = nullptr;
    ++Slots[index].Generation;  // every outstanding Ref now tests as none
    Free.push_back(index);
}

const CloneScope* CloneScope::Current = nullptr;

// Pairs the two lists by position: with OldIndex {3, 7} and NewIndex {12, 9}, 7 becomes 9. A miss
// changes neither argument, so Refs to objects outside the template keep their target.
bool CloneScope::Map(uint32_t& index, uint32_t& generation) const {
    auto it = std::lower_bound(OldIndex.begin(), OldIndex.end(), index);
    if (it == OldIndex.end() || *it != index) return false;
    index = NewIndex[it - OldIndex.begin()];
    // Bind leaves the generation alone, so a Ref remapped before its target is constructed becomes
    // valid once that copy binds.
    generation = Table().Slots[index].Generation;
    return true;
}

}  // namespace detail

Object::Object() : m_Slot(detail::Table().Allocate(this)) {}

Object::Object(const Object& other) {
    // Inside a clone the copy takes the slot reserved for it, so Refs copied alongside find it.
    uint32_t index = other.m_Slot, gen = 0;
    if (detail::CloneScope::Current && detail::CloneScope::Current->Map(index, gen)) {
        m_Slot = index;
        detail::Table().Bind(m_Slot, this);
    } else {
        m_Slot = detail::Table().Allocate(this);
    }
}

Object::~Object() { detail::Table().Release(m_Slot); }

}  // namespace engine
