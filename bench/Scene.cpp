// Renders one scene as an exporter would, and reports the speed and the memory that it took.

#include "Korv/Vistrel.h"
#include "Nilo/SharedVideoFrameCache.h"
#include "Nilo/VideoFrameManipulators.h"
#include "System/Pages.h"
#include "examples/Export.h"
#include "host/Y4M.h"

#include <charconv>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <span>

namespace
{

using namespace Host;

// Open turns away clips of any other size or frame rate, so this one format serves the sequence,
// the frame arithmetic and the output size.
constexpr VideoFormat kFormat{1920, 1080, kFrameRate_Video25};

/// An export asks for no frame twice: its cache need only hold what a speed change reads again a few frames later,
/// since the frames that a render waits for are kept whatever the budget. Every frame more is memory touched afresh.
/// Four 1080p frames are enough for slow motion at speed 0.4 to read each source frame once.
constexpr std::size_t kExportCacheBudget = std::size_t{32} << 20;
// At 25 fps this is 4 seconds. An odd number would put the cut beside the middle of the
// transition, as the half is an integer division.
constexpr std::int64_t kDissolveFrames = 100;
constexpr const char* kUsage =
    "usage: vistrel-scene cut|dissolve|stack|pip|preview|slowmo DIR [--frames N] [--out FILE] [--path PATH]\n"
    "  DIR holds a.y4m to d.y4m, 1920 x 1080 at 25 fps. The scene starts over where they end.\n"
    "  FILE gets raw BGRA frames, top row first; - is standard output.\n"
    "  PATH is renderframe (Korv::RenderFrame, the default) or initiate (Korv::InitiateRender of a source).";

struct Options
{
    std::string mScene;
    std::filesystem::path mDirectory;
    std::int64_t mFrameCount = 100;
    std::string mOutput{};
    Demo::RenderPath mPath = Demo::RenderPath::RenderFrame;
};

// Takes two fixed arguments, then pairs of a name and a value, so an odd count is refused at once.
// The program's own name has to be cut off before.
Options ParseOptions(std::span<char*> inArguments)
{
    if (inArguments.size() < 2 || inArguments.size() % 2 != 0)
        throw std::invalid_argument(kUsage);
    Options options{inArguments[0], inArguments[1]};
    for (std::size_t i = 2; i < inArguments.size(); i += 2)
    {
        const std::string_view name = inArguments[i], value = inArguments[i + 1];
        // The last branch parses the value as a number before it looks at the name, and so also
        // refuses unknown names and unknown values of --path. For --frames, 12x fails because the
        // parse stops short of the end, and 0 because it is below 1.
        if (name == "--out")
            options.mOutput = value;
        else if (name == "--path" && (value == "renderframe" || value == "initiate"))
            options.mPath = value == "initiate" ? Demo::RenderPath::InitiateRender : Demo::RenderPath::RenderFrame;
        else if (const auto [end, error] = std::from_chars(value.begin(), value.end(), options.mFrameCount);
                 name != "--frames" || error != std::errc() || end != value.end() || options.mFrameCount < 1)
            throw std::invalid_argument(kUsage);
    }
    return options;
}

/// A sequence, which starts over where the first of its media ends.
class Scene
{
public:
    // Adds the layers first, because they settle mLength, which the settings then copy as the
    // length of the loop.
    explicit Scene(const Options& inOptions) : mDirectory(inOptions.mDirectory)
    {
        const std::string& name = inOptions.mScene;
        if (name == "cut")
            AddLayer(Open('a'));
        else if (name == "dissolve")
            AddDissolve();
        else if (name == "stack")
            AddStack();
        else if (name == "pip" || name == "preview")
            AddInsets();
        else if (name == "slowmo")
            AddSlowMotion();
        else
            throw std::invalid_argument(kUsage);

        mSettings = {.mFrameCount = inOptions.mFrameCount,
                     .mSize = kFormat.GetBounds(),
                     .mLoopLength = mLength,
                     .mPath = inOptions.mPath};
        // A preview has the layers of pip, but renders them at 960 x 540 and in low quality.
        if (name == "preview")
        {
            mSettings.mSize = Rect::OfSize(kFormat.mWidth / 2, kFormat.mHeight / 2);
            mSettings.mQuality = kRenderQuality_Low;
        }
    }

    void Render(const Demo::FrameUser& inUse) const { Demo::Export(mSequence, mSettings, inUse); }

private:
    // The check for the file comes first so that the message can name the path. The clip lasts as
    // long as its media unless the caller changes it.
    Clip Open(char inName) const
    {
        const std::string path = mDirectory / (inName + std::string(".y4m"));
        if (!std::filesystem::exists(path))
            throw std::runtime_error(path + ": no such file");
        const MediaRef media = OpenY4M(path);
        const Quor::VideoFormatRef format(media);
        if (format->GetBounds() != kFormat.GetBounds() || format->GetFrameRate() != kFormat.mFrameRate)
            throw std::runtime_error(path + ": not 1920 x 1080 at 25 fps");
        return {.mMedia = media, .mDuration = media->GetDuration()};
    }

    // The shortest duration wins: layers of 100, 80 and 120 frames leave a loop of 80, so that no
    // layer runs out before the sequence starts over.
    void LimitLength(TickTime inDuration) { mLength = std::min(mLength, inDuration.ToFrame64(kFormat.mFrameRate)); }

