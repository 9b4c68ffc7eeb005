#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

// The shaping factor 2^d, bit for bit what std::exp2 returns, written out inline
// so that the per-sample loop around it keeps its state in registers: a library
// call there makes every register live across it go through memory.
//
// Where std::exp2 is glibc's (x86-64 and aarch64), this is glibc's algorithm with
// its table and polynomial: 2^(k/32) from a table times a cubic in the remainder,
// in double precision. glibc builds it with or without fused multiply-adds,
// depending on the processor, and the two agree on every float below 128; this
// version, without fusion, therefore matches glibc on both, and so both
// architectures give the same bits. Arguments of 128 and more, and non-finite
// ones, go to std::exp2 itself. Elsewhere std::exp2 is used as is.
// tests/dsp/Exp2Tests.cpp compares the two over every non-negative float.
//
// Credit: the table of 2^(i/32) and the three polynomial coefficients are those of
// exp2f from Arm's Optimized Routines (Szabolcs Nagy, 2017), as glibc carries them
// since 2.27 in sysdeps/ieee754/flt-32/e_exp2f_data.c: Copyright (C) 2017 ARM Ltd and
// the Free Software Foundation, under the GNU LGPL 2.1 or later in glibc, and MIT
// OR Apache-2.0 WITH LLVM-exception in Optimized Routines. The package's copyright
// file names them too.
//
// The compiler must not fuse the multiplications and additions below into
// fused multiply-adds; the build switches contraction off (-ffp-contract=off).
namespace shaping
{
namespace detail
{
// 2^(i/32) as doubles, with i << 47 taken off their bits so that adding k << 47
// for k = 32q + i gives 2^(k/32).
constexpr std::uint64_t exp2Table[32] = {
    0x3ff0000000000000, 0x3fefd9b0d3158574, 0x3fefb5586cf9890f, 0x3fef9301d0125b51, 0x3fef72b83c7d517b, 0x3fef54873168b9aa,
    0x3fef387a6e756238, 0x3fef1e9df51fdee1, 0x3fef06fe0a31b715, 0x3feef1a7373aa9cb, 0x3feedea64c123422, 0x3feece086061892d,
    0x3feebfdad5362a27, 0x3feeb42b569d4f82, 0x3feeab07dd485429, 0x3feea47eb03a5585, 0x3feea09e667f3bcd, 0x3fee9f75e8ec5f74,
    0x3feea11473eb0187, 0x3feea589994cce13, 0x3feeace5422aa0db, 0x3feeb737b0cdc5e5, 0x3feec49182a3f090, 0x3feed503b23e255d,
    0x3feee89f995ad3ad, 0x3feeff76f2fb5e47, 0x3fef199bdd85529c, 0x3fef3720dcef9069, 0x3fef5818dcfba487, 0x3fef7c97337b9b5f,
    0x3fefa4afa2a490da, 0x3fefd0765b6e4540,
};
constexpr double shift = 0x1.8p+52 / 32.0; // rounds x to a multiple of 1/32
// 2^r ~ 1 + c2·r + (c0·r + c1)·r², for |r| <= 1/64
constexpr double c0 = 0x1.c6af84b912394p-5, c1 = 0x1.ebfce50fac4f3p-3, c2 = 0x1.62e42ff0c52d6p-1;
// Arguments with these exponent bits or more (|x| >= 128, infinities, NaNs) go to
// the library.
constexpr std::uint32_t libraryExponentBits = 0x43000000u;
} // namespace detail

#if defined(__GLIBC__) && (defined(__x86_64__) || defined(__aarch64__))
constexpr bool exp2IsInline = true;

inline float exp2 (float x) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));

    if (__builtin_expect ((bits & 0x7ff00000u) >= detail::libraryExponentBits, 0))
        return std::exp2 (x);

    using detail::c0, detail::c1, detail::c2, detail::shift;

    const double xd = static_cast<double> (x);
    double kd = xd + shift;
    std::uint64_t ki;
    std::memcpy (&ki, &kd, sizeof (ki));
    kd -= shift;
    const double r = xd - kd; // x = k/32 + r, |r| <= 1/64

    const std::uint64_t t = detail::exp2Table[ki % 32] + (ki << 47);
    double s;
    std::memcpy (&s, &t, sizeof (s));

    const double z = c0 * r + c1;
    const double r2 = r * r;
    double y = c2 * r + 1.0;
    y = z * r2 + y;
    y = y * s;
    return static_cast<float> (y);
}

#else
constexpr bool exp2IsInline = false;

inline float exp2 (float x) noexcept { return std::exp2 (x); }
#endif
} // namespace shaping
