// The order that M. D. McIlroy's "killer adversary for quicksort" (1999) produces against the
// partition of the shared quicksort (Data::SortPointers), for tests and benchmarks. The adversary
// runs the sort once on items whose values it fixes only when a comparison forces it, always so
// that the partition comes out as lopsided as it can. Mirrored, the order it finds makes a
// quicksort that recurses into the left part and loops on the right recurse once per two items.
#pragma once

#include <vector>

namespace SortAdversary {

// The generation sorts the adversary's items once, which takes quadratic time: it is built
// optimised and without sanitizers also in the sanitizer builds, so that 100,000 items take
// seconds there too. (Optimised builds need no attribute, and keep the helpers inlined.)
#if defined(__GNUC__) && !defined(__clang__) && !defined(__OPTIMIZE__)
#define THORNVALE_ADVERSARY_FAST __attribute__((optimize("O2"), no_sanitize("address", "undefined")))
#elif defined(__GNUC__)
#define THORNVALE_ADVERSARY_FAST __attribute__((no_sanitize("address", "undefined")))
#else
#define THORNVALE_ADVERSARY_FAST
#endif

// Plain arrays throughout: an optimised function does not inline unoptimised helpers.
struct Adversary {
    int* value = nullptr;
    int gas = 0, solid = 0, candidate = -1;

    THORNVALE_ADVERSARY_FAST int Compare(int x, int y) {
        if (value[x] == gas && value[y] == gas) value[x == candidate ? x : y] = solid++;
        if (value[x] == gas)
            candidate = x;
        else if (value[y] == gas)
            candidate = y;
        return value[x] - value[y];
    }

    // The shared quicksort's partition (middle pivot, both scans, swap and step on equal),
    // recursing into the left part and looping on the right, as it ran before its depth was
    // bounded.
    THORNVALE_ADVERSARY_FAST void Sort(int* items, int lo, int hi) {
        while (lo < hi) {
            const int pivot = items[(lo + hi) >> 1];
            int i = lo, j = hi;
            do {
                while (Compare(items[i], pivot) < 0) ++i;
                while (Compare(items[j], pivot) > 0) --j;
                if (i <= j) {
                    const int t = items[i];
                    items[i] = items[j];
                    items[j] = t;
                    ++i;
                    --j;
                }
            } while (i <= j);
            if (lo < j) Sort(items, lo, j);
            lo = i;
        }
    }
};

// A permutation of 0 .. n - 1 in the adversary's order, mirrored.
inline std::vector<int> KillerOrder(int n) {
    std::vector<int> value(static_cast<size_t>(n), n - 1), items(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) items[size_t(i)] = i;
    Adversary a;
    a.value = value.data();
    a.gas = n - 1;
    if (n > 1) a.Sort(items.data(), 0, n - 1);
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) order[size_t(i)] = n - 1 - value[size_t(n - 1 - i)];
    return order;
}

// Compares plain values; optimised like the generator, since the sort of that order makes
// quadratically many comparisons.
struct CompareValues {
    THORNVALE_ADVERSARY_FAST int operator()(int a, int b) const { return a < b ? -1 : a > b ? 1 : 0; }
};

#undef THORNVALE_ADVERSARY_FAST

}  // namespace SortAdversary
