#include "Renderer.h"

#include "EngineSetup.h"
#include "GainPlot.h"
#include "InputAudio.h"
#include "LatencyAlignment.h"
#include "OutputAudio.h"
#include "RenderEngine.h"
#include "RenderFiles.h"
#include "SoundFile.h"

#include <mutex>

namespace corvane::render
{
namespace
{
AudioDescription describe (const InputAudio& input)
{
    const auto& f = input.format();
    const auto encoding = soundfile::isLossy (f.sfFormat) ? juce::String()
                          : f.bitsPerSample > 0           ? juce::String (f.bitsPerSample) + (f.floatingPoint ? "-bit float" : "-bit")
                                                          : f.encoding;
    return { f.container, encoding, f.numChannels, f.sampleRate, input.length() };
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

    Render (const Render&) = delete;

    Outcome run()
    {
        Outcome outcome;
        std::optional<Failure> failure;

        if (job.finalGain)
            finalGain = job.finalGain;
        else if (options.peakDbfs)
        {
            const auto measured = Render (job, options, {}).measure();

            if (const auto* f = std::get_if<Failure> (&measured))
                failure = *f;
            else
                finalGain = gainForPeak (std::get<float> (measured), *options.peakDbfs);
        }

        if (!failure)
            failure = prepare();

        if (!failure)
            failure = process();

        if (failure)
        {
            outcome.exitCode = failure->exitCode;
            outcome.error = failure->message;
            return outcome;
        }

        outcome.report = std::move (report);
        outcome.pendingOutputs = std::move (pendingOutputs);
        return outcome;
    }

    std::variant<float, Failure> measure()
    {
        if (auto error = checkParameterRanges (options); error.isNotEmpty())
            return Failure{ exitUsage, error };

        if (auto failure = checkInput (job.input))
            return *failure;

        if (auto failure = openInput())
            return *failure;

        if (auto failure = setUpEngine())
            return *failure;

        return measurePeak();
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

        if (auto failure = openInput())
            return failure;

        auto format = chooseOutputFormat (formats, job.input, input->format(), input->length(), job.output, options.keepFormat);

        if (auto* failure = std::get_if<Failure> (&format))
            return *failure;

        outputFormat = std::get<OutputFormat> (format);

        if (auto failure = setUpEngine())
            return failure;

        return openOutputs();
    }

    std::optional<Failure> openInput()
    {
        auto opened = InputAudio::open (job.input);

        if (const auto* problem = std::get_if<InputProblem> (&opened))
            return Failure{ exitFailed, problem->describe (quoted (job.input)) };

        input = std::move (std::get<std::unique_ptr<InputAudio>> (opened));
        return {};
    }

    std::optional<Failure> setUpEngine()
    {
        if (options.stateIn != juce::File())
            if (auto error = engine->loadState (options.stateIn); error.isNotEmpty())
                return Failure{ exitFailed, error };

        engine->applyParameters (options);
        return {};
    }

    std::optional<Failure> openOutputs()
    {
        const auto cannotWrite = [] (const juce::File& target, const std::unique_ptr<juce::FileOutputStream>& stream)
        {
            const auto reason = stream != nullptr ? stream->getStatus().getErrorMessage() : juce::String ("interrupted");
            return Failure{ exitFailed, "cannot write into folder " + quoted (target.getParentDirectory()) +
                                            (reason.isNotEmpty() ? ": " + reason : juce::String()) };
        };

        // Left pending, the outputs are written without a buffer of the stream's own:
        // every write reaches the system at once, and no flush forces it to disk.
        const auto create = [this] (const juce::File& file, std::unique_ptr<juce::FileOutputStream>& stream)
        { return interrupts::createFile (file, stream, job.leaveOutputsPending ? 0 : interrupts::fileBufferSize); };

        audioFile = std::make_unique<files::PendingFile> (job.output, create);
        audioStream = audioFile->open();

        if (audioStream == nullptr || !audioStream->openedOk())
            return cannotWrite (job.output, audioStream);

        const auto& in = input->format();
        audioAccounted.emplace (*audioStream, &audioAccount);
        juce::String error;

        if ((sink = createSink (outputFormat, *audioAccounted, in.sampleRate, in.numChannels, error)) == nullptr)
            return Failure{ exitFailed, error.isNotEmpty() ? error : juce::String ("the output cannot be written") };

        if (job.plot != juce::File())
        {
            plotFile = std::make_unique<files::PendingFile> (job.plot, create);
            if ((plotStream = plotFile->open()) == nullptr || !plotStream->openedOk())
                return cannotWrite (job.plot, plotStream);
        }

        if (job.stateOut != juce::File())
        {
            stateFile = std::make_unique<files::PendingFile> (job.stateOut, create);
            if ((stateStream = stateFile->open()) == nullptr || !stateStream->openedOk())
                return cannotWrite (job.stateOut, stateStream);
        }

        return {};
    }

    // The engine, prepared as a host prepares before playback.
    std::optional<Failure> prepareEngine()
    {
        const auto& in = input->format();

        if (!acceptsChannels (in.numChannels))
            return Failure{ exitFailed, "the processor refused a " + juce::String (in.numChannels) + "-channel layout" };

        engine->prepare (in.sampleRate, options.blockSize, soundfile::staysWithinFullScale (in.sfFormat));
        return {};
    }

    // Silence before the file: pre-roll blocks processed and dropped, or just
    // enough for every setting to be in place.
    void preroll (juce::AudioBuffer<float>& block)
    {
        if (options.prerollSeconds)
        {
            const auto prerollBlocks =
                static_cast<int> (std::ceil (*options.prerollSeconds * input->format().sampleRate / options.blockSize));
            for (int i = 0; i < prerollBlocks; ++i)
                engine->processSilence (block);
        }
        else
        {
            engine->settle (block);
        }
    }

    // The file through the engine a block at a time, as a host hands it over (the
    // last block may be shorter), then as much silence as the engine's latency, so
    // that the output, moved back by it, has the input's length. Each block, lined
    // up with its input and after the final gain, goes into analysis and then to
    // write, which says whether it was written.
    template <typename Write>
    bool streamBlocks (Analysis& analysis, double& processing, Write&& write)
    {
        const int numChannels = input->format().numChannels, blockSize = options.blockSize;
        juce::AudioBuffer<float> block (numChannels, blockSize), dry (numChannels, blockSize);
        preroll (block);
        LatencyAlignment alignment (numChannels, engine->latencySamples(), blockSize);
        auto end = input->length();
        int tail = alignment.latency();

        for (juce::int64 position = 0; position < end || tail > 0; position += blockSize)
        {
            int n = 0;

            if (position < end)
            {
                const int wanted = static_cast<int> (std::min<juce::int64> (blockSize, end - position));
                n = input->read (block.getArrayOfWritePointers(), numChannels, position, wanted);

                if (n < wanted)
                {
                    // The decoder found less audio than the file declared: what there is
                    // is rendered, and the warning says so.
                    input->endedAt (position + std::max (n, 0));
                    end = position + std::max (n, 0);

                    if (n <= 0)
                    {
                        position -= blockSize; // the silence after the file starts here
                        continue;
                    }
                }
            }
            else
            {
                n = std::min (blockSize, tail);
                tail -= n;
                block.clear();
            }

            for (int c = 0; c < numChannels; ++c)
                dry.copyFrom (c, 0, block, c, 0, n);

            // The host hands over exactly n samples.
            juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), numChannels, n);
            const double before = now();
            engine->process (view.getArrayOfWritePointers(), numChannels, n);
            processing += now() - before;

            const auto* trimsOnly = engine->measureShaping (analysis, position, dry.getArrayOfReadPointers(), numChannels, n, finalGain);

            // After the processor, on the output alone.
            if (finalGain)
                view.applyGain (*finalGain);

            const auto piece = alignment.align (dry.getArrayOfReadPointers(), view.getArrayOfWritePointers(), numChannels, n);
            analysis.addBlock (piece.dry, piece.out, trimsOnly, numChannels, piece.numSamples);

            if (piece.numSamples > 0 && !write (piece.out, piece.numSamples, std::min (position + n, end)))
                return false;
        }

