#include "SignalPath.h"

#include "Exp2.h"

#include <algorithm>
#include <cfloat>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
constexpr float slowAttackMs = 20.0f;
constexpr float fastAttackMs = 0.0f;
// The framework's ramps count steps, and ours take one step per block (the release
// ramp two): the "seconds" they are reset with only turns the sample rate into a
// step count, so each ramp lasts floor(sampleRate * 0.001) blocks (44 at 44.1 kHz,
// 48 at 48 kHz) whatever the block size, not a millisecond.
constexpr float rampBlocksPerHertz = 0.001f;
// The shaping's ranges: speed lifts the slow envelope by up to 6 dB before the
// subtraction, punch scales the difference by up to 16 dB.
constexpr float speedRangeDb = 6.0f;
constexpr float punchRangeDb = 16.0f;

// Where the plain arithmetic overflows for a finite input, the result saturates at
// the largest float of the input's sign; a zero input stays zero. Finite results,
// and results from non-finite input, are left exactly as computed.
inline float saturated (float result, float input) noexcept
{
    // Selects rather than branches, so the loops around it vectorise.
    const bool overflowed = !(std::abs (result) <= FLT_MAX) && std::abs (input) <= FLT_MAX;
    const float limit = input == 0.0f ? 0.0f : std::copysign (FLT_MAX, input);
    return overflowed ? limit : result;
}

// The difference clamped at zero from below, exactly as `d < 0 ? 0 : d` (NaN and
// −0 pass). On x86 that is one instruction (maxss keeps its first operand only
// when it is the greater; the intrinsic costs two moves more); compilers tend to
// branch instead, and that branch goes the wrong way at every onset.
inline float positivePart (float difference) noexcept
{
#if defined(__SSE2__) && defined(__GNUC__)
    float result = 0.0f;
    asm("maxss %1, %0" : "+x"(result) : "x"(difference));
    return result;
#else
    return difference < 0.0f ? 0.0f : difference;
#endif
}

// Input trim fused with the rectified mono detector (the mean of the two trimmed
// channels), for one sample.
inline void trimStereoSample (float& left, float& right, float& detector, float inputGain) noexcept
{
    const float l = saturated (left * inputGain, left);
    const float r = saturated (right * inputGain, right);
    left = l;
    right = r;
    const float mono = (r + l) * 0.5f;
    const bool overflowed = !(std::abs (mono) <= FLT_MAX) && std::abs (l) <= FLT_MAX && std::abs (r) <= FLT_MAX;

    // A subnormal here reads as zero in the followers, which run with
    // denormals-are-zero: the same as flushing it now.
    detector = overflowed ? FLT_MAX : std::abs (mono);
}

#if defined(__SSE2__)
// saturated() on four lanes: the same comparisons and selects, lane by lane.
inline __m128 saturated (__m128 result, __m128 input) noexcept
{
    const auto magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    const auto largest = _mm_set1_ps (FLT_MAX);
    const auto overflowed =
        _mm_and_ps (_mm_cmpnle_ps (_mm_and_ps (result, magnitude), largest), _mm_cmple_ps (_mm_and_ps (input, magnitude), largest));
    const auto limit = _mm_andnot_ps (_mm_cmpeq_ps (input, _mm_setzero_ps()), _mm_or_ps (_mm_andnot_ps (magnitude, input), largest));
    return _mm_or_ps (_mm_and_ps (overflowed, limit), _mm_andnot_ps (overflowed, result));
}
#endif

