#pragma once

#include "Lanes.h"

#include <cstdint>
#include <cstring>

// log2 for the detector's envelope ratios, written out so that every C library,
// architecture and instruction set gives the same bits (the libraries' log2f
// differ). x = 2^e · m with m in [√½, √2); log2 m = 2/ln 2 · atanh t with
// t = (m − 1)/(m + 1), |t| < 0.1716, from the odd series up to t^7. The series'
// remainder is below 4.2e-8 and the float arithmetic adds a few more ulps of the
// result; tests/studio/Log2Tests.cpp holds it within 2.5e-7 (plus half a step of
// the float result) of the library's log2 over every mantissa. Only for positive
// normal floats (callers clamp first).
//
// The vector version (any width) does the same operations lane by lane, with the
// same bits (the tests compare the two). Both have internal linkage, as Lanes.h
// explains. The build keeps multiplications and additions apart (-ffp-contract=off).
namespace corvane::studio
{
namespace log2Detail
{
// 2/ln 2 · 1/(2k + 1) for k = 0..3
constexpr float c1 = 2.88539008f, c3 = 0.961796694f, c5 = 0.577078016f, c7 = 0.412198583f;
constexpr float sqrtTwo = 1.41421354f;
} // namespace log2Detail

static inline float log2Of (float x) noexcept
{
    using namespace log2Detail;

    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    auto exponent = static_cast<float> (static_cast<int> ((bits >> 23) & 0xffu) - 127);
    const std::uint32_t mantissaBits = (bits & 0x7fffffu) | 0x3f800000u;
    float m;
    std::memcpy (&m, &mantissaBits, sizeof (m));

    // m in [1, 2) becomes m/2 in [√½, 1) above √2: halving is exact. Both sides are
    // worked out and one is picked, so that loops over many values can be vectorised.
    const bool upper = m >= sqrtTwo;
    const float half = m * 0.5f, nextExponent = exponent + 1.0f;
    m = upper ? half : m;
    exponent = upper ? nextExponent : exponent;

    const float t = (m - 1.0f) / (m + 1.0f);
    const float t2 = t * t;
    const float series = t * (c1 + t2 * (c3 + t2 * (c5 + t2 * c7)));
    return exponent + series;
}

template <typename V>
static inline V log2Of (V x) noexcept
{
    using namespace log2Detail;
    using namespace lanes;

    const auto bits = bitsOf (x);
    V exponent = __builtin_convertvector(((bits >> 23) & 0xff) - 127, V);
    V m = floatsOf ((bits & 0x7fffff) | 0x3f800000);

    const auto upper = m >= broadcast<V> (sqrtTwo);
    const V half = m * 0.5f, nextExponent = exponent + 1.0f;
    m = select (upper, half, m);
    exponent = select (upper, nextExponent, exponent);

    const V t = (m - 1.0f) / (m + 1.0f);
    const V t2 = t * t;
    const V series = t * (c1 + t2 * (c3 + t2 * (c5 + t2 * c7)));
    return exponent + series;
}
} // namespace corvane::studio
