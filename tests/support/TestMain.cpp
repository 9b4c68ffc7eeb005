#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// Where the plug-in is linked in, its singletons (message manager, image cache,
// fonts of the editor) need an initialised process; the engine alone needs none,
// as the renderer runs without it.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
#if JUCE_MODULE_AVAILABLE_juce_gui_basics
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
#endif
    return RUN_ALL_TESTS();
}
