#include "Renderer.h"

#include "EngineSetup.h"
#include "GainPlot.h"
#include "InputAudio.h"
#include "RenderFiles.h"

#include <mutex>

namespace corvane::render
{
namespace
{
AudioDescription describe (const InputAudio& input)
{
    const auto& reader = input.reader();
    return { shortFormatName (reader.getFormatName()), input.check().validBits, reader.usesFloatingPointData,
             static_cast<int> (reader.numChannels),    reader.sampleRate,       input.length() };
}

double now() { return juce::Time::getMillisecondCounterHiRes() * 0.001; }

// Plots share the framework's font machinery, which is not meant for several
// threads drawing at once.
std::mutex plotDrawing;

class Render
{
public:
    Render (const FileJob& j, const Options& o, const ProgressCallback& p) : job (j), options (o), progress (p)
    {
        formats.registerBasicFormats();
    }

    Outcome run()
    {
        Outcome outcome;
        auto failure = prepare();

        if (!failure)
            failure = process();

        if (failure)
        {
            outcome.exitCode = failure->exitCode;
            outcome.error = failure->message;
            return outcome;
        }

        outcome.report = std::move (report);
        return outcome;
    }

private:
    std::optional<Failure> prepare()
    {
        if (auto error = checkParameterRanges (options); error.isNotEmpty())
            return Failure{ exitUsage, error };

        if (auto failure = checkInput (job.input))
            return failure;

        const std::pair<juce::File, juce::String> outputs[] = { { job.output, "output" },
                                                                { job.plot, "--plot file" },
                                                                { job.stateOut, "--save-state file" } };
        for (size_t i = 0; i < std::size (outputs); ++i)
        {
            if (outputs[i].first == juce::File())
                continue;

            if (auto failure = checkOutputPath (outputs[i].first, outputs[i].second, job.input))
                return failure;

            for (size_t j = 0; j < i; ++j)
                if (outputs[j].first != juce::File() && sameFile (outputs[i].first, outputs[j].first))
                    return Failure{ exitUsage,
                                    outputs[i].second + " " + quoted (outputs[i].first) + " is the same file as the " + outputs[j].second };
        }

        auto opened = InputAudio::open (formats, job.input);

        if (const auto* problem = std::get_if<InputProblem> (&opened))
            return Failure{ exitFailed, problem->describe (quoted (job.input)) };

        input = std::move (std::get<std::unique_ptr<InputAudio>> (opened));
        reader = &input->reader();

        auto format = chooseOutputFormat (formats, job.input, job.output, options.keepFormat, *reader);

        if (auto* failure = std::get_if<Failure> (&format))
            return *failure;

        outputFormat = std::get<OutputFormat> (format);

        if (options.stateIn != juce::File())
            if (auto error = loadState (engine, options.stateIn); error.isNotEmpty())
                return Failure{ exitFailed, error };

        applyParameters (engine, options);
        return openOutputs();
    }

    std::optional<Failure> openOutputs()
    {
        const auto cannotWrite = [] (const juce::File& target, const std::unique_ptr<juce::FileOutputStream>& stream)
        {
            const auto reason = stream != nullptr ? stream->getStatus().getErrorMessage() : juce::String ("interrupted");
            return Failure{ exitFailed, "cannot write into folder " + quoted (target.getParentDirectory()) +
                                            (reason.isNotEmpty() ? ": " + reason : juce::String()) };
        };

        audioFile.emplace (job.output, interrupts::createFile);
        audioStream = audioFile->open();

        if (audioStream == nullptr || !audioStream->openedOk())
            return cannotWrite (job.output, audioStream);

        const int numChannels = static_cast<int> (reader->numChannels);
        std::unique_ptr<juce::OutputStream> stream = std::make_unique<files::BorrowedStream> (*audioStream, &audioAccount);
        writer = createWriter (outputFormat, stream, reader->sampleRate, numChannels);

        if (writer == nullptr)
            return Failure{ exitFailed, "the " + shortFormatName (outputFormat.format->getFormatName()) + " writer cannot store " +
                                            juce::String (numChannels) + " channels at " + juce::String (reader->sampleRate) + " Hz, " +
                                            juce::String (outputFormat.bitsPerSample) + " bits" };

        if (job.plot != juce::File())
        {
            plotFile.emplace (job.plot, interrupts::createFile);
            if ((plotStream = plotFile->open()) == nullptr || !plotStream->openedOk())
                return cannotWrite (job.plot, plotStream);
        }

        if (job.stateOut != juce::File())
        {
            stateFile.emplace (job.stateOut, interrupts::createFile);
            if ((stateStream = stateFile->open()) == nullptr || !stateStream->openedOk())
                return cannotWrite (job.stateOut, stateStream);
        }

        return {};
    }

