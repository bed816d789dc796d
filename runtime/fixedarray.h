#pragma once

#include "error.h"

#include <array>

namespace rt {

// An array of fixed extent with lower bound 0. An index outside the extent fails with
// "Subscript out of range" instead of touching memory outside the array.
template <typename T, int Extent>
class FixedArray
{
    static_assert(Extent > 0);

public:
    T& operator()(int index)
    {
        check(index);
        return m_items[static_cast<std::size_t>(index)];
    }
    const T& operator()(int index) const
    {
        check(index);
        return m_items[static_cast<std::size_t>(index)];
    }
    static constexpr int extent() { return Extent; }

private:
    static void check(int index)
    {
        if (index < 0 || index >= Extent)
            raise(SubscriptOutOfRange);
    }
    std::array<T, Extent> m_items {};
};

}  // namespace rt
