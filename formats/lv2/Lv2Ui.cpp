// Corvane's editor as an LV2 UI, embedded in the host's X11 window. The UI talks
// to the plug-in only through the host, as LV2 intends: it keeps a processor of
// its own whose parameters the editor shows; an edit goes to the host as a write
// to the parameter's control port (between touch gestures, where the host offers
// them), and the host's port values move the editor.
#include "Lv2InstanceAccess.h"
#include "Lv2MessageThread.h"
#include "Lv2Ports.h"
#include "Lv2Processor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>

#include <cstring>
#include <string>

namespace
{
using namespace corvane;

struct HostUi
{
    void* parent = nullptr;
    const LV2UI_Resize* resize = nullptr;
    const LV2UI_Touch* touch = nullptr;
    LV2_Handle plugin = nullptr; // instance access, where offered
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
    }

    return found;
}

class Ui : private juce::AudioProcessorListener
{
public:
    Ui (LV2UI_Write_Function writeIn, LV2UI_Controller controllerIn, const HostUi& hostIn) :
        write (writeIn), controller (controllerIn), host (hostIn)
    {
        processor->addListener (this);
        editor.reset (processor->createEditorIfNeeded());

        // The editor becomes a child of the host's window, at the editor's own size.
        editor->addToDesktop (0, host.parent);
        editor->setVisible (true);

        if (host.resize != nullptr)
            host.resize->ui_resize (host.resize->handle, editor->getWidth(), editor->getHeight());
    }

    ~Ui() override
    {
        processor->removeListener (this);

        if (editor != nullptr)
            processor->editorBeingDeleted (editor.get());

        editor = nullptr;
    }

    LV2UI_Widget widget() const { return reinterpret_cast<LV2UI_Widget> (editor->getWindowHandle()); }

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

    int idle()
    {
        lv2::MessageThread::dispatchPendingMessages();
        return 0;
    }

private:
    juce::RangedAudioParameter* parameterAt (int index) const
    {
        return dynamic_cast<juce::RangedAudioParameter*> (processor->getParameters()[index]);
    }

    static std::uint32_t portOf (int parameterIndex) { return lv2::firstControlPort + static_cast<std::uint32_t> (parameterIndex); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        if (followingHost || !juce::isPositiveAndBelow (index, static_cast<int> (numParameters)))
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
        if (host.touch != nullptr && juce::isPositiveAndBelow (index, static_cast<int> (numParameters)))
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

    const LV2UI_Write_Function write;
    const LV2UI_Controller controller;
    const HostUi host;
    bool followingHost = false;
};

Ui& uiOf (LV2UI_Handle handle) { return *static_cast<Ui*> (handle); }

LV2UI_Handle instantiate (const LV2UI_Descriptor*, const char* pluginUri, const char*, LV2UI_Write_Function write,
                          LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features)
{
    const auto host = findFeatures (features);

    // Only embedded in a window of the host's.
    if (host.parent == nullptr || pluginUri == nullptr || std::strcmp (pluginUri, identity::lv2Uri) != 0)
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

const LV2UI_Descriptor uiDescriptor{
    uiUri.c_str(),
    instantiate,
    [] (LV2UI_Handle handle) { delete static_cast<Ui*> (handle); },
    [] (LV2UI_Handle handle, std::uint32_t port, std::uint32_t size, std::uint32_t format, const void* buffer)
    { uiOf (handle).portEvent (port, size, format, buffer); },
    [] (const char* uri) -> const void* { return std::strcmp (uri, LV2_UI__idleInterface) == 0 ? &idleInterface : nullptr; },
};
} // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (std::uint32_t index) { return index == 0 ? &uiDescriptor : nullptr; }
