/*
 * Paints the skin's illustration into an image: a soft yellow halo, a glowing waveform that serves
 * as a perch, and a raven built from flat shaded triangles with a lit rim and a glowing eye. Every
 * shape is given in window pixels and scaled onto the canvas by the transform set in
 * drawIllustration. Parts are painted back to front, so the wave covers the halo and the raven
 * covers both. Glows go through addGlow, which is handed the canvas itself alongside the Graphics
 * context.
 */
#include "Illustration.h"

#include "SkinCanvas.h"

#include <array>
#include <cmath>
#include <vector>

namespace skin
{
namespace
{
const juce::Colour glowYellow (0xfff2e21e);
const juce::Colour lineYellow (0xffffef5a);

using P = juce::Point<float>;

// The raven's outline and a few inner points, in window pixels; facing right.
namespace raven
{
// The facet list, the outline and the rim path all share these points, so moving one point moves
// all three together.
const P beakTip{ 302, 134 }, beakTop{ 250, 102 }, beakMid{ 256, 124 }, beakBottom{ 248, 142 };
const P forehead{ 234, 86 }, crown{ 212, 78 }, nape{ 186, 94 }, shoulder{ 176, 128 };
const P back{ 142, 170 }, rump{ 104, 232 }, tailTop{ 62, 306 }, tailEnd{ 26, 352 }, tailEndLow{ 44, 362 };
const P tailBottom{ 118, 302 }, vent{ 196, 290 }, belly{ 230, 262 }, breast{ 252, 214 }, throat{ 250, 170 };
const P chin{ 240, 152 };
const P head{ 218, 112 }, neck{ 208, 150 }, body{ 196, 212 }, wing{ 140, 232 }, wingTip{ 80, 300 }, flank{ 166, 270 };
const P eye{ 233, 108 };

struct Facet
{
    P a, b, c;
};

// Triangles covering the silhouette; listed back to front is not needed since
// they do not overlap.
const std::vector<Facet>& facets()
{
    static const std::vector<Facet> list{
        // head and beak
        { beakTip, beakTop, beakMid },
        { beakTip, beakMid, beakBottom },
        { beakTop, forehead, head },
        { forehead, crown, head },
        { crown, nape, head },
        { nape, shoulder, head },
        { head, shoulder, neck },
        { beakTop, head, beakMid },
        { beakMid, head, chin },
        { beakMid, chin, beakBottom },
        { head, neck, chin },
        { chin, neck, throat },
        // body
        { neck, throat, breast },
        { neck, breast, body },
        { breast, belly, body },
        { belly, vent, body },
        { shoulder, back, neck },
        { back, body, neck },
        // wing and tail
        { back, rump, wing },
        { back, wing, body },
        { rump, wingTip, wing },
        { body, wing, flank },
        { body, flank, vent },
        { wing, wingTip, tailBottom },
        { wing, tailBottom, flank },
        { flank, tailBottom, vent },
        { rump, tailTop, wingTip },
        { tailTop, tailEnd, wingTip },
        { wingTip, tailEnd, tailEndLow },
        { wingTip, tailEndLow, tailBottom },
    };
    return list;
}

juce::Path outline()
{
    juce::Path p;
    // The outline walks the edge from the beak tip over the head, down the back and tail and back
    // along the underside to the beak tip; beakMid and the inner points head, neck, body, wing,
    // wingTip, flank and eye stay out of it.
    const std::array<P, 19> points{ beakTip,    beakTop,    forehead, crown, nape,   shoulder, back, rump,       tailTop, tailEnd,
                                    tailEndLow, tailBottom, vent,     belly, breast, throat,   chin, beakBottom, beakTip };
    p.startNewSubPath (points[0]);
    for (size_t i = 1; i < points.size(); ++i)
        p.lineTo (points[i]);
    p.closeSubPath();
    return p;
}

// The edges that catch the light coming from the front of the bird.
juce::Path rimLight()
{
    juce::Path p;
    // Two open sub-paths: one runs over the crown to the beak tip, the other down the throat to
    // the belly; both are only glowed and stroked.
    p.startNewSubPath (crown);
    p.lineTo (forehead);
    p.lineTo (beakTop);
    p.lineTo (beakTip);
    p.startNewSubPath (chin);
    p.lineTo (throat);
    p.lineTo (breast);
    p.lineTo (belly);
    return p;
}
} // namespace raven

// A waveform of three decaying drum hits along the perch line.
juce::Path perchWave()
{
    struct Hit
    {
        float x, height, decay;
    };
    // Each hit holds the x where it starts, its peak height in pixels and a decay length: past x,
    // the swing shrinks by a factor of e every decay pixels.
    const std::array<Hit, 3> hits{ { { 20.0f, 20.0f, 18.0f }, { 122.0f, 40.0f, 24.0f }, { 262.0f, 36.0f, 22.0f } } };
    const float baseline = 318.0f, period = 8.0f;

    juce::Path p;
    // Steps 0 to 1272 at a quarter pixel give x from 6 to 6 + 0.25 × 1272 = 324, the same span the
    // fade uses.
    for (int step = 0; step <= 1272; ++step)
    {
        const float x = 6.0f + 0.25f * static_cast<float> (step);
        float y = 0.0f;
        // A hit adds nothing before its x, and because the sine is zero there it joins the
        // baseline without a jump; past that point it swings with an 8-pixel period.
        for (const auto& hit : hits)
            if (x >= hit.x)
                y += hit.height * std::exp (-(x - hit.x) / hit.decay) * std::sin (juce::MathConstants<float>::twoPi * (x - hit.x) / period);
        // Fade both ends into the dark.
        const float fade = juce::jlimit (0.0f, 1.0f, juce::jmin (x - 6.0f, 324.0f - x) / 20.0f);
        // Subtracting raises the wave, since y grows downwards. The fade is zero at both ends and
        // full from 20 pixels in; for example, at x = 16 it is (16 − 6) / 20 = 0.5.
        const P point{ x, baseline - y * fade };
        if (step == 0)
            p.startNewSubPath (point);
        else
            p.lineTo (point);
    }
    return p;
}

void drawHalo (juce::Graphics& g, juce::Image& canvas)
{
    const P centre{ 168, 188 };
    const float radius = 136.0f;
    // The radial gradient runs from 10% yellow at the centre to transparent at the radius, so the
    // fill has faded out just where the ring is drawn.
    juce::ColourGradient fill (glowYellow.withAlpha (0.10f), centre, glowYellow.withAlpha (0.0f), centre.translated (radius, 0), true);
    g.setGradientFill (fill);
    g.fillEllipse (juce::Rectangle<float> (2 * radius, 2 * radius).withCentre (centre));

    juce::Path ring;
    ring.addEllipse (juce::Rectangle<float> (2 * radius, 2 * radius).withCentre (centre));
    g.setColour (glowYellow.withAlpha (0.35f));
    g.strokePath (ring, juce::PathStrokeType (0.8f));
    addGlow (canvas, ring, 1.0f, 5.0f, glowYellow, 0.25f);
}

void drawRaven (juce::Graphics& g, juce::Image& canvas)
{
    using namespace raven;

    // Legs first, so the body covers their tops.
    juce::Path legs;
    legs.startNewSubPath (208, 280);
    legs.lineTo (212, 318);
    legs.startNewSubPath (224, 274);
    legs.lineTo (230, 318);
    g.setColour (juce::Colour (0xff202226));
    g.strokePath (legs, juce::PathStrokeType (3.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
    juce::Path toes;
    for (float x : { 212.0f, 230.0f })
    {
        // The legs end at y 318, the wave's baseline, and the toes run along 319, so the feet rest
        // on the perch.
        toes.startNewSubPath (x - 8, 319);
        toes.lineTo (x + 9, 319);
    }
    g.strokePath (toes, juce::PathStrokeType (2.2f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));

    // A solid silhouette under the facets hides the seams between them.
    g.setColour (juce::Colour (0xff0c0c10));
    g.fillPath (outline());

    // Feathers: flat facets, lighter towards the front where the light is,
    // each with its own small variation and a gentle gradient across it.
    int seed = 17;
    // The seed starts at 17 on every call and advances once per facet, so each facet gets the same
    // seed on every draw.
    for (const auto& f : facets())
    {
        const P centroid = (f.a + f.b + f.c) / 3.0f;
        // Example: a centroid at (230, 200) gives 200 / 240 + 0 ≈ 0.83; facets further right or
        // higher come out lighter, clamped to [0, 1].
        const float towardsLight = juce::jlimit (0.0f, 1.0f, (centroid.x - 30.0f) / 240.0f + (200.0f - centroid.y) / 600.0f);
        const float shade = 0.05f + 0.12f * towardsLight + 0.07f * hash01 (seed++);
        // The blue channel is scaled above red and green, giving the dark feathers a cool cast.
        const auto tone = [] (float s) { return juce::Colour::fromFloatRGBA (s * 0.92f, s * 0.96f, s * 1.18f, 1.0f); };

        juce::Path triangle;
        triangle.addTriangle (f.a, f.b, f.c);
        // The shading runs from 1.3 times the facet's shade at vertex a to 0.75 times at the
        // midpoint of the opposite edge.
        g.setGradientFill (juce::ColourGradient (tone (shade * 1.3f), f.a, tone (shade * 0.75f), (f.b + f.c) / 2.0f, false));
        g.fillPath (triangle);
        g.setColour (juce::Colours::white.withAlpha (0.07f));
        g.strokePath (triangle, juce::PathStrokeType (0.5f));
    }

    // Light on the leading edges, and the eye.
    const auto rim = rimLight();
    addGlow (canvas, rim, 1.5f, 4.0f, glowYellow, 0.55f);
    g.setColour (lineYellow.withAlpha (0.85f));
    g.strokePath (rim, juce::PathStrokeType (0.9f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    juce::Path eyeShape;
    eyeShape.addEllipse (juce::Rectangle<float> (7.0f, 7.0f).withCentre (eye));
    addGlow (canvas, eyeShape, 0.0f, 6.0f, glowYellow, 1.6f);
    addGlow (canvas, eyeShape, 0.0f, 16.0f, glowYellow, 0.9f);
    g.setColour (lineYellow);
    g.fillPath (eyeShape);
    g.setColour (juce::Colour (0xff101010));
    // The pupil sits 0.6 pixels right of the eye's centre, towards the beak, since the bird faces
    // right.
    g.fillEllipse (juce::Rectangle<float> (2.4f, 2.4f).withCentre (eye.translated (0.6f, 0.0f)));
}
} // namespace

void drawIllustration (juce::Image& canvas)
{
    juce::Graphics g (canvas);
    // Scaling the context lets every shape be given in window pixels regardless of the canvas's
    // size.
    g.addTransform (juce::AffineTransform::scale (skinScale));

    drawHalo (g, canvas);

    const auto wave = perchWave();
    addGlow (canvas, wave, 2.0f, 7.0f, glowYellow, 0.8f);
    g.setColour (lineYellow);
    g.strokePath (wave, juce::PathStrokeType (1.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    drawRaven (g, canvas);
}
} // namespace skin
