/*
 * Turns a finished render's Report into the text printed after it and into a one-line clipping
 * warning. formatReport builds a header (files, formats, settings, optional --peak gain), an
 * in/out table of peak, RMS and crest factor, the shaping's largest gains, two speeds and the
 * paths written. clippingWarning looks only at the output peak and suggests a trim in the plugin's
 * own flag. The helpers in the anonymous namespace format levels, dB changes and fixed-width rows
 * so every table line aligns.
 */
#include "CorvaneIdentity.h"
#include "Renderer.h"
#include "StudioFlags.h"

#include <cmath>

namespace corvane::render
{
namespace
{
juce::String decibels (double linear, const char* unit)
{
    // The negated test also sends zero, negatives and NaN to "-inf". Example: 0.5 gives
    // 20·log10(0.5) = -6.02, printed "-6.0 dBFS"; 2.0 gives "+6.0 dBFS".
    if (!(linear > 0.0))
        return "-inf " + juce::String (unit);

    const double db = 20.0 * std::log10 (linear);
    return (db > 0.0 ? "+" : "") + juce::String (db, 1) + " " + unit;
}

// Zero counts as positive here and prints "+0.0 dB".
juce::String signedDb (double db) { return (db >= 0.0 ? "+" : "") + juce::String (db, 1) + " dB"; }

juce::String change (double before, double after)
{
    // The change is the ratio after/before in dB, so it is only defined when both levels are above
    // zero; silence on either side prints "-". Example: 0.5 to 1.0 gives "+6.0 dB".
    return before > 0.0 && after > 0.0 ? signedDb (20.0 * std::log10 (after / before)) : juce::String ("-");
}

juce::String row (const juce::String& label, const juce::String& in, const juce::String& out, const juce::String& delta)
{
    // Label left-aligned in 14 characters, then values right-aligned in 12, 13 and 11; a longer
    // value is not cut and pushes the rest of the row right.
    return "  " + label.paddedRight (' ', 14) + in.paddedLeft (' ', 12) + out.paddedLeft (' ', 13) + delta.paddedLeft (' ', 11) + "\n";
}

// The attack and sustain gains furthest from 0 dB over the blocks where the input
// was audible, in Corvane's boost line's place.
juce::String studioGains (const Report& r)
{
    juce::String text;

    // Both labels are 15 characters, so the gains line up; a gain without a dB value gets the
    // fallback text in place of a number.
    for (const auto& [label, gain] : { std::pair ("largest attack ", r.largestAttack), std::pair ("largest sustain", r.largestSustain) })
        text << "  " << label << " "
             << (gain.db ? signedDb (*gain.db) + " at " + juce::String (gain.seconds, 3) + " s"
                         : juce::String ("- (the input never rises above -80 dBFS)"))
             << "\n";

    return text + "  (per block, the shaping's own gain furthest from 0 dB; no trim, mix or ceiling)\n";
}

juce::String speedText (double seconds, double audioSeconds)
{
    // Zero, negative or NaN timings, or empty audio, give "-" instead of dividing by them.
    if (!(seconds > 0.0) || !(audioSeconds > 0.0))
        return "-";

    const double factor = audioSeconds / seconds;
    // Below 10 one decimal is kept, above it the factor is rounded. Example: 60 s of audio in 4 s
    // gives "15x real time"; in 40 s it gives "1.5x real time".
    return (factor < 10.0 ? juce::String (factor, 1) : juce::String (juce::roundToInt (factor))) + "x real time";
}
} // namespace

juce::String describePreroll (const std::optional<double>& prerollSeconds)
{
    if (!prerollSeconds)
        return {};

    // A pre-roll of zero or less keeps the plugin's start-up glide, so it is named as such instead
    // of printing "0 s".
    return *prerollSeconds > 0.0 ? ", pre-roll " + juce::String (*prerollSeconds) + " s" : juce::String (", start-up glide kept");
}

juce::String clippingWarning (const Report& r)
{
    const float peak = r.outLevels.peak;

    // A linear peak of 1.0 or less (or NaN) means nothing went beyond full scale, so no warning.
    if (!(peak > 1.0f))
        return {};

    // The trim that brings the peak just under full scale, in the trim's own steps.
    const double peakDb = 20.0 * std::log10 (static_cast<double> (peak));
    const bool studio = r.plugin == Plugin::studio;
    const auto& output = studio ? studio::parameterInfo (studio::trimIndex) : corvane::parameterInfo (corvane::outputIndex);
    const auto flag = studio ? studioflags::flagFor (studio::trimIndex) : juce::String ("--output");
    // The trim is lowered by the peak's excess and floored to a tenth, so it lands at or just
    // under full scale. Example: trim 0 dB, peak 1.5 (+3.52 dBFS) gives floor(-35.2)/10 = -3.6.
    const double needed = std::floor ((static_cast<double> (r.outputTrimDb) - peakDb) * 10.0) / 10.0;
    const auto name = r.output.getFileName();
    // When that trim is below the parameter's minimum the advice changes: Studio points to its
    // ceiling-mode flag, Corvane to lowering --input.
    const auto advice = needed >= static_cast<double> (output.minimum) ? "; try " + flag + " " + juce::String (needed, 1)
                        : studio
                            ? "; even " + flag + " " + juce::String (output.minimum, 0) + " leaves it above full scale: set a " +
                                  studioflags::flagFor (studio::ceilingModeIndex)
                            : "; even --output " + juce::String (output.minimum, 0) + " leaves it above full scale: lower --input as well";

    // outputClips means an integer file cut the samples off, so the count is given; otherwise a
    // float file holds them above 0 dBFS.
    if (r.outputClips)
        return "warning: " + name + ": " + juce::String (r.outLevels.beyondFullScale) + " samples clipped (peak " +
               decibels (peak, "dBFS") + ")" + advice;

    return "warning: " + name + " peaks at " + decibels (peak, "dBFS") + ", which most players will clip" + advice;
}

juce::String formatReport (const Report& r)
{
    // Length from the samples actually present; it also scales both speed figures.
    const double seconds = r.inputAudio.seconds();
    juce::String text;
    text << r.product << " " << corvane::identity::versionString << ": " << r.input.getFileName() << " -> " << r.output.getFileName()
         << "\n"
         << "  input     " << r.inputAudio.toString() << ", " << juce::String (seconds, 3) << " s (" << r.inputAudio.numSamples
         << " samples"
         << (r.inputCheck.declaredFrames >= 0 && r.inputCheck.endsEarly
                 ? "; the header declares " + juce::String (r.inputCheck.declaredFrames)
             : r.inputCheck.streamed  ? juce::String ("; its header declares no length")
             : r.inputCheck.endsEarly ? juce::String ("; its header declares more")
                                      : juce::String())
         << ")\n"
         << "  output    " << r.outputAudio.toString() << "\n"
         << "  settings  " << r.settings << "; block " << r.blockSize << describePreroll (r.prerollSeconds) << "\n";

    if (r.finalGainDb)
        text << "  gain      " << signedDb (*r.finalGainDb) << " after the processor (--peak)\n";

    text << "\n";

    text << row ({}, "in", "out", "change");
    text << row ("peak", decibels (r.inLevels.peak, "dBFS"), decibels (r.outLevels.peak, "dBFS"),
                 change (r.inLevels.peak, r.outLevels.peak));
    text << row ("RMS", decibels (r.inLevels.rms(), "dBFS"), decibels (r.outLevels.rms(), "dBFS"),
                 change (r.inLevels.rms(), r.outLevels.rms()));

    const auto crestIn = r.inLevels.crestFactorDb(), crestOut = r.outLevels.crestFactorDb();
    // Either crest factor may be absent; the change needs both.
    text << row ("crest factor", crestIn ? juce::String (*crestIn, 1) + " dB" : "-", crestOut ? juce::String (*crestOut, 1) + " dB" : "-",
                 crestIn && crestOut ? signedDb (*crestOut - *crestIn) : "-");
    text << "  (crest factor = peak over RMS; it rises when the onsets gain on the rest)\n";

    if (r.outputClips)
        text << "  clipped   " << juce::String (r.outLevels.beyondFullScale) << " samples beyond full scale, cut off in the "
             << r.outputAudio.format << " file\n";

    text << "\n";

    // Studio reports its attack and sustain gains; Corvane reports one largest boost, or the dash
    // line when none was found.
    if (r.plugin == Plugin::studio)
        text << studioGains (r);
    else if (r.largestBoostDb)
        text << "  largest boost  " << signedDb (*r.largestBoostDb) << " at " << juce::String (r.largestBoostSeconds, 3)
             << " s (the shaping's own gain, trims divided out)\n";
    else
        text << "  largest boost  - (the input never rises above -80 dBFS)\n";

    // Wall time covers the whole job, the second figure only processBlock, so the second is the
    // faster.
    text << "  speed          " << speedText (r.wallSeconds, seconds) << " (the processor alone: " << speedText (r.processSeconds, seconds)
         << ")\n\n";

    text << "  wrote  " << r.output.getFullPathName() << "\n";
    // A default-constructed File means that output was not requested and its line is left out.
    if (r.plot != juce::File())
        text << "  plot   " << r.plot.getFullPathName() << "\n";
    if (r.stateOut != juce::File())
        text << "  state  " << r.stateOut.getFullPathName() << "\n";

    return text;
}
} // namespace corvane::render