        return true;
    }

    // The gain that puts the output's peak at --peak: the file is processed once
    // without writing anything, exactly as the render will process it.
    std::variant<float, Failure> measurePeak()
    {
        if (auto failure = prepareEngine())
            return *failure;

        Analysis analysis (input->length(), 0);
        double processing = 0.0;
        streamBlocks (analysis, processing, [] (const float* const*, int, juce::int64) { return true; });
        return analysis.outputLevels().peak;
    }

    std::optional<Failure> process()
    {
        if (auto failure = prepareEngine())
            return failure;

        const int numChannels = input->format().numChannels;
        const double sampleRate = input->format().sampleRate;
        Analysis analysis (input->length(), job.plot != juce::File() ? plotColumns : 0);
        const auto total = input->length();
        const double started = now();
        double processing = 0.0;

        const bool written = streamBlocks (analysis, processing,
                                           [&] (float* const* out, int n, juce::int64 done)
                                           {
                                               if (!sink->write (out, numChannels, n))
                                                   return false;

                                               if (progress)
                                                   progress (done, total);

                                               return true;
                                           });

        // The writer's last frames and final header go out as it closes; then every
        // byte written must be in the file.
        if (!written || !sink->close() || !files::flushedWhole (*audioStream, audioAccount, toDisk()))
            return writeFailed();

        sink.reset();
        audioAccounted.reset();
        audioStream.reset();
        report.wallSeconds = now() - started;
        report.processSeconds = processing;

        fillReport (analysis, sampleRate);

        if (auto failure = writeExtras (analysis))
            return failure;

        return commit();
    }

    juce::String prerollText() const { return describePreroll (report.prerollSeconds); }

    Failure writeFailed() const
    {
        return Failure{ exitFailed, "writing " + quoted (job.output) + " failed: " + files::writeFailureReason (*audioStream) };
    }

