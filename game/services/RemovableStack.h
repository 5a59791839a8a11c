#pragma once
// RemovableStack<T>: a stack that also lets an item go from anywhere in it. Panels push their
// back action when they open and remove it when they close, and they do not always close in the
// order they opened, so plain pop-only discipline is not enough.
// Items are compared with ==; the bottom is index 0, the top the last element.
// Misuse (Pop on an empty stack, Peek at a bad index) throws InvalidOperationError.
#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace game {

class InvalidOperationError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

template <class T>
class RemovableStack {
public:
    void Push(T item) { m_Items.push_back(std::move(item)); }  // duplicates are allowed

    T Pop() {
        if (m_Items.empty()) throw InvalidOperationError("InvalidOperation_EmptyRemovableStack");
        T top = std::move(m_Items.back());
        m_Items.pop_back();
        return top;
    }

    const T& Peek() const { return Peek(Count() - 1); }
    const T& Peek(int index) const {
        if (index < 0 || index >= Count())
            throw InvalidOperationError("Tried to get element " + std::to_string(index) + ", but I only have " +
                                        std::to_string(Count()));
        return m_Items[static_cast<size_t>(index)];
    }

    // Removes the lowest equal item.
    bool Remove(const T& item) {
        auto it = std::find(m_Items.begin(), m_Items.end(), item);
        if (it == m_Items.end()) return false;
        m_Items.erase(it);
        return true;
    }
    bool Contains(const T& item) const { return std::find(m_Items.begin(), m_Items.end(), item) != m_Items.end(); }
    void Clear() { m_Items.clear(); }
    int Count() const { return static_cast<int>(m_Items.size()); }

private:
    std::vector<T> m_Items;
};

}  // namespace game
