#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// A small LV2 host on Debian's lilv (liblilv-0), as the command-line hosts and
// most LV2 hosts use it: the plug-in's control ports are plain floats, audio is
// handed over in blocks of any size, the state is saved and restored as lilv saves
// a session's. lilv is opened at run time, because the test binaries also link
// the framework, which carries a copy of lilv of its own.
namespace lilvhost
{
// What the host offers at instantiation.
struct HostOffer
{
    bool features = true;       // URID map and unmap, the options
    int maximumBlockLength = 0; // buf-size options; 0: not offered
    int nominalBlockLength = 0;
    bool inlineDisplay = false; // Ardour's inline display: its queue_draw
};

// A port as the bundle describes it.
struct PortFacts
{
    enum Kind
    {
        audio,
        control,
        atom,
        other
    };

    std::string symbol;
    bool isInput;
    Kind kind;
    bool connectionOptional;

    bool operator== (const PortFacts& that) const
    {
        return symbol == that.symbol && isInput == that.isInput && kind == that.kind && connectionOptional == that.connectionOptional;
    }
};

class Plugin
{
public:
    Plugin (const juce::File& bundle, const char* uri, double sampleRate, const HostOffer& offer = {});
    ~Plugin();

    // Empty when the plug-in loaded and instantiated; else why not.
    const std::string& error() const noexcept { return failure; }

    // The value of a control port, by symbol (input or output).
    float& control (const std::string& symbol);
    // The port's minimum, maximum and default from the bundle's description.
    struct Range
    {
        float minimum, maximum, defaultValue;
    };
    Range range (const std::string& symbol) const;
    std::vector<std::string> symbols() const;
    // Every port in index order; the bundle's minor and micro version; its maintainer's name.
    std::vector<PortFacts> ports() const;
    std::pair<int, int> version() const;
    std::string maintainer() const;
    // After run(): whether the plug-in left a valid empty sequence in an event output.
    bool eventOutputIsEmptySequence (const std::string& symbol) const;

    void activate();
    // One call of run(): stereo in, stereo out, the buffers held by the caller.
    void run (const float* const* in, float* const* out, int numSamples);

    // Runs input through the plug-in, cycling through the block sizes;
    // beforeBlock(index) runs before each block (to move the controls).
    juce::AudioBuffer<float> render (const juce::AudioBuffer<float>& input, const std::vector<int>& blockSizes,
                                     const std::function<void (int)>& beforeBlock = {});

    // The inline display, as Ardour draws it in a mixer strip: the picture render()
    // returns for a width and a largest height (invalid when the plug-in offers
    // none or returns none), and how often run() asked for a redraw.
    juce::Image renderInlineDisplay (int width, int maximumHeight);
    int drawsQueued() const noexcept;

    // The plug-in's state and control values as lilv writes them into a session.
    std::string saveState();
    bool restoreState (const std::string& text);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
    std::string failure;
};
} // namespace lilvhost
