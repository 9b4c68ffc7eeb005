/*
 * Helpers for the render tests. ScratchFolder gives each test its own temporary folder. writeAudio
 * and readAudio move buffers to and from files through one shared format manager. runRender starts
 * the render executable and collects its exit code and everything it prints. processLikeAHost
 * drives the engine block by block the way a plug-in host would, and countDifferences compares two
 * buffers sample for sample.
 */
#include "RenderSupport.h"
#include "RenderCommand.h"

#include "CorvaneEngine.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace render_test
{
// The random hex part keeps two folders made by one process apart, and getNonexistentChildFile
// adds a number if the name is still taken.
ScratchFolder::ScratchFolder()
    // Named per process: ctest runs several of these test processes at once.
    :
    folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                .getNonexistentChildFile ("corvane-render-test-" + juce::String (static_cast<int> (getpid())) + "-" +
                                              juce::String::toHexString (juce::Random::getSystemRandom().nextInt()),
                                          {}, false))
{
    folder.createDirectory();
}

ScratchFolder::~ScratchFolder()
{
    // Read-only flags are cleared through the whole tree first, so that deleteRecursively can also
    // remove files a test made read-only.
    folder.setReadOnly (false, true);
    folder.deleteRecursively();
}

juce::StringArray ScratchFolder::listing() const
{
    // Hidden files included: that is where an unfinished output would hide.
    juce::StringArray names;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        names.add (entry.getFile().getFileName());
    // Only top-level entries are listed, and the sort is case-sensitive, so tests can compare the
    // joined listing as one exact string.
    names.sort (false);
    return names;
}

namespace
{
juce::AudioFormatManager& formats()
{
    // These function-local statics build the manager on first use and register its formats exactly
    // once, however many calls follow.
    static juce::AudioFormatManager manager;
    static const bool registered = []
    {
        manager.registerBasicFormats();
        return true;
    }();
    juce::ignoreUnused (registered);
    return manager;
}
} // namespace

void writeAudio (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate, int bitsPerSample)
{
    // An unknown extension fails the test here, and ASSERT returns from this void function early.
    auto* format = formats().findFormatForFileExtension (file.getFileExtension());
    ASSERT_NE (format, nullptr) << file.getFileName();
    // A JUCE FileOutputStream appends to an existing file, so the old file is removed first or its
    // bytes would stay in front of the new ones.
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    ASSERT_TRUE (stream->openedOk());

    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format->createWriterFor (stream.get(), sampleRate, static_cast<unsigned int> (samples.getNumChannels()), bitsPerSample, {}, 5));
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    ASSERT_NE (writer, nullptr) << file.getFileName() << " at " << bitsPerSample << " bits";
    // The writer owns the stream only once it exists, so ownership is released only after the null
    // check; if creating the writer failed, the unique_ptr still deletes the stream.
    stream.release();
    // The file is finished when the writer is destroyed at the end of this function.
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples()));
}

Audio readAudio (const juce::File& file)
{
    Audio audio;
    std::unique_ptr<juce::AudioFormatReader> reader (formats().createReaderFor (file));

    // A failure here is non-fatal, and the caller gets an empty Audio with sample rate 0 and no
    // format name.
    if (reader == nullptr)
    {
        ADD_FAILURE() << "cannot read " << file.getFullPathName();
        return audio;
    }

    // The whole file is read into memory, with its 64-bit length narrowed to int.
    audio.samples.setSize (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    reader->read (audio.samples.getArrayOfWritePointers(), audio.samples.getNumChannels(), 0, audio.samples.getNumSamples());
    audio.sampleRate = reader->sampleRate;
    audio.bitsPerSample = static_cast<int> (reader->bitsPerSample);
    audio.floatingPoint = reader->usesFloatingPointData;
    audio.format = reader->getFormatName();
    return audio;
}

Run runRender (const juce::StringArray& args)
{
    juce::StringArray command;
    for (const auto& word : renderCommand())
        command.add (word);
    // The command is renderCommand's words followed by the test's own arguments.
    command.addArray (args);
    juce::ChildProcess process;
    Run run;

    if (!process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
    {
        ADD_FAILURE() << "cannot start " << CORVANE_RENDER_EXE;
        return run;
    }

    run.output = process.readAllProcessOutput();
    // The wait is capped at 60000 ms; the exit code is read afterwards either way.
    process.waitForProcessToFinish (60000);
    // The framework's Windows reader stops when it finds the pipe empty and then the
    // process gone, which loses output written between the two looks; whatever is
    // left in the pipe is still there to read once the process has ended.
    run.output += process.readAllProcessOutput();
    run.exitCode = static_cast<int> (process.getExitCode());
    return run;
}

juce::AudioBuffer<float> processLikeAHost (const juce::AudioBuffer<float>& input, double sampleRate, int blockSize,
                                           const Settings& settings, int prerollBlocks, const juce::MemoryBlock* state)
{
    // A fresh engine for each call means no state carries over from one call to the next.
    corvane::CorvaneEngine engine;
    const int numChannels = input.getNumChannels();
    EXPECT_TRUE (numChannels == 1 || numChannels == 2);

    // The saved state is restored before the explicit settings, so the settings override any value
    // it held.
    if (state != nullptr)
        engine.parameters.restore (state->getData(), static_cast<int> (state->getSize()));

    for (const auto& [id, value] : settings)
        engine.set (static_cast<corvane::ParameterIndex> (engine.parameters.indexOf (id)), value);

    engine.prepare (sampleRate, blockSize);

    juce::AudioBuffer<float> silence (numChannels, blockSize);
    for (int i = 0; i < prerollBlocks; ++i)
    {
        // The silence buffer is cleared on every block because process works in place and leaves
        // its output in the buffer.
        silence.clear();
        engine.process (silence.getArrayOfWritePointers(), numChannels, blockSize);
    }

    juce::AudioBuffer<float> output (input);

    // For example, 1000 samples with blockSize 256 give blocks starting at 0, 256, 512 and 768,
    // and the last block is 232 samples long.
    for (int start = 0; start < output.getNumSamples(); start += blockSize)
    {
        // Two slots match the one- or two-channel limit checked above; for mono the second slot
        // stays null.
        float* channels[2] = {};
        for (int c = 0; c < numChannels; ++c)
            channels[c] = output.getWritePointer (c, start);

        engine.process (channels, numChannels, std::min (blockSize, output.getNumSamples() - start));
    }

    return output;
}

int countDifferences (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    // Buffers of different shapes count as different everywhere: 2×100 against 1×120 gives 120 × 2
    // = 240.
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return std::max (a.getNumSamples(), b.getNumSamples()) * std::max (a.getNumChannels(), b.getNumChannels());

    int differences = 0;
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            differences += a.getSample (c, i) != b.getSample (c, i) ? 1 : 0;

    return differences;
}
} // namespace render_test