    void fillReport (const Analysis& analysis, double sampleRate)
    {
        report.input = job.input;
        report.output = job.output;
        report.plot = job.plot;
        report.stateOut = job.stateOut;
        report.outputClips = outputFormat.storesIntegers();
        report.inputAudio = describe (*input);
        report.inputCheck = input->check();
        report.inputWarning = lengthWarning (job.input.getFileName(), input->check(), sampleRate);
        report.outputAudio = report.inputAudio;
        report.outputAudio.format = outputFormat.name();
        report.outputAudio.encoding = outputFormat.encoding();
        report.plugin = options.plugin;
        report.product = engine->productName();
        report.settings = engine->describeSettings();
        report.outputTrimDb = engine->outputTrimDb();
        report.blockSize = options.blockSize;
        report.prerollSeconds = options.prerollSeconds;
        report.inLevels = analysis.inputLevels();
        report.outLevels = analysis.outputLevels();
        report.largestBoostDb = analysis.largestBoostDb();
        report.largestBoostSeconds = static_cast<double> (analysis.largestBoostSample()) / sampleRate;
        report.largestAttack = { analysis.largestAttack().db, static_cast<double> (analysis.largestAttack().sample) / sampleRate };
        report.largestSustain = { analysis.largestSustain().db, static_cast<double> (analysis.largestSustain().sample) / sampleRate };
        report.finalGainDb = finalGain ? std::optional<double> (20.0 * std::log10 (static_cast<double> (*finalGain))) : std::nullopt;
    }

    std::optional<Failure> writeExtras (const Analysis& analysis)
    {
        if (plotStream != nullptr)
        {
            const auto& in = report.inputAudio;
            PlotText text{ report.product + "  " + job.input.getFileName() + juce::String (juce::CharPointer_UTF8 (" \xe2\x86\x92 ")) +
                               job.output.getFileName(),
                           report.settings + "  |  block " + juce::String (options.blockSize) + prerollText() + ", " + in.toString() };
            const auto image = [&]
            {
                const std::scoped_lock lock (plotDrawing);
                return drawGainPlot (analysis, input->format().sampleRate, input->length(), text);
            }();
            juce::PNGImageFormat png;

            const bool written = png.writeImageToStream (image, *plotStream);

            if (!files::flushedWhole (*plotStream, { !written, plotStream->getPosition() }, toDisk()))
                return Failure{ exitFailed,
                                "writing the plot " + quoted (job.plot) + " failed: " + files::writeFailureReason (*plotStream) };

            plotStream.reset();
        }

        if (stateStream != nullptr)
        {
            juce::MemoryBlock state;
            engine->saveState (state);
            const bool written = stateStream->write (state.getData(), state.getSize());

            if (!files::flushedWhole (*stateStream, { !written, stateStream->getPosition() }, toDisk()))
                return Failure{ exitFailed,
                                "writing the state " + quoted (job.stateOut) + " failed: " + files::writeFailureReason (*stateStream) };

            stateStream.reset();
        }

        return {};
    }

    files::Durability toDisk() const { return job.leaveOutputsPending ? files::Durability::left : files::Durability::forced; }

    std::optional<Failure> commit()
    {
        for (auto* file : { &audioFile, &plotFile, &stateFile })
        {
            if (*file == nullptr)
                continue;

            if (job.leaveOutputsPending)
            {
                (*file)->markFinished();
                pendingOutputs.push_back (std::move (*file));
            }
            else if (const auto result = (*file)->commit(); result.failed())
                return Failure{ exitFailed, result.getErrorMessage() };
        }

        return {};
    }

    const FileJob& job;
    const Options& options;
    const ProgressCallback& progress;
    juce::AudioFormatManager formats;
    std::unique_ptr<RenderEngine> engine = makeRenderEngine (options.plugin);
    std::unique_ptr<InputAudio> input;
    OutputFormat outputFormat;
    std::optional<float> finalGain; // --peak's, applied after the processor
    // Declared before the streams and the writer, so these close their files first;
    // the writer, which writes into audioStream as it closes, goes before that.
    std::unique_ptr<files::PendingFile> audioFile, plotFile, stateFile;
    std::vector<std::shared_ptr<files::PendingFile>> pendingOutputs; // when the job leaves them pending
    std::unique_ptr<juce::FileOutputStream> audioStream;
    files::WriteAccount audioAccount;
    std::optional<files::BorrowedStream> audioAccounted; // audioStream, each write noted in audioAccount
    std::unique_ptr<AudioSink> sink;                     // writes into audioAccounted
    std::unique_ptr<juce::FileOutputStream> plotStream, stateStream;
    Report report;
};
} // namespace

juce::String AudioDescription::toString() const
{
    juce::String text = format;

    if (encoding.isNotEmpty())
        text << ", " << encoding;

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

std::variant<float, Failure> measureOutputPeak (const FileJob& job, const Options& options) { return Render (job, options, {}).measure(); }

float gainForPeak (float peak, double peakDbfs)
{
    if (!(peak > 0.0f))
        return 1.0f;

    return static_cast<float> (std::pow (10.0, peakDbfs / 20.0) / static_cast<double> (peak));
}

Outcome render (const Options& options, const ProgressCallback& progress)
{
    return renderFile ({ options.input, options.output, options.plot, options.stateOut, {} }, options, progress);
}
} // namespace corvane::render
