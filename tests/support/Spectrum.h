#pragma once

#include <cmath>
#include <complex>
#include <vector>

// The power spectrum of a stretch of signal, Hann-windowed, for the tests that
// listen for what a change of settings adds: a plain radix-2 FFT in double.
namespace spectrum
{
// Power per bin (0 to n/2) of n samples from x; n a power of two.
inline std::vector<double> power (const float* x, size_t n)
{
    const double pi = std::acos (-1.0);
    std::vector<std::complex<double>> a (n);
    for (size_t i = 0; i < n; ++i)
        a[i] = x[i] * (0.5 - 0.5 * std::cos (2.0 * pi * static_cast<double> (i) / static_cast<double> (n)));

    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (a[i], a[j]);
    }

    for (size_t length = 2; length <= n; length <<= 1)
    {
        const auto step = std::polar (1.0, -2.0 * pi / static_cast<double> (length));
        for (size_t start = 0; start < n; start += length)
        {
            std::complex<double> w (1.0);
            for (size_t k = 0; k < length / 2; ++k, w *= step)
            {
                const auto u = a[start + k], v = a[start + k + length / 2] * w;
                a[start + k] = u + v;
                a[start + k + length / 2] = u - v;
            }
        }
    }

    std::vector<double> result (n / 2 + 1);
    for (size_t k = 0; k < result.size(); ++k)
        result[k] = std::norm (a[k]);
    return result;
}

// The power in the bins from fromHz up, at sampleRate.
inline double powerAbove (const std::vector<double>& bins, double fromHz, double sampleRate)
{
    const double binHz = sampleRate / (2.0 * static_cast<double> (bins.size() - 1));
    double sum = 0.0;
    for (size_t k = static_cast<size_t> (std::ceil (fromHz / binHz)); k < bins.size(); ++k)
        sum += bins[k];
    return sum;
}
} // namespace spectrum
