#include "Chart.h"
#include "Figures.h"
#include "Measure.h"

#include <cmath>

namespace corvane::figures
{
namespace
{
using namespace corvane::plot;

const juce::Colour seriesColours[] = { inputColour, outputColour, gainColour, fourthColour };

struct HitResult
{
    std::vector<float> boost;
    float largestBoostDb = 0.0f, peakOutDb = 0.0f;
    double lastAboveOneDbMs = 0.0; // after this the boost stays under 1 dB
};

HitResult hit (Drum drum, float peakDbfs, const Setting& setting)
{
    HitResult result;
    const auto input = drumHit (drum, peakDbfs);
    const auto output = process (setting, input);
    result.boost = boostDb (input, output);
    result.peakOutDb = peakDb (output);
    result.largestBoostDb = -1000.0f;

    for (size_t i = 0; i < result.boost.size(); ++i)
    {
        if (std::isnan (result.boost[i]))
            continue;
        result.largestBoostDb = std::max (result.largestBoostDb, result.boost[i]);
        if (result.boost[i] > 1.0f)
            result.lastAboveOneDbMs = static_cast<double> (i) * 1000.0 / sampleRate;
    }

    return result;
}
} // namespace

juce::String cell (const juce::String& text) { return " " + text + " |"; }

juce::String pageMarker (const juce::String& page) { return "<!-- " + page + " -->"; }

juce::String signedDb (double value, const char* unit)
{
    const double rounded = std::round (value * 10.0) / 10.0;
    const auto digits = juce::String (std::abs (rounded), 1);
    return (rounded < 0.0 ? utf8 ("\xe2\x88\x92") : juce::String ("+")) + digits + unit;
}

Study boostOverTime()
{
    const auto d = defaults();
    const Setting settings[] = { d, { 50.0f, d.speed, d.release }, { 50.0f, 100.0f, d.release }, { 50.0f, 100.0f, 100.0f } };
    constexpr double shownMs = 500.0;

    Chart chart;
    chart.title = "Boost over time on a kick and a snare";
    chart.subtitle = utf8 ("each hit alone, peaking at \xe2\x88\x92"
                           "1 dBFS; trims 0 dB; the shaping's gain per sample, output over input");
    chart.x = { 0.0, shownMs, 50.0 };
    chart.xLabel = "time from the hit's start (ms)";

    Study study;
    study.table.add (utf8 ("| Hit at \xe2\x88\x92"
                           "1 dBFS | kick: largest boost | kick: peak out | kick: over 1 dB until | snare: largest boost | snare: "
                           "peak out | snare: over 1 dB until |"));
    study.table.add ("|---|---|---|---|---|---|---|");

    std::vector<juce::String> rows (std::size (settings));
    int legendWidth = 0;
    for (const auto& setting : settings)
        legendWidth = std::max (legendWidth, legendEntry ({}, setting.describe()).width);

    for (size_t s = 0; s < std::size (settings); ++s)
    {
        if (s % 2 == 0)
            chart.legendRows.emplace_back();
        // Two rows of two, in columns.
        chart.legendRows.back().push_back ({ seriesColours[s], settings[s].describe(), legendWidth });
        rows[s] = "| " + settings[s].describe() + " |";
    }

    for (auto drum : { Drum::kick, Drum::snare })
    {
        ChartPanel panel{ juce::String (drum == Drum::kick ? "Kick" : "Snare"), "boost, per sample", " dB", 0.0, 20.0, 5.0, {} };

        for (size_t s = 0; s < std::size (settings); ++s)
        {
            const auto result = hit (drum, -1.0f, settings[s]);
            Series series{ seriesColours[s], false, {} };
            const auto shown = static_cast<size_t> (shownMs * sampleRate / 1000.0);
            for (size_t i = 0; i < std::min (shown, result.boost.size()); ++i)
                series.points.push_back ({ static_cast<float> (static_cast<double> (i) * 1000.0 / sampleRate), result.boost[i] });
            panel.series.push_back (std::move (series));
            panel.high = std::max (panel.high, std::ceil (result.largestBoostDb / panel.step) * panel.step);

            rows[s] += cell (signedDb (result.largestBoostDb)) + cell (signedDb (result.peakOutDb, " dBFS")) +
                       cell (juce::String (juce::roundToInt (result.lastAboveOneDbMs)) + " ms");
        }

        chart.panels.push_back (std::move (panel));
    }

    study.table.addArray (juce::StringArray (rows.data(), static_cast<int> (rows.size())));
    study.figure = drawChart ("sound-boost-over-time.png", chart);
    return study;
}

Study boostAgainstLevel()
{
    const float punches[] = { 0.0f, 25.0f, 50.0f, 100.0f };
    constexpr int lowestDb = -40;

    Chart chart;
    chart.title = "The boost follows the input level";
    const auto base = defaults();
    chart.subtitle =
        "each hit alone at every input peak level; speed " + juce::String (base.speed) + ", " + releaseText (base.release) + ", trims 0 dB";
    chart.columns = 2;
    chart.x = { static_cast<double> (lowestDb), 0.0, 10.0 };
    chart.xLabel = "input peak (dBFS)";

    chart.legendRows.emplace_back();
    for (size_t p = 0; p < std::size (punches); ++p)
        chart.legendRows.back().push_back (legendEntry (seriesColours[p], "punch " + juce::String (punches[p])));

    ChartPanel boost[2], peak[2];
    // Where the peak would be without any boost.
    Series unchanged{ mutedText.withAlpha (0.6f),
                      true,
                      { { static_cast<float> (lowestDb), static_cast<float> (lowestDb) }, { 0.0f, 0.0f } } };
    // The largest boost at 0, -10, ..., -40 dBFS, for the table.
    float quoted[2][std::size (punches)][5] = {};

    for (int d = 0; d < 2; ++d)
    {
        const auto drum = d == 0 ? Drum::kick : Drum::snare;
        const juce::String name (d == 0 ? "Kick" : "Snare");
        boost[d] = { name + ": largest boost", {}, " dB", 0.0, 40.0, 10.0, {} };
        peak[d] = { name + ": output peak", "dashed: the input's peak", " dBFS", -40.0, 40.0, 20.0, { unchanged } };

        for (size_t p = 0; p < std::size (punches); ++p)
        {
            Series boostLine{ seriesColours[p], false, {} }, peakLine{ seriesColours[p], false, {} };
            for (int level = lowestDb; level <= 0; ++level)
            {
                const auto result = hit (drum, static_cast<float> (level), { punches[p], base.speed, base.release });
                boostLine.points.push_back ({ static_cast<float> (level), result.largestBoostDb });
                peakLine.points.push_back ({ static_cast<float> (level), result.peakOutDb });
                if (level % 10 == 0)
                    quoted[d][p][-level / 10] = result.largestBoostDb;
            }
            boost[d].series.push_back (std::move (boostLine));
            peak[d].series.push_back (std::move (peakLine));
        }
    }

    chart.panels = { boost[0], boost[1], peak[0], peak[1] };

    Study study;
    study.figure = drawChart ("sound-boost-against-level.png", chart);
    juce::String header = "| Largest boost, kick / snare |", rule = "|---|";
    for (float punch : punches)
    {
        header += cell ("punch " + juce::String (punch));
        rule += "---|";
    }
    study.table.add (header);
    study.table.add (rule);

    for (int k = 0; k < 5; ++k)
    {
        juce::String row = "| input peak " + (k == 0 ? juce::String ("0") : utf8 ("\xe2\x88\x92") + juce::String (k * 10)) + " dBFS |";
        for (size_t p = 0; p < std::size (punches); ++p)
            row += cell (signedDb (quoted[0][p][k], "") + " / " + signedDb (quoted[1][p][k]));
        study.table.add (row);
    }
    return study;
}
} // namespace corvane::figures
