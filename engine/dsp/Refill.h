#pragma once

#include <algorithm>
#include <vector>

namespace lumeth::dsp
{

// n copies of value; no reallocation when the size is unchanged. For
// preparation only.
template <typename T>
void refill (std::vector<T>& v, int n, T value)
{
    v.assign ((size_t) n, value);
}

// Every element back to value, the size kept; allocates nothing.
template <typename T>
void clearTo (std::vector<T>& v, T value) noexcept
{
    std::fill (v.begin(), v.end(), value);
}

} // namespace lumeth::dsp
