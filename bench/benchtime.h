#pragma once
// The figure a benchmark reports of several runs: their median.

#include <algorithm>
#include <vector>

namespace benchtime {

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

}  // namespace benchtime
