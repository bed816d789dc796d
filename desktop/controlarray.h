#pragma once

#include "runtime/error.h"

#include <map>

namespace rt {

// Controls addressed by an element index. The indices need follow no formula; an index
// without an element fails with "Subscript out of range".
template <typename Control>
class ControlArray
{
public:
    void add(int index, Control* control) { m_items[index] = control; }
    Control& operator()(int index) const
    {
        auto it = m_items.find(index);
        if (it == m_items.end())
            raise(SubscriptOutOfRange);
        return *it->second;
    }
    bool contains(int index) const { return m_items.count(index) != 0; }
    int count() const { return static_cast<int>(m_items.size()); }

private:
    std::map<int, Control*> m_items;
};

}  // namespace rt
