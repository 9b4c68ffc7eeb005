// A plug-in's editor as an LV2 UI, embedded in the host's X11 window. The UI talks
// to the plug-in only through the host, as LV2 intends: it keeps a processor of
// its own whose parameters the editor shows; an edit goes to the host as a write
// to the parameter's control port (between touch gestures, where the host offers
// them), and the host's port values move the editor. It draws the editor at the
// host's ui:scaleFactor, else at the desktop's scale. A resizable editor takes
// the size the host gives its window, within the editor's limits.
#include "DesktopScale.h"
#include "Lv2Embedding.h"
#include "Lv2InstanceAccess.h"
#include "Lv2MessageThread.h"
#include "Lv2Ports.h"
#include "Lv2Processor.h"
#include "Lv2ScaledWindow.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <lv2/atom/atom.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <cstring>
#include <optional>
#include <string>

namespace
{
using namespace corvane;
namespace product = corvane::lv2::product;

struct HostUi
{
    void* parent = nullptr;
    const LV2UI_Resize* resize = nullptr;
    const LV2UI_Touch* touch = nullptr;
    LV2_Handle plugin = nullptr; // instance access, where offered
    const LV2_URID_Map* map = nullptr;
    const LV2_Options_Option* options = nullptr;
};

HostUi findFeatures (const LV2_Feature* const* features)
{
    HostUi found;

    for (auto* const* feature = features; feature != nullptr && *feature != nullptr; ++feature)
    {
        if (std::strcmp ((*feature)->URI, LV2_UI__parent) == 0)
            found.parent = (*feature)->data;
        else if (std::strcmp ((*feature)->URI, LV2_UI__resize) == 0)
            found.resize = static_cast<const LV2UI_Resize*> ((*feature)->data);
        else if (std::strcmp ((*feature)->URI, LV2_UI__touch) == 0)
            found.touch = static_cast<const LV2UI_Touch*> ((*feature)->data);
        else if (std::strcmp ((*feature)->URI, LV2_INSTANCE_ACCESS_URI) == 0)
            found.plugin = (*feature)->data;
        else if (std::strcmp ((*feature)->URI, LV2_URID__map) == 0)
            found.map = static_cast<const LV2_URID_Map*> ((*feature)->data);
        else if (std::strcmp ((*feature)->URI, LV2_OPTIONS__options) == 0)
            found.options = static_cast<const LV2_Options_Option*> ((*feature)->data);
    }

    return found;
}

// The ui:scaleFactor among the host's options, as a float or a double.
class ScaleOption
{
public:
    explicit ScaleOption (const LV2_URID_Map* map)
    {
        if (map == nullptr)
            return;

        key = map->map (map->handle, LV2_UI__scaleFactor);
        floatType = map->map (map->handle, LV2_ATOM__Float);
        doubleType = map->map (map->handle, LV2_ATOM__Double);
    }

    std::optional<float> findIn (const LV2_Options_Option* options) const
    {
        std::optional<float> found;

        for (auto* option = options; key != 0 && option != nullptr && (option->key != 0 || option->value != nullptr); ++option)
        {
            if (option->key != key || option->value == nullptr)
                continue;

            if (option->type == floatType && option->size == sizeof (float))
                found = *static_cast<const float*> (option->value);
            else if (option->type == doubleType && option->size == sizeof (double))
                found = static_cast<float> (*static_cast<const double*> (option->value));
        }

        return found.has_value() && isUsableScale (*found) ? found : std::nullopt;
    }