// trimStereoSample over a block, four samples at a time where it can: written
// out, as the compilers do not vectorise it, and with the saturation skipped
// when all four products and their mean are finite.
void trimStereo (float* left, float* right, float* detector, int numSamples, float inputGain) noexcept
{
    int i = 0;
#if defined(__SSE2__)
    const auto gain = _mm_set1_ps (inputGain);
    const auto magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    const auto largest = _mm_set1_ps (FLT_MAX);

    for (; i + 4 <= numSamples; i += 4)
    {
        const auto leftIn = _mm_loadu_ps (left + i), rightIn = _mm_loadu_ps (right + i);
        const auto leftProduct = _mm_mul_ps (leftIn, gain), rightProduct = _mm_mul_ps (rightIn, gain);
        const auto plainMono = _mm_and_ps (_mm_mul_ps (_mm_add_ps (rightProduct, leftProduct), _mm_set1_ps (0.5f)), magnitude);
        const auto finite =
            _mm_and_ps (_mm_cmple_ps (plainMono, largest), _mm_and_ps (_mm_cmple_ps (_mm_and_ps (leftProduct, magnitude), largest),
                                                                       _mm_cmple_ps (_mm_and_ps (rightProduct, magnitude), largest)));

        if (_mm_movemask_ps (finite) == 0xf) // nothing to saturate: the usual case
        {
            _mm_storeu_ps (left + i, leftProduct);
            _mm_storeu_ps (right + i, rightProduct);
            _mm_storeu_ps (detector + i, plainMono);
            continue;
        }

        const auto l = saturated (leftProduct, leftIn);
        const auto r = saturated (rightProduct, rightIn);
        _mm_storeu_ps (left + i, l);
        _mm_storeu_ps (right + i, r);
        const auto mono = _mm_and_ps (_mm_mul_ps (_mm_add_ps (r, l), _mm_set1_ps (0.5f)), magnitude);
        const auto overflowed = _mm_and_ps (_mm_cmpnle_ps (mono, largest), _mm_and_ps (_mm_cmple_ps (_mm_and_ps (l, magnitude), largest),
                                                                                       _mm_cmple_ps (_mm_and_ps (r, magnitude), largest)));
        _mm_storeu_ps (detector + i, _mm_or_ps (_mm_and_ps (overflowed, largest), _mm_andnot_ps (overflowed, mono)));
    }
#endif
    for (; i < numSamples; ++i)
        trimStereoSample (left[i], right[i], detector[i], inputGain);
}

// The same for a single channel.
void trimMono (float* samples, float* detector, int numSamples, float inputGain) noexcept
{
    int i = 0;
#if defined(__SSE2__)
    const auto gain = _mm_set1_ps (inputGain);
    const auto magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    const auto largest = _mm_set1_ps (FLT_MAX);

    for (; i + 4 <= numSamples; i += 4)
    {
        const auto in = _mm_loadu_ps (samples + i);
        const auto product = _mm_mul_ps (in, gain);
        const auto plainMagnitude = _mm_and_ps (product, magnitude);
        const auto trimmed = _mm_movemask_ps (_mm_cmple_ps (plainMagnitude, largest)) == 0xf ? product : saturated (product, in);
        _mm_storeu_ps (samples + i, trimmed);
        _mm_storeu_ps (detector + i, _mm_and_ps (trimmed, magnitude));
    }
#endif
    for (; i < numSamples; ++i)
    {
        samples[i] = saturated (samples[i] * inputGain, samples[i]);
        detector[i] = std::abs (samples[i]);
    }
}

// Replaces each d by 2^d.
void exponentiate (float* values, int count) noexcept
{
    int i = 0;
#ifdef CORVANE_EXP2_SSE2
    for (; i + 4 <= count; i += 4)
    {
        // Four zeros (no onset, or silence) give four ones, as 2^0 is exactly 1.
        const auto d = _mm_loadu_ps (values + i);
        const bool allZero = _mm_movemask_ps (_mm_cmpeq_ps (d, _mm_setzero_ps())) == 0xf;
        _mm_storeu_ps (values + i, allZero ? _mm_set1_ps (1.0f) : shaping::exp2 (d));
    }
#endif
    for (; i < count; ++i)
        values[i] = shaping::exp2 (values[i]);
}

// x + 2(g·x − x), written (g·x − x)·2 + x, then the output trim. Where the plain
// arithmetic overflows (or the input is not finite) each step saturates instead.
inline float shapeAndTrim (float x, float g, float outputGain) noexcept
{
    const float y = ((g * x - x) * 2.0f + x) * outputGain;

    if (std::abs (y) <= FLT_MAX)
        return y;

    const float shaped = saturated ((g * x - x) * 2.0f + x, x);
    return saturated (shaped * outputGain, shaped);
}