    // Gives the clip a track of its own. Speed, opacity and duration have to be set before, since
    // the limit is taken from the clip as it is now.
    void AddLayer(const Clip& inClip)
    {
        mSequence->AddClip(mSequence->AddTrack(), inClip);
        LimitLength(inClip.mDuration);
    }

    /// A transition is centred on its cut, so both media start half of it before the cut.
    void AddDissolve()
    {
        const TickTime length = kFormat.Frames(kDissolveFrames), half = kFormat.Frames(kDissolveFrames / 2);
        const Clip a = Open('a'), b = Open('b');
        const TrackID track = mSequence->AddTrack();
        // Clip a fills frames 0 to 49, and clip b starts at 50 with its in point at 50 as well.
        // The transition of 100 frames, centred on that cut, covers frames 0 to 99, so b is read
        // there from its own frame 0.
        mSequence->AddClip(track, {.mMedia = a.mMedia, .mDuration = half});
        mSequence->AddClip(track, {.mMedia = b.mMedia,
                                   .mStart = half,
                                   .mDuration = length,
                                   .mInPoint = half,
                                   .mTransitionIn = Transition{length}});
        // Clip b runs on to frame 149, but the loop ends after at most 100 frames, so each frame
        // rendered lies within the transition.
        LimitLength(std::min({a.mDuration, b.mDuration, length}));
    }

    void AddStack()
    {
        AddLayer(Open('a'));
        for (const char name : {'b', 'c', 'd'})
        {
            Clip clip = Open(name);
            clip.mOpacity = Opacity{50};
            AddLayer(clip);
        }
    }

    void AddInsets()
    {
        AddLayer(Open('a'));
        // The name moves on with the centres: b goes to (0.25, 0.25), c to (0.75, 0.25) and d to
        // (0.5, 0.75).
        for (char name = 'b';
             const Tavi::KeyframePoint centre : {Tavi::KeyframePoint{0.25, 0.25}, {0.75, 0.25}, {0.5, 0.75}})
        {
            Clip clip = Open(name++);
            clip.mMotion = Motion{.mPosition = centre, .mScale = 40, .mRotation = 10};
            clip.mOpacity = Opacity{80};
            AddLayer(clip);
        }
    }

    void AddSlowMotion()
    {
        Clip clip = Open('a');
        clip.mSpeed = 0.4;
        // The factor is 1 / 0.4 and has to change with the speed: 100 source frames last for 250
        // frames of output. Output frame 1 falls at source frame 0.4, between two frames, which is
        // where the blend comes in.
        clip.mDuration = clip.mDuration * 2.5;
        clip.mFrameBlend = true;
        AddLayer(clip);
    }

    const std::filesystem::path mDirectory;
    const SequenceRef mSequence = Sequence::Create(kFormat);
    // In frames. The largest value stands for no limit, so the first layer's length replaces it.
    std::int64_t mLength = std::numeric_limits<std::int64_t>::max();
    Demo::ExportSettings mSettings;
};

// Expects 4 bytes a pixel, as in the BGRA 8-bit frames of Demo::Export: a row of 1920 pixels gives
// 7680 bytes. The flush brings out a write error with the frame that met it, not some frames
// later.
bool WriteRaw(const Tavi::VideoFrameRef& inFrame, std::ostream& ioFile)
{
    const Zeph_ConstImage image = Nilo::ReadPixels(inFrame);
    for (int row = 0; row < image.mHeight; ++row)
        ioFile.write(reinterpret_cast<const char*>(image.Row(row)), 4 * image.mWidth);
    return static_cast<bool>(ioFile.flush());
}

void Run(const Options& inOptions)
{
    const Scene scene(inOptions);
    std::ofstream file;
    // Without --out this refers to a file that is not opened, and nothing is written to it. If a
    // file cannot be opened, the first WriteRaw returns false and the run ends there.
    std::ostream& output = inOptions.mOutput == "-" ? std::cout : file;
    if (!inOptions.mOutput.empty() && &output == &file)
        file.open(inOptions.mOutput, std::ios::binary);

    // The clips are open and the sequence is built by now, so neither counts. Writing the frames
    // out does.
    const auto start = std::chrono::steady_clock::now();
    scene.Render([&](std::int64_t, const Tavi::VideoFrameRef& inFrame) {
        if (!inOptions.mOutput.empty() && !WriteRaw(inFrame, output))
            throw std::runtime_error(inOptions.mOutput + ": cannot be written");
    });
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;

    // Goes to standard error, because standard output may carry the frames. The scene benchmark
    // reads this line with sscanf, so its wording and the order of the two numbers have to match
    // the pattern there.
    std::cerr << inOptions.mScene << ": " << inOptions.mFrameCount / seconds.count()
              << " frames per second, peak memory " << (System::GetPeakMemory() >> 20) << " MiB\n";
}

} // namespace

int main(int argc, char** argv)
{
    int status = EXIT_SUCCESS;
    Korv::Vistrel::Initialize();
    Nilo::SharedVideoFrameCache::SetBudget(kExportCacheBudget);
    // The scene is a local of Run, so it is gone before Shutdown, also when an exception ends the
    // run.
    try
    {
        Run(ParseOptions(std::span(argv, argc).subspan(1)));
    }
    catch (const std::exception& error)
    {
        std::cerr << "vistrel-scene: " << error.what() << '\n';
        status = EXIT_FAILURE;
    }
    Korv::Vistrel::Shutdown();
    return status;
}