    // Answers a host's question for the scale with the one in use.
    void answer (LV2_Options_Option* options, const float& scale) const
    {
        for (auto* option = options; key != 0 && option != nullptr && option->key != 0; ++option)
        {
            if (option->key != key)
                continue;

            option->type = floatType;
            option->size = sizeof (float);
            option->value = &scale;
        }
    }

private:
    LV2_URID key = 0, floatType = 0, doubleType = 0;
};

class Ui : private juce::AudioProcessorListener
{
public:
    Ui (LV2UI_Write_Function writeIn, LV2UI_Controller controllerIn, const HostUi& hostIn) :
        write (writeIn), controller (controllerIn), host (hostIn), scaleOption (hostIn.map)
    {
        processor->addListener (this);
        if (host.plugin != nullptr)
            lv2::showPlayingInstance (host.plugin, *processor);
        editor.reset (processor->createEditorIfNeeded());
        window = std::make_unique<lv2::ScaledWindow> (*editor);
        resizable = product::resizableEditor && editor->isResizable() && editor->getConstrainer() != nullptr;

        // A host that names no scale (jalv's GTK build, for one) has scaled its own
        // windows by the desktop's, and measures an embedded window in its scaled
        // pixels: it is told the window's size in those, and is given the window at
        // that size first, since it takes the size it finds as the one to make room
        // for. So is a GTK host that names the scale GTK draws at (jalv 1.6.8).
        const auto hostScale = scaleOption.findIn (host.options);
        scale = hostScale.value_or (desktopScale().value_or (1.0f));
        hostPixel = !hostScale.has_value() || hostScale == gtkWindowScale() ? scale : 1.0f;
        window->setScale (scale);

        if (hostPixel != 1.0f)
            window->setSize (hostSize().x, hostSize().y);
        else
            window->fitEditor();

        // A child of the host's window. Fixed in size, unless the host measures in
        // its scaled pixels: it would take a fixed size as one in those.
        window->addToDesktop (hostPixel != 1.0f || resizable ? juce::ComponentPeer::windowIsResizable : 0, host.parent);
        window->setVisible (true);
        followHostSizes();
        hintHostSize();
        askHostForSize();
    }

    ~Ui() override
    {
        processor->removeListener (this);

        window = nullptr;

        if (editor != nullptr)
            processor->editorBeingDeleted (editor.get());

        editor = nullptr;
    }

    LV2UI_Widget widget() const { return reinterpret_cast<LV2UI_Widget> (window->getWindowHandle()); }

    // The host's options interface: the scale, asked for or changed (a window moved
    // to another screen, the host's own zoom).
    std::uint32_t getOptions (LV2_Options_Option* options) const
    {
        scaleOption.answer (options, scale);
        return LV2_OPTIONS_SUCCESS;
    }

    std::uint32_t setOptions (const LV2_Options_Option* options)
    {
        if (const auto newScale = scaleOption.findIn (options); newScale.has_value() && *newScale != scale)
        {
            // The host makes room first: a host that sizes the window to its own
            // before the room is there would cut off the grown part.
            scale = *newScale;
            hostPixel = 1.0f;
            window->setScale (scale);
            followHostSizes();
            askHostForSize();
            window->fitEditor();
            hintHostSize();
        }

        return LV2_OPTIONS_SUCCESS;
    }

