#include "Batch.h"
#include "OutputAudio.h"

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace corvane::render
{
namespace
{
// Outputs waiting for a sync of their own: at most about this many, or a second's
// worth, are lost (never damaged) in a crash.
constexpr size_t filesPerSync = 256;

// Named or made like audio: such a file is rendered, or named with why it could not be.
bool looksLikeAudio (const juce::File& file)
{
    if (soundfile::readableExtensions().contains (file.getFileExtension().toLowerCase()))
        return true;

    juce::FileInputStream stream (file);
    char head[64] = {};

    if (!stream.openedOk())
        return false;

    const auto got = std::max (0, stream.read (head, static_cast<int> (sizeof (head))));

    if (soundfile::sniffContainer (head, static_cast<size_t> (got)).isNotEmpty())
        return true;

    // Formats without a signature of their own that libsndfile still recognises.
    return std::holds_alternative<std::unique_ptr<InputAudio>> (InputAudio::open (file));
}

// The real place of a path, so that links and "." and ".." cannot hide an overlap.
juce::File resolved (const juce::File& file)
{
#if JUCE_WINDOWS
    return file.getLinkedTarget();
#else
    if (char* real = ::realpath (file.getFullPathName().toRawUTF8(), nullptr))
    {
        const juce::File result{ juce::String (juce::CharPointer_UTF8 (real)) };
        ::free (real);
        return result;
    }

    return file;
#endif
}

bool isInside (const juce::File& inner, const juce::File& outer) { return inner == outer || inner.isAChildOf (outer); }

juce::int64 lengthOf (const juce::File& file)
{
    const auto opened = InputAudio::open (file);
    const auto* input = std::get_if<std::unique_ptr<InputAudio>> (&opened);
    return input != nullptr ? (*input)->length() : 0;
}

juce::var levelsJson (const Levels& levels)
{
    const auto db = [] (double linear) { return linear > 0.0 ? juce::var (20.0 * std::log10 (linear)) : juce::var(); };
    auto* object = new juce::DynamicObject();
    object->setProperty ("peakDbfs", db (levels.peak));
    object->setProperty ("rmsDbfs", db (levels.rms()));
    const auto crest = levels.crestFactorDb();
    object->setProperty ("crestFactorDb", crest ? juce::var (*crest) : juce::var());
    return object;
}
} // namespace

FolderFiles filesIn (const juce::File& folder)
{
    FolderFiles found;

    for (const auto& file : folder.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::noCycles))
        (looksLikeAudio (file) ? found.audio : found.notAudio).add (file);

    for (auto* list : { &found.audio, &found.notAudio })
        std::sort (list->begin(), list->end(),
                   [] (const juce::File& a, const juce::File& b) { return a.getFullPathName().compare (b.getFullPathName()) < 0; });
    return found;
}

std::variant<BatchPlan, Failure> planBatch (const Options& options)
{
    const auto outDir = resolved (options.outDir);

    if (outDir.existsAsFile())
        return Failure{ exitUsage, "--out-dir " + quoted (options.outDir) + " is a file, not a folder" };

    BatchPlan plan;
    auto& jobs = plan.jobs;
    std::map<juce::String, juce::File> writers; // output path -> the input that writes it

    const auto add = [&] (const juce::File& input, const juce::String& relativePath) -> std::optional<Failure>
    {
        FileJob job;
        job.input = input;
        job.output = outDir.getChildFile (relativePath).withFileExtension (outputExtensionFor (input, options.keepFormat));

        if (options.plotEach)
            job.plot = job.output.withFileExtension (".png");

        if (const auto [existing, added] = writers.emplace (job.output.getFullPathName(), input); !added)
            return Failure{ exitUsage,
                            quoted (existing->second) + " and " + quoted (input) + " would both be written to " + quoted (job.output) };

        if (resolved (job.output) == resolved (input))
            return Failure{ exitUsage, "the output for " + quoted (input) + " would overwrite it; choose another --out-dir" };

        jobs.push_back (job);
        return {};
    };

    for (const auto& input : options.inputs)
    {
        if (input.isDirectory())
        {
            const auto folder = resolved (input);

            if (isInside (outDir, folder))
                return Failure{ exitUsage, "--out-dir " + quoted (options.outDir) + " lies inside the input folder " + quoted (input) +
                                               "; choose a folder outside it" };

            const auto files = filesIn (input);
            plan.notAudio.addArray (files.notAudio);

            for (const auto& file : files.audio)
                if (auto failure = add (file, file.getRelativePathFrom (input)))
                    return *failure;
        }
        else if (auto failure = add (input, input.getFileName()))
        {
            return *failure;
        }
    }

    return plan;
}