    std::optional<Failure> process()
    {
        const int numChannels = static_cast<int> (reader->numChannels);
        const double sampleRate = reader->sampleRate;
        const int blockSize = options.blockSize;

        if (!acceptsChannels (numChannels))
            return Failure{ exitFailed, "the processor refused a " + juce::String (numChannels) + "-channel layout" };

        // The trims probe: a twin with the same settings, fed the input 360 dB down.
        // That is far too quiet for its detector to shape anything, so it applies
        // the trims alone, start-up glide included; dividing its output out of the
        // real one leaves the shaping's own boost.
        for (size_t i = 0; i < engine.parameters.size(); ++i)
            trimsProbe.parameters.setNormalisedFromHost (i, engine.parameters.normalised (i));

        // What a host does before playback: prepare for the rate and the block size.
        for (auto* p : { &engine, &trimsProbe })
            p->prepare (sampleRate, blockSize);

        constexpr float probeScale = 0x1p-60f;
        juce::AudioBuffer<float> block (numChannels, blockSize), dry (numChannels, blockSize), probe (numChannels, blockSize);
        Analysis analysis (input->length(), job.plot != juce::File() ? plotColumns : 0);
        const auto total = input->length();
        const double started = now();
        double processing = 0.0;

        if (options.prerollSeconds)
        {
            // Pre-roll: whole blocks of silence, processed and dropped.
            const auto prerollBlocks = static_cast<int> (std::ceil (*options.prerollSeconds * sampleRate / blockSize));
            for (int i = 0; i < prerollBlocks; ++i)
            {
                block.clear();
                probe.clear();
                engine.process (block.getArrayOfWritePointers(), numChannels, blockSize);
                trimsProbe.process (probe.getArrayOfWritePointers(), numChannels, blockSize);
            }
        }
        else
        {
            settle (engine, block);
            settle (trimsProbe, probe);
        }

        for (juce::int64 position = 0; position < total; position += blockSize)
        {
            const int n = static_cast<int> (std::min<juce::int64> (blockSize, total - position));

            if (!input->read (block.getArrayOfWritePointers(), numChannels, position, n))
                return Failure{ exitFailed, "reading " + quoted (job.input) + " failed at " +
                                                juce::String (static_cast<double> (position) / sampleRate, 3) + " s" };

            for (int c = 0; c < numChannels; ++c)
            {
                dry.copyFrom (c, 0, block, c, 0, n);
                probe.copyFrom (c, 0, block.getReadPointer (c), n, probeScale);
            }

            // The host hands over exactly n samples; the last block may be shorter.
            juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), numChannels, n);
            const double before = now();
            engine.process (view.getArrayOfWritePointers(), numChannels, n);
            processing += now() - before;

            juce::AudioBuffer<float> probeView (probe.getArrayOfWritePointers(), numChannels, n);
            trimsProbe.process (probeView.getArrayOfWritePointers(), numChannels, n);
            probeView.applyGain (1.0f / probeScale); // a power of two: exact both ways

            analysis.addBlock (dry.getArrayOfReadPointers(), view.getArrayOfReadPointers(), probeView.getArrayOfReadPointers(), numChannels,
                               n);

            if (!writer->writeFromAudioSampleBuffer (view, 0, n))
                return writeFailed();

            if (progress)
                progress (position + n, total);
        }

        // The writer's last frames and final header go out as it closes; then every
        // byte written must be in the file.
        writer.reset();

        if (!files::flushedWhole (*audioStream, audioAccount))
            return writeFailed();

        audioStream.reset();
        report.wallSeconds = now() - started;
        report.processSeconds = processing;

        fillReport (analysis);

        if (auto failure = writeExtras (analysis))
            return failure;

        return commit();
    }

    juce::String prerollText() const { return describePreroll (report.prerollSeconds); }

    Failure writeFailed() const
    {
        return Failure{ exitFailed, "writing " + quoted (job.output) + " failed: " + files::writeFailureReason (*audioStream) };
    }

