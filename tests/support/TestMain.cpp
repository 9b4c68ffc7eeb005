#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// The framework's singletons (message manager, image cache, fonts) need an
// initialised process; every test binary shares this main.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return RUN_ALL_TESTS();
}
