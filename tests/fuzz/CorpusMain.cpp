#include <juce_core/juce_core.h>

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerInitialize (int*, char***);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

// Runs the fuzz target once over every file in the given folders, so the seed
// corpus is checked by the ordinary build, which has no libFuzzer.
int main (int argc, char** argv)
{
    LLVMFuzzerInitialize (&argc, &argv);
    int count = 0;

    for (int i = 1; i < argc; ++i)
    {
        for (const auto& entry : juce::RangedDirectoryIterator (juce::File (argv[i]), false, "*", juce::File::findFiles))
        {
            juce::MemoryBlock bytes;

            if (!entry.getFile().loadFileAsData (bytes))
                return 1;

            LLVMFuzzerTestOneInput (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize());
            ++count;
        }
    }

    std::printf ("%d inputs passed\n", count);
    return count > 0 ? 0 : 1;
}
