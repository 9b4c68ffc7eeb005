/*
 * Produces the Corvane Studio tables and charts from processStudio runs. shape processes a kick, a
 * snare and the demo loop under one setting and reads their onset and tail level changes;
 * shapedRow turns that into a row, which studioShaping and studioMix both use. studioShaping also
 * charts the per-sample gain over the first 600 ms of each hit for five settings.
 * studioAgainstLevel sweeps the hit's peak from -40 to 0 dBFS for four settings and tabulates
 * every tenth dB and the spread. studioCeiling drives the loop 12 dB into each ceiling mode and
 * reads its sample peak, true peaks and delay.
 */
#include "Chart.h"
#include "Figures.h"
#include "Measure.h"
#include "StudioMeasure.h"

#include "DrumTakes.h"

#include <cmath>

namespace corvane::figures
{
namespace
{
using namespace corvane::plot;
using namespace corvane::studio;

// Put in front of negative numbers in place of a minus sign.
const juce::String minus = utf8 ("\xe2\x88\x92");
constexpr float hitPeakDbfs = -1.0f;

// Onsets and tails of the kick, the snare and the demo loop.
struct Shaped
{
    signals::HitGains kick, snare, loop;
};

signals::HitGains onHit (Drum drum, float peakDbfs, const StudioSetting& setting)
{
    const auto input = studioHit (drum, peakDbfs);
    // A lone hit is measured without an onset list; the loop in shape passes its own.
    return signals::hitGains (input, processStudio (setting, input), sampleRate);
}

Shaped shape (const StudioSetting& setting)
{
    const auto loop = demoLoopChannels();
    // Each call runs three separate processStudio passes, one each for the kick, the snare and the
    // loop.
    return { onHit (Drum::kick, hitPeakDbfs, setting), onHit (Drum::snare, hitPeakDbfs, setting),
             signals::hitGains (loop, processStudio (setting, loop), sampleRate, signals::demoLoopOnsets()) };
}

// Whole-dB version for integer levels; -1 reads as the prefix and then "1 dBFS".
juce::String levelText (int dbfs) { return (dbfs < 0 ? minus : juce::String()) + juce::String (std::abs (dbfs)) + " dBFS"; }

juce::StringArray shapedHeader (const juce::String& first)
{
    return { "| " + first + " | kick: onsets | kick: tails | snare: onsets | snare: tails | loop: onsets | loop: tails |",
             "|---|---|---|---|---|---|---|" };
}

juce::String shapedRow (const StudioSetting& setting)
{
    const auto s = shape (setting);
    juce::String row = "| " + setting.describe() + " |";
    for (const auto* g : { &s.kick, &s.snare, &s.loop })
        row += cell (signedDb (g->onsetLevelDb)) + cell (signedDb (g->tailLevelDb));
    return row;
}

// One value differs from the defaults; the nested braces build the vector, then the pair.
StudioSetting attackAt (float percent) { return { { { attackIndex, percent } } }; }
StudioSetting sustainAt (float percent) { return { { { sustainIndex, percent } } }; }

// A vertical dashed line across a panel.
Series marker (double ms, double low, double high)
{
    // Two points at the same time, from low to high, with the dashed flag set.
    return { mutedText.withAlpha (0.6f),
             true,
             { { static_cast<float> (ms), static_cast<float> (low) }, { static_cast<float> (ms), static_cast<float> (high) } } };
}
} // namespace

Study studioShaping()
{
    Study study;
    study.table = shapedHeader ("Level change, hits at " + levelText (static_cast<int> (hitPeakDbfs)));
    for (const auto& setting :
         { attackAt (100.0f), attackAt (50.0f), attackAt (-50.0f), attackAt (-100.0f), sustainAt (100.0f), sustainAt (50.0f),
           sustainAt (-50.0f), sustainAt (-100.0f), StudioSetting{ { { attackIndex, 50.0f }, { sustainIndex, -50.0f } } } })
        study.table.add (shapedRow (setting));

    // The empty setting leaves every control at its default and describes itself as "defaults".
    const StudioSetting shown[] = { attackAt (100.0f), attackAt (-100.0f), sustainAt (100.0f), sustainAt (-100.0f), {} };
    const juce::Colour colours[] = { inputColour, outputColour, gainColour, fourthColour, mutedText };
    constexpr double shownMs = 600.0, low = -30.0, high = 30.0;

    Chart chart;
    chart.title = "Corvane Studio: the gain over time on a kick and a snare";
    chart.subtitle = "each hit alone, peaking at " + levelText (static_cast<int> (hitPeakDbfs)) +
                     "; other controls at their defaults; the gain per sample, output over input";
    chart.x = { 0.0, shownMs, 50.0 };
    chart.xLabel = "time from the hit's start (ms)";
    chart.legendRows.emplace_back();
    for (size_t s = 0; s < std::size (shown); ++s)
        chart.legendRows.back().push_back (legendEntry (colours[s], shown[s].describe()));

    for (auto drum : { Drum::kick, Drum::snare })
    {
        ChartPanel panel{ juce::String (drum == Drum::kick ? "Kick" : "Snare"),
                          "dashed: the onset's end (20 ms), the tail's start (80 ms)",
                          " dB",
                          low,
                          high,
                          10.0,
                          { marker (signals::onsetSeconds * 1000.0, low, high), marker (signals::tailFromSeconds * 1000.0, low, high) } };
        const auto input = studioHit (drum, hitPeakDbfs);

        for (size_t s = 0; s < std::size (shown); ++s)
        {
            // Only channel 0 is compared, since studioHit gives a single channel.
            const auto gains = signals::gainDb (input[0], processStudio (shown[s], input)[0]);
            Series series{ colours[s], false, {} };
            // 600 ms is 26460 samples; fewer are drawn if the gain curve is shorter.
            const auto count = std::min (gains.size(), static_cast<size_t> (shownMs * sampleRate / 1000.0));
            for (size_t i = 0; i < count; ++i)
                series.points.push_back (
                    { static_cast<float> (static_cast<double> (i) * 1000.0 / sampleRate), static_cast<float> (gains[i]) });
            panel.series.push_back (std::move (series));
        }
        chart.panels.push_back (std::move (panel));
    }

    study.figure = drawChart ("sound-studio-gain-over-time.png", chart);
    return study;
}

Study studioAgainstLevel()
{
    constexpr int lowestDb = -40;
    struct Line
    {
        StudioSetting setting;
        bool onsets; // else the tails
        juce::Colour colour;
    };
    const Line lines[] = { { attackAt (100.0f), true, inputColour },
                           { attackAt (-100.0f), true, outputColour },
                           { sustainAt (100.0f), false, gainColour },
                           { sustainAt (-100.0f), false, fourthColour } };
    const auto lineName = [] (const Line& line) { return line.setting.describe() + (line.onsets ? ": onsets" : ": tails"); };

    Chart chart;
    chart.title = "Corvane Studio: the same gain at every input level";
    chart.subtitle = "each hit alone at every input peak level; the level change of its onset (first 20 ms) or its tail (from 80 ms)";
    chart.columns = 2;
    chart.x = { static_cast<double> (lowestDb), 0.0, 10.0 };
    chart.xLabel = "input peak (dBFS)";
    chart.legendRows.emplace_back();
    for (const auto& line : lines)
        chart.legendRows.back().push_back (legendEntry (line.colour, lineName (line)));

    // [line][kick, snare][0, -10, ..., -40 dBFS]; and the range over every level.
    double quoted[std::size (lines)][2][5] = {};
    double lowest[std::size (lines)][2], highest[std::size (lines)][2];

    for (int d = 0; d < 2; ++d)
    {
        const auto drum = d == 0 ? Drum::kick : Drum::snare;
        ChartPanel panel{ juce::String (d == 0 ? "Kick" : "Snare"), "level change", " dB", -20.0, 20.0, 5.0, {} };

        for (size_t l = 0; l < std::size (lines); ++l)
        {
            Series series{ lines[l].colour, false, {} };
            // Sentinels of ±1000 make the first measured value replace them.
            lowest[l][d] = 1000.0;
            highest[l][d] = -1000.0;
            // 41 levels, each a full run: 4 lines × 2 drums × 41 makes 328 runs of processStudio.
            for (int level = lowestDb; level <= 0; ++level)
            {
                const auto gains = onHit (drum, static_cast<float> (level), lines[l].setting);
                const double db = lines[l].onsets ? gains.onsetLevelDb : gains.tailLevelDb;
                series.points.push_back ({ static_cast<float> (level), static_cast<float> (db) });
                lowest[l][d] = std::min (lowest[l][d], db);
                highest[l][d] = std::max (highest[l][d], db);
                if (level % 10 == 0)
                    quoted[l][d][-level / 10] = db;
                // The axis widens to whole steps around any value beyond ±20: with a step of 5,
                // -23 dB floors the low end to -25.
                panel.low = std::min (panel.low, std::floor (db / panel.step) * panel.step);
                panel.high = std::max (panel.high, std::ceil (db / panel.step) * panel.step);
            }
            panel.series.push_back (std::move (series));
        }
        chart.panels.push_back (std::move (panel));
    }

    Study study;
    study.figure = drawChart ("sound-studio-against-level.png", chart);

    juce::String header = "| Level change, kick / snare |", rule = "|---|",
                 spread = "| largest spread, 0 to " + levelText (lowestDb) + " |";
    for (size_t l = 0; l < std::size (lines); ++l)
    {
        header += cell (lineName (lines[l]));
        rule += "---|";
        // The spread is the larger of the kick's and the snare's highest minus lowest over all 41
        // levels, to two decimals.
        spread += cell (juce::String (std::max (highest[l][0] - lowest[l][0], highest[l][1] - lowest[l][1]), 2) + " dB");
    }
    study.table.add (header);
    study.table.add (rule);
    for (int k = 0; k < 5; ++k)
    {
        juce::String row = "| input peak " + levelText (-10 * k) + " |";
        for (size_t l = 0; l < std::size (lines); ++l)
            row += cell (signedDb (quoted[l][0][k], "") + " / " + signedDb (quoted[l][1][k]));
        study.table.add (row);
    }
    study.table.add (spread);
    return study;
}

Study studioMix()
{
    Study study;
    study.table = shapedHeader ("Level change, hits at " + levelText (static_cast<int> (hitPeakDbfs)));
    // Four settings, each at mix 100 and 50, give eight rows.
    for (const auto& [index, percent] : { std::pair{ attackIndex, 100.0f }, std::pair{ attackIndex, -100.0f },
                                          std::pair{ sustainIndex, 100.0f }, std::pair{ sustainIndex, -100.0f } })
        for (float mixPercent : { 100.0f, 50.0f })
            study.table.add (shapedRow ({ { { index, percent }, { mixIndex, mixPercent } } }));
    return study;
}

Study studioCeiling()
{
    constexpr float drive = 12.0f, ceilingDbfs = -1.0f;
    // Two 4× meters: one as long as the limiter's own interpolator, and a longer,
    // sharper one that reads more of what lies near half the sample rate.
    const signals::TruePeakMeter shortMeter (16, 8.0), longMeter (64, 10.0);
    const auto loop = demoLoopChannels();

    Study study;
    study.table.add ("| Demo loop (peak " + levelText (-1) + "), trim +" + juce::String (drive) +
                     utf8 (" dB | sample peak | true peak, 4\xc3\x97 (16 taps a side) | true peak, 4\xc3\x97 (64 taps a side) | delay |"));
    study.table.add ("|---|---|---|---|---|");
    // Modes are passed as float values; the ceiling level is added only for modes above 0.
    for (float mode : { 0.0f, 1.0f, 2.0f })
    {
        StudioSetting ceilingSetting{ { { ceilingModeIndex, mode } } };
        if (mode > 0.0f)
            ceilingSetting.values.push_back ({ ceilingIndex, ceilingDbfs });
        auto setting = ceilingSetting;
        // The trim goes first in host order; the row is described from ceilingSetting, so the trim
        // appears only in the header.
        setting.values.insert (setting.values.begin(), { trimIndex, drive });

        const auto output = processStudio (setting, loop);
        // A separate engine reports the delay, shown in ms to one decimal: 64 samples would read
        // 1.5 ms.
        const int delay = studioLatency (setting);
        study.table.add ("| " + ceilingSetting.describe() + " |" + cell (signedDb (signals::samplePeakDb (output), " dBFS")) +
                         cell (signedDb (shortMeter.peakDb (output), " dBFS")) + cell (signedDb (longMeter.peakDb (output), " dBFS")) +
                         cell (juce::String (delay) + " samples (" + juce::String (delay * 1000.0 / sampleRate, 1) + " ms)"));
    }
    return study;
}
} // namespace corvane::figures
