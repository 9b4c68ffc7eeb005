/*
 * Measures what the engine does to steady sines at three frequencies and two levels, and turns the
 * results into a chart and a table. For each tone and level, sweep runs measureSine at speeds 0 to
 * 100 in steps of 5, once with the default release and once with a longer one, giving gain and
 * THD+N lines. The default-release pass also fills the table's speed 0, 50 and 100 cells.
 * unchangedFrom bisects for the lowest speed at which the output is bit-identical, once for each
 * release in releasesForUnchanged. steadySines collects everything into Quoted per tone and level,
 * then writes the rows and draws four panels.
 */
#include "Chart.h"
#include "Figures.h"
#include "Measure.h"

#include <cmath>
#include <optional>

namespace corvane::figures
{
namespace
{
using namespace corvane::plot;

struct Tone
{
    double frequency;
    const char* name;
    juce::Colour colour;
};

const Tone tones[] = { { 60.0, "60 Hz", inputColour }, { 200.0, "200 Hz", outputColour }, { 1000.0, "1 kHz", gainColour } };
const float levels[] = { -1.0f, -12.0f };
// Against the default release, one long enough to hold over a 60 Hz period.
constexpr float longRelease = 60.0f;
// The releases for which the table gives the speed that leaves sines alone.
const float releasesForUnchanged[] = { 5.0f, 20.0f, 60.0f, 300.0f };
// Each sweep has 21 points: speed 0, 5, …, 100.
constexpr int speedStep = 5;

juce::String levelText (float dbfs)
{
    // The magnitude is rounded to whole dB; a negative level gets the utf8 prefix in place of a
    // minus sign, so -12 reads as that prefix and then "12 dBFS".
    return (dbfs < 0.0f ? utf8 ("\xe2\x88\x92") : juce::String()) + juce::String (juce::roundToInt (std::abs (dbfs))) + " dBFS";
}

bool unchanged (const SineResult& r) { return r.unchanged; }

juce::String resultText (const SineResult& r)
{
    // A bit-identical result prints as one word in place of the two figures.
    return unchanged (r) ? juce::String ("unchanged") : signedDb (r.gainDb) + ", " + signedDb (r.thdPlusNoiseDb);
}

// The lowest speed, to a tenth, from which the sine passes unchanged; none when
// it does not even at full speed. Speed only lifts the slow envelope further, so
// once a sine passes it passes at every higher speed.
std::optional<double> unchangedFrom (const Tone& tone, float level, float release)
{
    // Keeps the default punch and the given release; each call is a full engine run on a fresh
    // sine.
    const auto passes = [&] (double speed) {
        return unchanged (measureSine ({ defaults().punch, static_cast<float> (speed), release }, tone.frequency, level));
    };

    // Both ends are checked first: failing at 100 returns none, and passing at 0 returns 0 without
    // a search.
    if (!passes (100.0))
        return {};
    if (passes (0.0))
        return 0.0;

    double below = 0.0, from = 100.0;
    // Invariant: below fails and from passes. Halving the interval from 100 takes 10 steps to get
    // under 0.1 (100/1024 ≈ 0.098), so the answer is the passing end, at most 0.1 above the true
    // threshold.
    while (from - below > 0.1)
    {
        const double middle = (below + from) / 2.0;
        (passes (middle) ? from : below) = middle;
    }
    return from;
}

// What the table quotes for one tone at one level.
struct Quoted
{
    // Indexed by speed / 50.
    SineResult bySpeed[3]; // speed 0, 50, 100; default release
    SineResult punch50;    // speed 0, default release
    std::optional<double> unchangedFromSpeed[std::size (releasesForUnchanged)];
};

// One line of the chart for a tone, level and release; fills in what the table quotes.
std::pair<Series, Series> sweep (const Tone& tone, float level, float release, Quoted& quoted)
{
    // The long-release pass is told apart by its release value; it is drawn dashed and never
    // writes into quoted.
    const bool dashed = release == longRelease;
    Series gain{ tone.colour, dashed, {} }, distortion{ tone.colour, dashed, {} };

    for (int speed = 0; speed <= 100; speed += speedStep)
    {
        const auto result = measureSine ({ defaults().punch, static_cast<float> (speed), release }, tone.frequency, level);
        gain.points.push_back ({ static_cast<float> (speed), static_cast<float> (result.gainDb) });
        distortion.points.push_back ({ static_cast<float> (speed), static_cast<float> (result.thdPlusNoiseDb) });

        // Speeds 0, 50 and 100 land at indices 0, 1 and 2.
        if (!dashed && speed % 50 == 0)
            quoted.bySpeed[speed / 50] = result;
    }

    return { std::move (gain), std::move (distortion) };
}
} // namespace

Study steadySines()
{
    const auto d = defaults();
    const auto punch = "punch " + juce::String (d.punch);
    Chart chart;
    chart.title = "Steady sines: level change and distortion against speed";
    chart.subtitle = punch + ", trims 0 dB, measured after the glide and the envelopes settled; solid: " + releaseText (d.release) +
                     ", dashed: " + releaseText (longRelease);
    chart.columns = 2;
    chart.x = { 0.0, 100.0, 10.0 };
    chart.xLabel = "speed";
    chart.legendRows.emplace_back();
    for (const auto& tone : tones)
        chart.legendRows.back().push_back (legendEntry (tone.colour, tone.name));

    Study study;
    juce::StringArray releases;
    for (float release : releasesForUnchanged)
        releases.add (juce::String (release));
    study.table.add ("| Steady sine; " + punch + ", " + releaseText (d.release) +
                     " unless stated: level change, THD+N | speed 0 | speed 50 | speed 100 | punch 50, speed 0 | unchanged from speed, "
                     "release " +
                     releases.joinIntoString (" / ") + " ms |");
    study.table.add ("|---|---|---|---|---|---|");

    // Index 0 is the -1 dBFS level and index 1 the -12 dBFS level.
    ChartPanel gain[2], distortion[2];
    // Indexed [tone][level].
    Quoted quoted[std::size (tones)][2];

    for (int l = 0; l < 2; ++l)
    {
        const auto level = levelText (levels[l]);
        // Title, subtitle, unit, then the axis low, high and step: the gain axis runs 0 to 6 dB in
        // 1 dB steps.
        gain[l] = { "Level, " + level, "change of the RMS level", " dB", 0.0, 6.0, 1.0, {} };
        distortion[l] = { "THD+N, " + level, "all but the fundamental, over it", " dB", -120.0, 0.0, 20.0, {} };

        for (size_t t = 0; t < std::size (tones); ++t)
        {
            for (float release : { d.release, longRelease })
            {
                // The default release runs before the long one, so each tone adds a solid and then
                // a dashed series to each panel.
                auto [gainLine, distortionLine] = sweep (tones[t], levels[l], release, quoted[t][l]);
                gain[l].series.push_back (std::move (gainLine));
                distortion[l].series.push_back (std::move (distortionLine));
            }

            // Punch is set to 50 with the default speed and release.
            quoted[t][l].punch50 = measureSine ({ 50.0f, d.speed, d.release }, tones[t].frequency, levels[l]);
            for (size_t r = 0; r < std::size (releasesForUnchanged); ++r)
                quoted[t][l].unchangedFromSpeed[r] = unchangedFrom (tones[t], levels[l], releasesForUnchanged[r]);
        }
    }

    // Rows are ordered by tone, each tone first at -1 and then at -12 dBFS.
    for (size_t t = 0; t < std::size (tones); ++t)
        for (int l = 0; l < 2; ++l)
        {
            const auto& q = quoted[t][l];
            juce::String row = "| " + juce::String (tones[t].name) + " at " + levelText (levels[l]) + " |";
            for (const auto& result : q.bySpeed)
                row += " " + resultText (result) + " |";
            juce::StringArray speeds;
            for (const auto& speed : q.unchangedFromSpeed)
                speeds.add (speed ? juce::String (*speed, 1) : juce::String ("never"));
            row += " " + resultText (q.punch50) + " | " + speeds.joinIntoString (" / ") + " |";
            study.table.add (row);
        }

    // The two gain panels come first and the two THD+N panels after, across two columns.
    chart.panels = { gain[0], gain[1], distortion[0], distortion[1] };
    study.figure = drawChart ("sound-steady-sines.png", chart);
    return study;
}
} // namespace corvane::figures