void shapeAndTrim (float* samples, const float* factors, int count, float outputGain) noexcept
{
    int i = 0;
#if defined(__SSE2__)
    const auto gain = _mm_set1_ps (outputGain);
    const auto magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    const auto largest = _mm_set1_ps (FLT_MAX);

    for (; i + 4 <= count; i += 4)
    {
        const auto x = _mm_loadu_ps (samples + i);
        const auto g = _mm_loadu_ps (factors + i);
        const auto wet = _mm_mul_ps (_mm_sub_ps (_mm_mul_ps (g, x), x), _mm_set1_ps (2.0f));
        const auto y = _mm_mul_ps (_mm_add_ps (wet, x), gain);

        if (_mm_movemask_ps (_mm_cmple_ps (_mm_and_ps (y, magnitude), largest)) == 0xf)
            _mm_storeu_ps (samples + i, y);
        else
            for (int k = i; k < i + 4; ++k)
                samples[k] = shapeAndTrim (samples[k], factors[k], outputGain);
    }
#endif
    for (; i < count; ++i)
        samples[i] = shapeAndTrim (samples[i], factors[i], outputGain);
}

void applyGain (float* samples, int numSamples, float gain) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        samples[i] = saturated (samples[i] * gain, samples[i]);
}
} // namespace