BatchSummary runBatch (const BatchPlan& plan, const Options& options, const MessageCallback& message,
                       const std::function<void (double)>& progress)
{
    auto jobs = plan.jobs;
    BatchSummary summary;
    summary.notAudio = plan.notAudio;
    summary.outcomes.resize (jobs.size());
    const double started = juce::Time::getMillisecondCounterHiRes();

    // The progress bar runs over the total audio, so the lengths are needed first.
    std::vector<juce::int64> lengths (jobs.size(), 0);
    juce::int64 totalSamples = 0;

    const bool measureFirst = options.peakDbfs && options.sameGain;

    if (progress)
    {
        for (size_t i = 0; i < jobs.size(); ++i)
            totalSamples += (lengths[i] = lengthOf (jobs[i].input));

        // The files are processed twice: once to measure, once to write.
        if (measureFirst)
            totalSamples *= 2;
    }

    std::atomic<size_t> next{ 0 };
    std::atomic<juce::int64> samplesDone{ 0 };
    std::mutex messages, folders;
    std::set<juce::String> createdFolders;

    const auto say = [&] (const juce::String& text)
    {
        const std::scoped_lock lock (messages);
        message (text);
    };

    const auto makeFolderFor = [&] (const juce::File& file)
    {
        const std::scoped_lock lock (folders);

        for (auto folder = file.getParentDirectory(); !folder.isDirectory(); folder = folder.getParentDirectory())
            createdFolders.insert (folder.getFullPathName());

        // Outermost first, so an interrupt removes the innermost first.
        for (const auto& folder : createdFolders)
            if (!juce::File (folder).isDirectory())
                interrupts::noteFolderMade (juce::File (folder));

        file.getParentDirectory().createDirectory();
    };

    std::vector<std::optional<float>> peaks (jobs.size());
    bool measuring = measureFirst;

    // Where the system can force a whole file system to disk at once, the renders
    // leave their outputs pending, and groups of them are forced to disk with one
    // sync and only then moved into place (their folders synced after): whole or
    // absent after a crash, as with a flush of each file, for far less.
    struct Pending
    {
        size_t job;
        std::vector<std::shared_ptr<files::PendingFile>> files;
    };
    std::mutex pendingLock;
    std::vector<Pending> pending;

    for (auto& job : jobs)
        job.leaveOutputsPending = files::canSyncFileSystems;

    const auto commitGroup = [&] (std::vector<Pending> group)
    {
        juce::Array<juce::File> outputFolders;
        for (const auto& entry : group)
            for (const auto& file : entry.files)
                outputFolders.addIfNotAlreadyThere (file->targetFile().getParentDirectory());

        const auto synced = files::syncFileSystemsOf (outputFolders);
        std::vector<size_t> placed;

        for (auto& entry : group)
        {
            auto result = synced;

            for (auto& file : entry.files)
                if (result.wasOk())
                    result = file->commit();

            if (result.wasOk())
                placed.push_back (entry.job);
            else
                summary.outcomes[entry.job] = { exitFailed, result.getErrorMessage(), {}, {} };
        }

        for (const auto& folder : outputFolders)
            if (const auto result = files::syncFolder (folder); result.failed())
                for (auto job : placed)
                    if (jobs[job].output.getParentDirectory() == folder)
                        summary.outcomes[job] = { exitFailed, result.getErrorMessage(), {}, {} };

        for (const auto& entry : group)
            if (summary.outcomes[entry.job].exitCode != exitOk)
                say ("failed: " + quoted (jobs[entry.job].input) + ": " + summary.outcomes[entry.job].error);
    };

    // Pending outputs are forced to disk and moved into place by this thread, at
    // least once a second (so finished files show up soon) and at once when many
    // are waiting.
    std::condition_variable pendingArrived;
    bool stopCommitting = false;

    const auto leavePending = [&] (size_t job)
    {
        const std::scoped_lock lock (pendingLock);
        pending.push_back ({ job, std::move (summary.outcomes[job].pendingOutputs) });

        if (pending.size() >= filesPerSync)
            pendingArrived.notify_one();
    };

    const auto committer = [&]
    {
        for (bool last = false; !last;)
        {
            std::vector<Pending> group;
            {
                std::unique_lock lock (pendingLock);
                pendingArrived.wait_for (lock, std::chrono::seconds (1), [&] { return stopCommitting || pending.size() >= filesPerSync; });
                last = stopCommitting;
                group.swap (pending);
            }

            if (!group.empty())
                commitGroup (std::move (group));
        }
    };

    const auto worker = [&]
    {
        for (size_t i = next++; i < jobs.size(); i = next++)
        {
            const auto& job = jobs[i];

            if (measuring)
            {
                const auto measured = measureOutputPeak (job, options);

                if (const auto* peak = std::get_if<float> (&measured))
                    peaks[i] = *peak;
                else
                    summary.outcomes[i] = { exitFailed, std::get<Failure> (measured).message, {}, {} };

                samplesDone += lengths[i];
                continue;
            }

            if (summary.outcomes[i].exitCode != exitOk)
                continue; // it failed as it was measured

            makeFolderFor (job.output);

            juce::int64 reported = 0;
            auto outcome = renderFile (job, options,
                                       [&] (juce::int64 done, juce::int64)
                                       {
                                           samplesDone += done - reported;
                                           reported = done;
                                       });
            samplesDone += lengths[i] - reported;

            if (outcome.exitCode != exitOk)
                say ("failed: " + quoted (job.input) + ": " + outcome.error);
            else
                for (const auto& warning : { outcome.report.inputWarning, clippingWarning (outcome.report) })
                    if (warning.isNotEmpty())
                        say (warning);

            const bool leftPending = !outcome.pendingOutputs.empty();
            summary.outcomes[i] = std::move (outcome);

            if (leftPending)
                leavePending (i);
        }
    };

    const auto cores = static_cast<int> (std::thread::hardware_concurrency());
    const auto numThreads = static_cast<size_t> (
        juce::jlimit (1, juce::jmax (1, static_cast<int> (jobs.size())), options.jobs > 0 ? options.jobs : juce::jmax (1, cores)));

    const auto runPhase = [&]
    {
        next = 0;
        std::vector<std::thread> threads;

        for (size_t t = 1; t < numThreads; ++t)
            threads.emplace_back (worker);

        if (progress)
        {
            // This thread draws the bar while the workers render.
            std::thread last (worker);

            while (next.load() < jobs.size() + numThreads)
            {
                progress (totalSamples > 0 ? static_cast<double> (samplesDone.load()) / static_cast<double> (totalSamples) : 0.0);
                std::this_thread::sleep_for (std::chrono::milliseconds (100));
            }

            last.join();
        }
        else
        {
            worker();
        }

        for (auto& thread : threads)
            thread.join();
    };

    if (measureFirst)
    {
        runPhase();
        measuring = false;
        std::optional<float> loudest;

        for (size_t i = 0; i < jobs.size(); ++i)
        {
            if (summary.outcomes[i].exitCode != exitOk)
                say ("failed: " + quoted (jobs[i].input) + ": " + summary.outcomes[i].error);
            else if (peaks[i] && (!loudest || *peaks[i] > *loudest))
                loudest = peaks[i];
        }

        const auto gain = gainForPeak (loudest.value_or (0.0f), *options.peakDbfs);
        summary.sameGainDb = 20.0 * std::log10 (static_cast<double> (gain));

        for (auto& job : jobs)
            job.finalGain = gain;
    }

    {
        std::thread committing (committer);
        runPhase();
        {
            const std::scoped_lock lock (pendingLock);
            stopCommitting = true;
        }
        pendingArrived.notify_one();
        committing.join();
    }

    // A failed file leaves nothing behind, not even the folders made for it.
    for (auto it = createdFolders.rbegin(); it != createdFolders.rend(); ++it)
        if (juce::File folder (*it); folder.isDirectory() && folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories) == 0)
            folder.deleteFile();

    summary.wallSeconds = (juce::Time::getMillisecondCounterHiRes() - started) * 0.001;

    for (const auto& outcome : summary.outcomes)
    {
        if (outcome.exitCode != exitOk)
            ++summary.failed;
        else
            summary.audioSeconds += outcome.report.inputAudio.seconds();
    }

    return summary;
}

