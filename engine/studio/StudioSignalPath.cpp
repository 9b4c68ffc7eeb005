/*
 * Runs Corvane Studio's shaping on blocks of up to two channels, with parameter values handed from
 * any thread to the audio thread. post() drops values into per-parameter mailboxes; each process()
 * call collects them once (collectTargets), turning them into ramp targets and pending switches.
 * The block is then cut into pieces that end where a switch's fade does. applyPendingSwitches acts
 * on a switch once its fade has reached silence, and processPiece builds mid/side, detects,
 * computes and applies gains and finishes the output. The block's extreme gains are packed into
 * one atomic word for other threads. prepare() jumps every ramp to the newest values, and
 * process() prepares itself if that has not happened.
 */
#include "StudioSignalPath.h"

#include "AudioDevEffect.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace corvane::studio
{
namespace
{
// Expands the index pack 0 .. numParameters - 1 over the table, so each mailbox starts at its own
// parameter's default.
template <size_t... index>
std::array<ramps::TargetMailbox, sizeof...(index)> mailboxesAtDefaults (std::index_sequence<index...>)
{
    return { ramps::TargetMailbox{ parameterTable[index].defaultValue }... };
}

template <size_t... index>
std::array<float, sizeof...(index)> defaultValues (std::index_sequence<index...>)
{
    return { parameterTable[index].defaultValue... };
}

// NaN counts as off, because every comparison with it fails: !(NaN > 19) is true; 19 Hz and below
// is off, anything above is on.
bool isOffHighPass (float hz) noexcept { return !(hz > highPassOff); }
bool isOffLowPass (float hz) noexcept { return !(hz < lowPassOff); }

// Rounded to the nearest sample: 20 ms at 48000 Hz is 960 samples; 5 ms at 44100 Hz is 220.5,
// which lround makes 221.
int samplesFor (double ms, double sampleRate) { return static_cast<int> (std::lround (ms * 0.001 * sampleRate)); }

void copy (float* destination, const float* source, int count) noexcept
{
    std::memcpy (destination, source, sizeof (float) * static_cast<size_t> (count));
}
} // namespace

StudioSignalPath::StudioSignalPath() :
    targets (mailboxesAtDefaults (std::make_index_sequence<numParameters>())),
    values (defaultValues (std::make_index_sequence<numParameters>()))
{
}

void StudioSignalPath::prepare (double newSampleRate, int maximumExpectedSamplesPerBlock)
{
    // A non-positive rate falls back to 44100, so the coefficients and sample counts derived below
    // stay finite.
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    // At least one sample, so each piece in process() moves the loop forward.
    maxPiece = std::max (1, maximumExpectedSamplesPerBlock);
    work.setSize (numWorkRows, maxPiece, false, true, false);

    const int glide = samplesFor (controlGlideMs, sampleRate);
    for (auto* ramp : { &attack, &sustain, &mix, &trim, &ceiling })
        ramp->setLength (glide);
    const int fade = samplesFor (switchFadeMs, sampleRate);
    for (auto* ramp : { &listenFade, &clipFade, &outputFade })
        ramp->setLength (fade);
    // The shaping's share fades as slowly as a control glides: a stereo mode changes
    // gains by as much as the attack and sustain reach.
    depth.setLength (glide);
    // Cutoffs step once per glideStride samples, so their ramps take that many times fewer steps:
    // 960 / 4 = 240 at 48 kHz, never fewer than 1.
    for (auto* cutoff : { &highPass, &lowPass })
        cutoff->octaves.setLength (std::max (1, glide / glideStride));

    limiter.prepare (sampleRate, maxPiece);
    // Published so that latencySamples() on another thread can read it.
    limiterLatency.store (limiter.latency(), std::memory_order_release);

    highPassStates = {};
    lowPassStates = {};
    detectors = {};
    highPass.active = lowPass.active = false;
    // -1 matches no valid time (the ranges start at 1 ms and 10 ms), so retuneFollowers recomputes
    // both coefficients.
    tunedAttackMs = tunedReleaseMs = -1.0f;
    peakFall = follower::coefficientFor (law::fallMs, static_cast<float> (sampleRate));
    holdSamples = samplesFor (static_cast<double> (law::holdMs), sampleRate);
    glidePhase = 0;
    // Every ramp and switch jumps to the newest posted values, with no glide.
    collectTargets (true);
}

void StudioSignalPath::post (ParameterIndex index, float value) noexcept
{
    // Kept as a position so that latencySamples() can answer from the posted mode before the audio
    // thread has collected it.
    if (index == ceilingModeIndex)
        postedCeilingMode.store (positionOf (index, value), std::memory_order_release);
    targets[index].post (value);
}

int StudioSignalPath::latencySamples() const noexcept
{
    const bool limiting = postedCeilingMode.load (std::memory_order_acquire) == static_cast<int> (CeilingMode::limiter);
    return limiting ? limiterLatency.load (std::memory_order_acquire) : 0;
}

BlockGains StudioSignalPath::lastBlockGains() const noexcept
{
    const auto packed = blockGains.load (std::memory_order_acquire);
    // High 32 bits are the attack's float, low 32 bits the sustain's, as process() packs them.
    const auto attackBits = static_cast<std::uint32_t> (packed >> 32), sustainBits = static_cast<std::uint32_t> (packed);
    BlockGains gains;
    std::memcpy (&gains.attackDb, &attackBits, sizeof (float));
    std::memcpy (&gains.sustainDb, &sustainBits, sizeof (float));
    return gains;
}

bool StudioSignalPath::isGliding() const noexcept
{
    for (const auto* ramp : { &attack, &sustain, &mix, &trim, &ceiling, &depth, &listenFade, &clipFade, &outputFade })
        if (!ramp->isSettled())
            return true;

    // A filter switched off stands aside only once its glide has ended (updateCutoffs).
    for (const auto* cutoff : { &highPass, &lowPass })
        if (cutoff->active && !cutoff->octaves.isSettled())
            return true;

    // A switch still waiting to act, or a limiter's fade-in still waiting, also counts as gliding.
    return pendingStereoMode != stereoMode || pendingCeilingMode != ceilingMode || fadeInWait > 0;
}

void StudioSignalPath::collectTargets (bool jump) noexcept
{
    bool changed = false;
    for (size_t i = 0; i < numParameters; ++i)
        changed = targets[i].collect (values[i]) || changed;
    // Most blocks change nothing: the glides and the pending switches go on by themselves.
    if (!changed && !jump)
        return;

    const auto glideTo = [jump] (LinearRamp& ramp, float value)
    {
        if (jump)
            ramp.jumpTo (value);
        else
            ramp.setTarget (value);
    };
    // Percent to fraction: -100 % becomes -1 and a mix of 100 % becomes 1.
    glideTo (attack, values[attackIndex] / 100.0f);
    glideTo (sustain, values[sustainIndex] / 100.0f);
    glideTo (mix, values[mixIndex] / 100.0f);
    // 0 dB is a gain of exactly 1.
    glideTo (trim, juce::Decibels::decibelsToGain (values[trimIndex]));
    glideTo (ceiling, juce::Decibels::decibelsToGain (values[ceilingIndex]));
    // Only position 1 listens: 0.6 rounds to position 1 (on), 0.4 to position 0 (off).
    glideTo (listenFade, positionOf (listenIndex, values[listenIndex]) == 1 ? 1.0f : 0.0f);

    const auto cutoffTo = [&] (CutoffGlide& cutoff, float hz, bool off, float offHz)
    {
        // Cutoffs glide in log2, so they move evenly per octave; a filter switched off glides to
        // its off frequency, for example log2(19) for the high-pass.
        const float octaves = std::log2 (off ? offHz : hz);
        if (jump || (!off && !cutoff.active))
        {
            // Switched on: it glides in from where it stands aside (at once when preparing).
            cutoff.active = cutoff.justActive = true;
            cutoff.octaves.jumpTo (jump ? octaves : std::log2 (offHz));
            // Coefficients are set here because updateCutoffs only refreshes them while the glide
            // moves.
            cutoff.coefficients = FilterCoefficients::forCutoff (std::exp2 (static_cast<double> (cutoff.octaves.getCurrent())), sampleRate);
        }
        cutoff.octaves.setTarget (octaves);
        standAsideIfOff (cutoff, off, offHz);
    };
    cutoffTo (highPass, values[highPassIndex], isOffHighPass (values[highPassIndex]), highPassOff);
    cutoffTo (lowPass, values[lowPassIndex], isOffLowPass (values[lowPassIndex]), lowPassOff);

    const auto stereo = static_cast<StereoMode> (positionOf (stereoModeIndex, values[stereoModeIndex]));
    // With both attack and sustain resting at 0 nothing is shaped, so a mode change cannot be
    // heard.
    if (jump || (attack.isSettledAt (0.0f) && sustain.isSettledAt (0.0f)))
    {
        // Nothing is shaped: the mode can change at once.
        applyStereoMode (stereo);
        depth.jumpTo (1.0f);
    }
    else if (stereo != stereoMode || depth.getTarget() < 1.0f)
    {
        pendingStereoMode = stereo;
        // Choosing the current mode again mid-fade sends depth back to 1 instead of on to 0.
        depth.setTarget (stereo == stereoMode ? 1.0f : 0.0f);
    }

    applyCeilingMode (static_cast<CeilingMode> (positionOf (ceilingModeIndex, values[ceilingModeIndex])), jump);
    retuneFollowers();
}

void StudioSignalPath::applyStereoMode (StereoMode mode) noexcept
{
    pendingStereoMode = mode;
    if (mode == stereoMode)
        return;

    // The filters are linear: their states carry over between left/right and
    // mid/side exactly. The envelopes start level, at the loudest, so the gains
    // start from 1.
    const bool toMidSide = mode == StereoMode::midSide, fromMidSide = stereoMode == StereoMode::midSide;
    // Linked and left/right share one domain; the states change only across the mid/side boundary.
    // Left 1 and right 0.5 become mid 0.75 and side 0.25, and back again to 1 and 0.5.
    if (toMidSide != fromMidSide)
    {
        for (auto* states : { &highPassStates, &lowPassStates })
        {
            auto& a = (*states)[0];
            auto& b = (*states)[1];
            const float scale = toMidSide ? 0.5f : 1.0f;
            const FilterState first{ (a.ic1 + b.ic1) * scale, (a.ic2 + b.ic2) * scale };
            const FilterState second{ (a.ic1 - b.ic1) * scale, (a.ic2 - b.ic2) * scale };
            a = first;
            b = second;
        }
    }
    const float level = std::max (
        { detectors[0].peak, detectors[0].rising, detectors[0].holding, detectors[1].peak, detectors[1].rising, detectors[1].holding });
    // Both detectors restart with the hold counted from its full length.
    detectors[0] = detectors[1] = Detector{ level, level, level, holdSamples };
    stereoMode = mode;
}

void StudioSignalPath::applyCeilingMode (CeilingMode mode, bool jump) noexcept
{
    const float clipShare = mode == CeilingMode::softClip ? 1.0f : 0.0f;
    pendingCeilingMode = mode;

    if (jump)
    {
        // A reset line starts the limiter from silence.
        if (mode == CeilingMode::limiter)
            limiter.reset();
        ceilingMode = mode;
        clipFade.jumpTo (clipShare);
        outputFade.jumpTo (1.0f);
        fadeInWait = 0;
        return;
    }

    // The delay changes: out, change (processPiece), in.
    if ((mode == CeilingMode::limiter) != (ceilingMode == CeilingMode::limiter))
    {
        outputFade.setTarget (0.0f);
        fadeInWait = 0;
        return;
    }

    // Also reached when a limiter change is taken back mid-fade: the output fades back up without
    // switching.
    ceilingMode = mode;
    clipFade.setTarget (clipShare);
    outputFade.setTarget (1.0f);
}

void StudioSignalPath::retuneFollowers() noexcept
{
    const float attackMs = values[attackTimeIndex], releaseMs = values[releaseTimeIndex];
    const auto rate = static_cast<float> (sampleRate);

    // Coefficients are recomputed only when a time has changed since they were last tuned.
    if (attackMs != tunedAttackMs)
    {
        risingAttack = follower::coefficientFor (attackMs, rate);
        tunedAttackMs = attackMs;
    }
    if (releaseMs != tunedReleaseMs)
    {
        holdingRelease = follower::coefficientFor (releaseMs, rate);
        tunedReleaseMs = releaseMs;
    }
}

void StudioSignalPath::updateCutoffs() noexcept
{
    for (auto* cutoff : { &highPass, &lowPass })
    {
        // One step per call for each filter that is on and still moving; the others keep their
        // coefficients.
        if (!cutoff->active || cutoff->octaves.isSettled())
            continue;

        const float octaves = cutoff->octaves.next();
        cutoff->coefficients = FilterCoefficients::forCutoff (std::exp2 (static_cast<double> (octaves)), sampleRate);
    }

    // Checked on every call, so a filter stands aside on the step its glide lands on the off
    // frequency.
    standAsideIfOff (highPass, isOffHighPass (values[highPassIndex]), highPassOff);
    standAsideIfOff (lowPass, isOffLowPass (values[lowPassIndex]), lowPassOff);
}

// Switched off and settled where it stands aside: out of the way.
void StudioSignalPath::standAsideIfOff (CutoffGlide& cutoff, bool off, float offHz) noexcept
{
    // A filter turned off stays in the path until its glide reaches the off point, so it fades out
    // with no step.
    if (off && cutoff.active && cutoff.octaves.isSettledAt (std::log2 (offHz)))
        cutoff.active = cutoff.justActive = false;
}

void StudioSignalPath::process (float* const* channels, int numIn, int numOut, int numSamples) noexcept
{
    // Extra output channels are silenced before anything else.
    for (int channel = numIn; channel < numOut; ++channel)
        juce::FloatVectorOperations::clear (channels[channel], numSamples);

    if (maxPiece == 0)
        prepare (sampleRate, numSamples); // never prepared: sized once, here

    collectTargets (false);
    // Extremes are gathered over all of this block's pieces.
    attackExtreme = sustainExtreme = 0.0f;
    // At most two channels are shaped; any further ones are left as they came.
    const int numChannels = std::min ({ numIn, numOut, maxChannels });

    if (numChannels > 0)
    {
        const juce::ScopedNoDenormals noDenormals;
        for (int start = 0; start < numSamples;)
        {
            // A piece ends where a switch's fade does, so that the switch acts on the
            // same sample however the host cuts the signal into blocks.
            applyPendingSwitches();
            // For a 512-sample block with 100 fade steps left, the pieces are 100 and 412 samples,
            // so the switch lands on sample 100 whatever the host's block size.
            const int count = std::min ({ maxPiece, numSamples - start, samplesUntilSwitch() });
            float* piece[maxChannels] = {};
            for (int channel = 0; channel < numChannels; ++channel)
                piece[channel] = channels[channel] + start;
            processPiece (piece, numChannels, count);
            start += count;
        }
    }

    // Extremes are kept in octaves; this turns them into dB for the meters.
    const auto toDb = [] (float octaves) { return static_cast<float> (octaves * law::decibelsPerOctave); };
    const float attackDb = toDb (attackExtreme), sustainDb = toDb (sustainExtreme);
    std::uint32_t attackBits, sustainBits;
    std::memcpy (&attackBits, &attackDb, sizeof (float));
    std::memcpy (&sustainBits, &sustainDb, sizeof (float));
    // One 64-bit store, so a reader never pairs one block's attack with another block's sustain.
    blockGains.store ((std::uint64_t{ attackBits } << 32) | sustainBits, std::memory_order_release);
}

int StudioSignalPath::samplesUntilSwitch() const noexcept
{
    int samples = std::numeric_limits<int>::max();
    // A piece stops where the fade to silence ends, so the switch acts on its exact sample.
    if (pendingStereoMode != stereoMode && !depth.isSettled())
        samples = std::min (samples, depth.stepsLeft());
    if (pendingCeilingMode != ceilingMode && !outputFade.isSettled())
        samples = std::min (samples, outputFade.stepsLeft());
    if (fadeInWait > 0)
        samples = std::min (samples, fadeInWait);
    return samples;
}

void StudioSignalPath::applyPendingSwitches() noexcept
{
    // Switches wait for their fade to reach silence (or no shaping) before they act.
    if (pendingStereoMode != stereoMode && depth.isSettledAt (0.0f))
    {
        applyStereoMode (pendingStereoMode);
        // Once the mode has changed under silence, the shaping fades back in.
        depth.setTarget (1.0f);
    }
    if (pendingCeilingMode != ceilingMode && outputFade.isSettledAt (0.0f))
    {
        if (pendingCeilingMode == CeilingMode::limiter)
            limiter.reset();
        ceilingMode = pendingCeilingMode;
        clipFade.jumpTo (ceilingMode == CeilingMode::softClip ? 1.0f : 0.0f);
        // A limiter just switched on gives out its delay line's silence first: the
        // output fades in where the audio comes out of it, or it would start with a step.
        fadeInWait = ceilingMode == CeilingMode::limiter ? limiter.latency() : 0;
        if (fadeInWait == 0)
            outputFade.setTarget (1.0f);
    }
}

void StudioSignalPath::processPiece (float* const* channels, int numChannels, int count) noexcept
{
    const bool stereo = numChannels == 2;
    const bool midSide = stereo && stereoMode == StereoMode::midSide;
    // The dry input is needed only while the mix is below fully wet.
    if (!mix.isSettledAt (1.0f))
        for (int channel = 0; channel < numChannels; ++channel)
            copy (row (static_cast<WorkRow> (dry0 + channel)), channels[channel], count);

    const float* in0 = channels[0];
    const float* in1 = stereo ? channels[1] : nullptr;
    // Mid and side go to work rows, so the channels stay as input for the gains.
    if (midSide)
    {
        float* mid = row (domain0);
        float* side = row (domain1);
        for (int i = 0; i < count; ++i)
        {
            mid[i] = (in0[i] + in1[i]) * 0.5f;
            side[i] = (in0[i] - in1[i]) * 0.5f;
        }
        in0 = mid;
        in1 = side;
    }

    detect (in0, in1, numChannels, count);

    // Linked mode and mono use one detector; left/right and mid/side use one per channel.
    const int numDetectors = stereo && stereoMode != StereoMode::linked ? 2 : 1;
    // Gains are applied only when computeGains reports true.
    if (computeGains (numDetectors, count))
        applyGains (channels, numChannels, count);

    finishOutput (channels, numChannels, count);

    // Pieces end where the wait does (samplesUntilSwitch).
    if (fadeInWait > 0 && (fadeInWait -= count) <= 0)
    {
        // The limiter's silent delay has come out, so the output fades in from here.
        fadeInWait = 0;
        outputFade.setTarget (1.0f);
    }
}
} // namespace corvane::studio