namespace corvane
{
namespace
{
template <typename T, size_t... index>
std::array<T, sizeof...(index)> startingAtDefaults (std::index_sequence<index...>)
{
    return { T{ parameterTable[index].defaultValue }... };
}
} // namespace

SignalPath::SignalPath() :
    smoothed (startingAtDefaults<juce::SmoothedValue<float>> (std::make_index_sequence<numParameters>())),
    targets (startingAtDefaults<ramps::TargetMailbox> (std::make_index_sequence<numParameters>()))
{
}

void SignalPath::prepare (double newSampleRate, int maximumExpectedSamplesPerBlock)
{
    sampleRate = static_cast<float> (newSampleRate);
    fastEnvelope.prepareForPlayback (sampleRate);
    slowEnvelope.prepareForPlayback (sampleRate);

    if (sampleRate > 0.0f)
    {
        for (size_t i = 0; i < numParameters; ++i)
        {
            auto& ramp = smoothed[i];
            ramps::setTarget (ramp, parameterTable[i].defaultValue);
            ramp.reset (static_cast<double> (sampleRate), static_cast<double> (rampBlocksPerHertz));
            targets[i].reset (ramp.getTargetValue());
        }
    }

    // Storage for the largest announced block, so processing never allocates.
    const int samples = juce::jmax (1, maximumExpectedSamplesPerBlock);
    detectorBuffer.setSize (1, samples, false, false, true);
}

void SignalPath::post (ParameterIndex index, float value) noexcept { targets[index].post (value); }

bool SignalPath::isGliding() const noexcept
{
    return std::any_of (smoothed.begin(), smoothed.end(), [] (const auto& ramp) { return ramp.isSmoothing(); });
}

void SignalPath::collectRampTargets() noexcept
{
    float target = 0.0f;

    for (size_t i = 0; i < numParameters; ++i)
        if (targets[i].collect (target))
            ramps::restart (smoothed[i], target);
}

void SignalPath::process (float* const* channels, int numIn, int numOut, int numSamples) noexcept
{
    for (int channel = numIn; channel < numOut; ++channel)
        juce::FloatVectorOperations::clear (channels[channel], numSamples);

    collectRampTargets();

    if (numSamples <= 0 || numOut <= 0)
        return;

    auto& smoothedPunch = smoothed[punchIndex];
    auto& smoothedSpeed = smoothed[speedIndex];
    auto& smoothedRelease = smoothed[releaseIndex];
    auto& smoothedInput = smoothed[inputIndex];
    auto& smoothedOutput = smoothed[outputIndex];
    const float inputGain = juce::Decibels::decibelsToGain (smoothedInput.getNextValue());

    for (int channel = 2; channel < numOut; ++channel)
        applyGain (channels[channel], numSamples, inputGain);

    float slowGain = 0.0f, punchGain = 0.0f, outputGain = 0.0f;
    {
        const juce::ScopedNoDenormals noDenormals;

        // The release ramp steps twice per block, once for each follower, the slow
        // follower first: with an even ramp length the slow one reaches the target a
        // block after the fast one.
        slowEnvelope.attackTime = slowAttackMs;
        slowEnvelope.releaseTime = smoothedRelease.getNextValue();
        slowEnvelope.prepareForPlayback (slowEnvelope.sampleRate);

        fastEnvelope.attackTime = fastAttackMs;
        fastEnvelope.releaseTime = smoothedRelease.getNextValue();
        fastEnvelope.prepareForPlayback (fastEnvelope.sampleRate);

        // Every other ramp steps once per block: one gain per block for each trim and scale.
        slowGain = juce::Decibels::decibelsToGain (smoothedSpeed.getNextValue() / 100.0f * speedRangeDb);
        punchGain = juce::Decibels::decibelsToGain (smoothedPunch.getNextValue() / 100.0f * punchRangeDb);
        outputGain = juce::Decibels::decibelsToGain (smoothedOutput.getNextValue());
    }

    // The followers go sample by sample, each a serial chain that sets the pace.
    // Everything else is done four samples at once, one group behind them, so
    // that the processor overlaps it with the followers' chains. The followers
    // work on local copies, so their envelopes stay in registers rather than
    // going through memory on every sample.
    auto fast = fastEnvelope;
    auto slow = slowEnvelope;
    // Unprepared, the working buffer is sized once here; prepare() sizes it otherwise.
    if (detectorBuffer.getNumSamples() == 0)
        detectorBuffer.setSize (1, numSamples, false, false, true);

    auto* detector = detectorBuffer.getWritePointer (0);

    // A block longer than the working buffer (announced at preparation) goes through
    // in pieces that fit it, with this block's gains: every step works sample by
    // sample, so the pieces give the bits of the whole, and nothing is allocated.
    const int pieceLength = detectorBuffer.getNumSamples();

    for (int pieceStart = 0; pieceStart < numSamples; pieceStart += pieceLength)
    {
        const int length = juce::jmin (pieceLength, numSamples - pieceStart);

        // Input trim, before flush-to-zero is switched on, fused with the rectified
        // mono detector (the mean of the first two trimmed channels).
        auto* left = channels[0] + pieceStart;
        auto* right = numIn >= 2 ? channels[1] + pieceStart : nullptr;

        if (right != nullptr)
            trimStereo (left, right, detector, length, inputGain);
        else
            trimMono (left, detector, length, inputGain);

        // Flush-to-zero covers the followers, the shaping and the output trim only.
        const juce::ScopedNoDenormals noDenormals;

        // d = max(fast − slow·gSlow, 0)·gPunch, in place of the detector.
        const auto follow = [&fast, &slow, detector, slowGain, punchGain] (int i) noexcept
        {
            float slowValue = detector[i];
            float fastValue = detector[i];
            slow.processAudioSample (slowValue);
            fast.processAudioSample (fastValue);
            detector[i] = positivePart (fastValue - slowValue * slowGain) * punchGain;
        };

        // The shaping factor 2^d, shared by every channel, then each channel.
        const auto shape = [channels, detector, numIn, outputGain, pieceStart] (int from, int count) noexcept
        {
            exponentiate (detector + from, count);

            for (int channel = 0; channel < numIn; ++channel)
                shapeAndTrim (channels[channel] + pieceStart + from, detector + from, count, outputGain);
        };

        constexpr int group = 4;
        int i = 0;

        for (; i + group <= length; i += group)
        {
            for (int k = i; k < i + group; ++k)
                follow (k);

            if (i > 0)
                shape (i - group, group);
        }

        const int unshaped = juce::jmax (0, i - group);

        for (; i < length; ++i)
            follow (i);

        shape (unshaped, length - unshaped);
    }

    fastEnvelope = fast;
    slowEnvelope = slow;

    for (int channel = numIn; channel < numOut; ++channel)
        applyGain (channels[channel], numSamples, outputGain);
}
} // namespace corvane