juce::String describeBatch (const BatchSummary& summary)
{
    const auto rendered = static_cast<int> (summary.outcomes.size()) - summary.failed;
    juce::String text;
    text << "rendered " << rendered << (rendered == 1 ? " file" : " files") << ", " << summary.failed << " failed";

    if (!summary.notAudio.isEmpty())
        text << ", " << summary.notAudio.size() << " not audio";

    text << ": " << juce::String (summary.audioSeconds, 1) << " s of audio in " << juce::String (summary.wallSeconds, 1) << " s";

    if (summary.wallSeconds > 0.0 && summary.audioSeconds > 0.0)
        text << " (" << juce::roundToInt (summary.audioSeconds / summary.wallSeconds) << "x real time)";

    return text;
}

juce::String reportJson (const std::vector<FileJob>& jobs, const BatchSummary& summary)
{
    juce::Array<juce::var> entries;

    for (size_t i = 0; i < jobs.size(); ++i)
    {
        const auto& outcome = summary.outcomes[i];
        const auto& r = outcome.report;
        const bool ok = outcome.exitCode == exitOk;
        auto* entry = new juce::DynamicObject();
        entry->setProperty ("input", jobs[i].input.getFullPathName());
        entry->setProperty ("output", jobs[i].output.getFullPathName());
        entry->setProperty ("status", ok ? "rendered" : "failed");
        entry->setProperty ("error", ok ? juce::var() : juce::var (outcome.error));

        if (ok)
        {
            entry->setProperty ("durationSeconds", r.inputAudio.seconds());
            // The samples per channel the header declares (null where it declares
            // none) and those the file holds, which are what was rendered.
            entry->setProperty ("declaredFrames", r.inputCheck.declaredFrames >= 0 ? juce::var (r.inputCheck.declaredFrames) : juce::var());
            entry->setProperty ("presentFrames", r.inputCheck.presentFrames);
            entry->setProperty ("streamed", r.inputCheck.streamed);
            entry->setProperty ("endsEarly", r.inputCheck.endsEarly);
            entry->setProperty ("warning", r.inputWarning.isNotEmpty() ? juce::var (r.inputWarning) : juce::var());
            entry->setProperty ("sampleRate", r.inputAudio.sampleRate);
            entry->setProperty ("channels", r.inputAudio.numChannels);
            entry->setProperty ("in", levelsJson (r.inLevels));
            entry->setProperty ("out", levelsJson (r.outLevels));
            const auto dbOrNull = [] (const std::optional<float>& db) { return db ? juce::var (*db) : juce::var(); };
            if (r.plugin == Plugin::studio)
            {
                entry->setProperty ("largestAttackDb", dbOrNull (r.largestAttack.db));
                entry->setProperty ("largestSustainDb", dbOrNull (r.largestSustain.db));
            }
            else
                entry->setProperty ("largestBoostDb", dbOrNull (r.largestBoostDb));
            entry->setProperty ("clippedSamples", r.outputClips ? r.outLevels.beyondFullScale : 0);
            entry->setProperty ("finalGainDb", r.finalGainDb ? juce::var (*r.finalGainDb) : juce::var());
        }

        entries.add (entry);
    }

    for (const auto& file : summary.notAudio)
    {
        auto* entry = new juce::DynamicObject();
        entry->setProperty ("input", file.getFullPathName());
        entry->setProperty ("output", juce::var());
        entry->setProperty ("status", "not audio");
        entry->setProperty ("error", juce::var());
        entries.add (entry);
    }

    return juce::JSON::toString (entries);
}

std::optional<Failure> writeTextFile (const juce::File& file, const juce::String& text)
{
    if (!file.getParentDirectory().isDirectory())
        return Failure{ exitFailed, "folder " + quoted (file.getParentDirectory()) + " for " + quoted (file) + " does not exist" };

    if (const auto written = files::writeWhole (
            file, [&text] (juce::OutputStream& stream) { return stream.writeText (text, false, false, "\n"); },
            [] (const juce::File& temporary, std::unique_ptr<juce::FileOutputStream>& stream)
            { return interrupts::createFile (temporary, stream); });
        written.failed())
        return Failure{ exitFailed, written.getErrorMessage() };

    return {};
}
} // namespace corvane::render
