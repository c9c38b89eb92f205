#include "Copies.h"

#include "Korv/Vistrel.h"
#include "System/Processors.h"
#include "examples/Export.h"
#include "host/DrawnMedia.h"
#include "host/Y4M.h"

#include <cstdio>
#include <filesystem>

namespace Bench
{
namespace
{

using namespace Host;

constexpr VideoFormat kFormat{kWidth, kHeight};
constexpr int kClipFrames = 100;

/// The scenes' figures are given for a machine of this many cores; on a larger one they run on its first ones.
constexpr unsigned kSceneCores = 8;

/// The scene's name, and after a slash the arguments that follow its folder.
std::string SceneCommand(const std::string& inScene)
{
    const std::size_t slash = inScene.find('/');
    const std::string arguments = slash == std::string::npos ? "" : " " + inScene.substr(slash + 1);
    const std::string command =
        "bin/vistrel-scene " + inScene.substr(0, slash) + " clips" + arguments + " 2>clips/report";
    if (System::GetUsableCoreCount() <= kSceneCores)
        return command;
    return "taskset -c 0-" + std::to_string(kSceneCores - 1) + " " + command;
}

/// Rings over a chequerboard, closed in on and turned, so that every pixel changes from frame to frame.
void WriteClip(const std::filesystem::path& inPath, int inVariant)
{
    const auto paint = [inVariant](int inX, int inY, std::int64_t) {
        const int rings = 127 + 100 * std::sin(std::hypot(inX - kWidth / 2, inY - kHeight / 2) / (12 + 9 * inVariant));
        std::array levels{rings, (inX / 120 + inY / 120) % 2 * 120 + 40, inY * 255 / kHeight};
        std::ranges::rotate(levels, levels.begin() + inVariant % levels.size());
        return Color{levels[0], levels[1], levels[2]};
    };
    const TickTime length = kFormat.Frames(kClipFrames);
    const SequenceRef sequence = Sequence::Create(kFormat);
    sequence->AddClip(sequence->AddTrack(),
                      {.mMedia = CreateDrawnMedia({.mFormat = kFormat, .mFrameCount = FrameSet::kStill}, paint),
                       .mDuration = length,
                       .mMotion = Motion{.mScale = Ramp(kTime_Zero, 100.f, length, 200.f),
                                         .mRotation = Ramp(kTime_Zero, 0.f, length, 12.f * inVariant - 18)}});

    const std::string unfinished = inPath.string() + ".part";
    Y4MWriter file(unfinished, kFormat);
    Demo::Export(sequence, {kClipFrames, kFormat.GetBounds()},
                 [&](std::int64_t, const Tavi::VideoFrameRef& inFrame) { file.Write(inFrame); });
    file.Close();
    std::filesystem::rename(unfinished, inPath);
}

void WriteMissingClips(const std::filesystem::path& inDirectory)
{
    Korv::Vistrel::Initialize();
    std::filesystem::create_directories(inDirectory);
    for (const char name : {'a', 'b', 'c', 'd'})
        if (const auto path = inDirectory / (name + std::string(".y4m")); !exists(path))
            WriteClip(path, name - 'a');
}

/// Each run is a process of its own, which starts with no thread, no frame memory and an empty cache.
void Scene(benchmark::State& ioState, const std::string& inName)
{
    std::filesystem::current_path(VISTREL_BUILD_DIRECTORY);
    WriteMissingClips("clips");
    const double unit = MeasureSecondsPerCopy();
    double seconds = 0;
    for ([[maybe_unused]] const auto pass : ioState)
    {
        const int status = std::system(SceneCommand(inName).c_str());
        std::string report;
        std::getline(std::ifstream("clips/report"), report);
        double framesPerSecond = 0;
        if (status != 0 || std::sscanf(report.c_str(), "%*s %lf frames per second, peak memory %lf", &framesPerSecond,
                                       &ioState.counters["peak MiB"].value) != 2)
            return ioState.SkipWithError(report.c_str());
        ioState.SetIterationTime(1 / framesPerSecond);
        seconds += 1 / framesPerSecond;
    }
    ioState.counters["copies"] = seconds / ioState.iterations() / unit;
}

const bool sRegistered = [] {
    // The last ones ask for the same frames with Korv::InitiateRender, whose final renders run side by side as well.
    for (const std::string name : {"cut", "dissolve", "stack", "pip", "preview", "slowmo", "cut/--path initiate",
                                   "stack/--path initiate", "pip/--path initiate"})
        benchmark::RegisterBenchmark(("Scene/" + name).c_str(), Scene, name)
            ->UseManualTime()
            ->Iterations(3)
            ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
} // namespace Bench