    // The host's value of a port: the editor follows it, and it goes back to the
    // host only in the one case below.
    void portEvent (std::uint32_t port, std::uint32_t size, std::uint32_t format, const void* buffer)
    {
        if (format != 0 || size != sizeof (float) || !lv2::isControlPort (port))
            return;

        float value = 0.0f;
        std::memcpy (&value, buffer, sizeof (value));
        auto* parameter = parameterAt (static_cast<int> (port - lv2::firstControlPort));

        if (parameter == nullptr || !std::isfinite (value))
            return;

        // The host's port disagrees with what the plug-in plays (a restored session
        // without port values): the editor shows the plug-in's value and the host gets it.
        if (host.plugin != nullptr)
        {
            if (const auto playing = lv2::valueHeldAgainstPort (host.plugin, port - lv2::firstControlPort, value))
            {
                parameter->setValueNotifyingHost (parameter->convertTo0to1 (*playing));
                return;
            }
        }

        const juce::ScopedValueSetter<bool> fromHost (followingHost, true);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    // A size the host gives the window through the UI's resize interface (the
    // framework's LV2 host does), in its pixels.
    int hostResized (int width, int height)
    {
        if (!window->followsSizeChanges() || width <= 0 || height <= 0)
            return 1;

        if (juce::Point<int> (width, height) == window->ignoredSizeNow())
            return 0;

        if (askingHost)
            return 0;

        window->setSize (width, height);
        return 0;
    }

    int idle()
    {
        lv2::MessageThread::dispatchPendingMessages();

        // The window keeps the editor's size. A host that measures in its scaled
        // pixels sets it to its own idea of the size, and a host may size the window
        // to what it was while a change of scale is on its way.
        if (window->followsSizeChanges() && !lv2::hasSizeLimits (window->getWindowHandle()))
            hintHostSize();

        if (window->getWidth() != window->scaledSize().x || window->getHeight() != window->scaledSize().y)
        {
            window->fitEditor();
            hintHostSize();

            // The host gave a size outside the editor's limits: it is told the one taken.
            if (window->followsSizeChanges())
                askHostForSize();
        }
        else if (hostPixel != 1.0f && lv2::keepWindowSize (window->getWindowHandle(), windowPixels().x, windowPixels().y))
        {
            // Such a host sizes the window to the room it made, in its pixels.
            window->repaint();
        }

        // A host may leave the room it made too small for good (the framework's own
        // LV2 host from 8.0, now and then, when the size came while it made the UI).
        // Where the room is smaller, checked every 15 idle calls (half a second) for
        // the first 150, the size is asked for again, by way of another size on one
        // idle call and the size on the next, as a repeated size is taken for no change.
        // A window that follows the host's sizes takes no notice of the other size.
        if (idlesSinceShown <= 150 && host.resize != nullptr)
        {
            if (roomAskedAgain)
                askHostForSize();

            roomAskedAgain =
                ++idlesSinceShown % 15 == 0 && lv2::parentSmallerThan (window->getWindowHandle(), windowPixels().x, windowPixels().y);

            if (roomAskedAgain)
            {
                window->ignoreSize ({ hostSize().x, hostSize().y + 1 });
                askHost (hostSize().x, hostSize().y + 1);
            }
        }
        else
        {
            window->ignoreSize ({});
        }

        return 0;
    }

private:
    // The window's size in the host's pixels.
    juce::Point<int> hostSize() const
    {
        const auto size = window->scaledSize().toFloat() / hostPixel;
        return { juce::roundToInt (size.x), juce::roundToInt (size.y) };
    }

    // The window's size in the screen's pixels.
    juce::Point<int> windowPixels() const
    {
        const auto scaleOfPeer = window->getPeer() != nullptr ? window->getPeer()->getPlatformScaleFactor() : 1.0;
        return { juce::roundToInt (window->getWidth() * scaleOfPeer), juce::roundToInt (window->getHeight() * scaleOfPeer) };
    }

    // The framework's size hints name the window's pixels; a host that measures in
    // its scaled pixels reads them as those (suil 0.10.22's GTK 3 embedding) and
    // would make room for twice the window at 2. A window that follows the host's
    // sizes names the editor's limits, which GTK's embedding keeps it within.
    void hintHostSize()
    {
        if (hostPixel != 1.0f)
            lv2::hintEmbeddedSize (window->getWindowHandle(), hostSize().x, hostSize().y);
        else if (window->followsSizeChanges())
            lv2::hintEmbeddedSize (window->getWindowHandle(), windowPixels().x, windowPixels().y, limitInPixels (false),
                                   limitInPixels (true));
    }

    // Sizes from the host resize a resizable editor, where the host measures in the
    // screen's pixels; one that measures in its scaled pixels keeps the editor's size.
    void followHostSizes() { window->followSizes (resizable && hostPixel == 1.0f); }

    // The editor's smallest or largest size, in the screen's pixels.
    juce::Point<int> limitInPixels (bool largest) const
    {
        const auto* limits = editor->getConstrainer();
        const auto scaleOfPeer = window->getPeer() != nullptr ? window->getPeer()->getPlatformScaleFactor() : 1.0;
        const auto width = largest ? limits->getMaximumWidth() : limits->getMinimumWidth();
        const auto height = largest ? limits->getMaximumHeight() : limits->getMinimumHeight();
        return { static_cast<int> (width * scale * scaleOfPeer), static_cast<int> (height * scale * scaleOfPeer) };
    }

    void askHostForSize() { askHost (hostSize().x, hostSize().y); }

    void askHost (int width, int height)
    {
        if (host.resize == nullptr)
            return;

        // A host may give the window the size it is asked for at once, through the
        // UI's resize interface: that size is this UI's own, not one to follow.
        const juce::ScopedValueSetter<bool> asking (askingHost, true);
        host.resize->ui_resize (host.resize->handle, width, height);
    }

    juce::RangedAudioParameter* parameterAt (int index) const
    {
        return dynamic_cast<juce::RangedAudioParameter*> (processor->getParameters()[index]);
    }

    static std::uint32_t portOf (int parameterIndex) { return lv2::firstControlPort + static_cast<std::uint32_t> (parameterIndex); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        if (followingHost || !juce::isPositiveAndBelow (index, static_cast<int> (product::numParameters)))
            return;

        // The plain value the parameter now holds, snapped as the plug-in snaps it.
        const float value = parameterAt (index)->convertFrom0to1 (parameterAt (index)->getValue());
        write (controller, portOf (index), sizeof (float), 0, &value);
    }

    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { touch (index, true); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { touch (index, false); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    void touch (int index, bool grabbed)
    {
        if (host.touch != nullptr && juce::isPositiveAndBelow (index, static_cast<int> (product::numParameters)))
            host.touch->touch (host.touch->handle, portOf (index), grabbed);
    }

    // The framework is set up first and shut down last; the host's thread runs its
    // loop while this UI exists.
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const juce::SharedResourcePointer<lv2::MessageThread> messageThread;
    struct LoopOnHostThread
    {
        explicit LoopOnHostThread (lv2::MessageThread& thread) : loop (thread) { loop.pause(); }
        ~LoopOnHostThread() { loop.resume(); }
        lv2::MessageThread& loop;
    } loopOnHostThread{ *messageThread };

    const std::unique_ptr<juce::AudioProcessor> processor = lv2::createProcessor();
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<lv2::ScaledWindow> window;
    bool resizable = false;

    const LV2UI_Write_Function write;
    const LV2UI_Controller controller;
    const HostUi host;
    const ScaleOption scaleOption;
    float scale = 1.0f, hostPixel = 1.0f;
    int idlesSinceShown = 0;
    bool roomAskedAgain = false, askingHost = false;
    bool followingHost = false;
};

Ui& uiOf (LV2UI_Handle handle) { return *static_cast<Ui*> (handle); }

LV2UI_Handle instantiate (const LV2UI_Descriptor*, const char* pluginUri, const char*, LV2UI_Write_Function write,
                          LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features)
{
    const auto host = findFeatures (features);

    // Only embedded in a window of the host's.
    if (host.parent == nullptr || pluginUri == nullptr || std::strcmp (pluginUri, product::identity::lv2Uri) != 0)
        return nullptr;

    try
    {
        auto* ui = new Ui (write, controller, host);
        *widget = ui->widget();
        return ui;
    }
    catch (...)
    {
        return nullptr;
    }
}

const std::string uiUri = lv2::uiUri();
const LV2UI_Idle_Interface idleInterface{ [] (LV2UI_Handle handle) { return uiOf (handle).idle(); } };
const LV2UI_Resize resizeInterface{ nullptr, [] (LV2UI_Feature_Handle handle, int width, int height)
                                    { return uiOf (handle).hostResized (width, height); } };
const LV2_Options_Interface optionsInterface{
    [] (LV2_Handle handle, LV2_Options_Option* options) { return uiOf (handle).getOptions (options); },
    [] (LV2_Handle handle, const LV2_Options_Option* options) { return uiOf (handle).setOptions (options); },
};

const void* extensionData (const char* uri)
{
    if (std::strcmp (uri, LV2_UI__idleInterface) == 0)
        return &idleInterface;
    if (std::strcmp (uri, LV2_OPTIONS__interface) == 0)
        return &optionsInterface;
    if (product::resizableEditor && std::strcmp (uri, LV2_UI__resize) == 0)
        return &resizeInterface;
    return nullptr;
}

const LV2UI_Descriptor uiDescriptor{
    uiUri.c_str(),
    instantiate,
    [] (LV2UI_Handle handle) { delete static_cast<Ui*> (handle); },
    [] (LV2UI_Handle handle, std::uint32_t port, std::uint32_t size, std::uint32_t format, const void* buffer)
    { uiOf (handle).portEvent (port, size, format, buffer); },
    extensionData,
};
} // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (std::uint32_t index) { return index == 0 ? &uiDescriptor : nullptr; }