    void fillReport (const Analysis& analysis)
    {
        report.input = job.input;
        report.output = job.output;
        report.plot = job.plot;
        report.stateOut = job.stateOut;
        report.outputClips = outputFormat.storesIntegers();
        report.inputAudio = describe (*input);
        report.inputCheck = input->check();
        report.inputWarning = lengthWarning (job.input.getFileName(), input->check(), reader->sampleRate);
        report.outputAudio = report.inputAudio;
        report.outputAudio.format = shortFormatName (outputFormat.format->getFormatName());
        report.outputAudio.bitsPerSample = outputFormat.bitsPerSample;
        // The WAV writer stores 32-bit samples as float; the lossy one has no bit depth.
        report.outputAudio.floatingPoint = !outputFormat.storesIntegers();
        report.settings = describeSettings (engine);
        report.outputTrimDb = engine.get (outputIndex);
        report.blockSize = options.blockSize;
        report.prerollSeconds = options.prerollSeconds;
        report.inLevels = analysis.inputLevels();
        report.outLevels = analysis.outputLevels();
        report.largestBoostDb = analysis.largestBoostDb();
        report.largestBoostSeconds = static_cast<double> (analysis.largestBoostSample()) / reader->sampleRate;
    }

    std::optional<Failure> writeExtras (const Analysis& analysis)
    {
        if (plotStream != nullptr)
        {
            const auto& in = report.inputAudio;
            PlotText text{ "Corvane  " + job.input.getFileName() + juce::String (juce::CharPointer_UTF8 (" \xe2\x86\x92 ")) +
                               job.output.getFileName(),
                           report.settings + "  |  block " + juce::String (options.blockSize) + prerollText() + ", " + in.toString() };
            const auto image = [&]
            {
                const std::scoped_lock lock (plotDrawing);
                return drawGainPlot (analysis, reader->sampleRate, input->length(), text);
            }();
            juce::PNGImageFormat png;

            const bool written = png.writeImageToStream (image, *plotStream);

            if (!files::flushedWhole (*plotStream, { !written, plotStream->getPosition() }))
                return Failure{ exitFailed,
                                "writing the plot " + quoted (job.plot) + " failed: " + files::writeFailureReason (*plotStream) };

            plotStream.reset();
        }

        if (stateStream != nullptr)
        {
            juce::MemoryBlock state;
            engine.parameters.save (state);
            const bool written = stateStream->write (state.getData(), state.getSize());

            if (!files::flushedWhole (*stateStream, { !written, stateStream->getPosition() }))
                return Failure{ exitFailed,
                                "writing the state " + quoted (job.stateOut) + " failed: " + files::writeFailureReason (*stateStream) };

            stateStream.reset();
        }

        return {};
    }

    std::optional<Failure> commit()
    {
        for (const auto* file : { &audioFile, &plotFile, &stateFile })
            if (file->has_value())
                if (const auto result = (*file)->commit(); result.failed())
                    return Failure{ exitFailed, result.getErrorMessage() };

        return {};
    }

    const FileJob& job;
    const Options& options;
    const ProgressCallback& progress;
    juce::AudioFormatManager formats;
    CorvaneEngine engine, trimsProbe;
    std::unique_ptr<InputAudio> input;
    juce::AudioFormatReader* reader = nullptr; // input's
    OutputFormat outputFormat;
    // Declared before the streams and the writer, so these close their files first;
    // the writer, which writes into audioStream as it closes, goes before that.
    std::optional<files::PendingFile> audioFile, plotFile, stateFile;
    std::unique_ptr<juce::FileOutputStream> audioStream;
    files::WriteAccount audioAccount;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    std::unique_ptr<juce::FileOutputStream> plotStream, stateStream;
    Report report;
};
} // namespace

juce::String AudioDescription::toString() const
{
    juce::String text = format;

    if (format == "WAV" || format == "AIFF" || format == "FLAC")
        text << ", " << bitsPerSample << (floatingPoint ? "-bit float" : "-bit");

    text << ", "
         << (numChannels == 1   ? juce::String ("mono")
             : numChannels == 2 ? juce::String ("stereo")
                                : juce::String (numChannels) + " ch")
         << ", " << juce::String (sampleRate, 0) << " Hz";
    return text;
}

Outcome renderFile (const FileJob& job, const Options& options, const ProgressCallback& progress)
{
    return Render (job, options, progress).run();
}

Outcome render (const Options& options, const ProgressCallback& progress)
{
    return renderFile ({ options.input, options.output, options.plot, options.stateOut }, options, progress);
}
} // namespace corvane::render
