/*
 * Builds small sequences out of scripted, plain or painted media and asks the back end for their
 * frames, hashes, prefetches and nodes. Each of these questions starts from render parameters and
 * picks its cutlist through one helper, so a render and a hash of the same parameters look at the
 * same cutlist. The second half keeps the library started across tests: one start-up is held for
 * the process, and each fixture adds and removes its own on top, until a test shuts both down.
 */
#include "Support/Editing.h"

#include "Frames/CutlistRenderer.h"
#include "Korv/Vistrel.h"

#include <cerrno>
#include <utility>

namespace Testing
{
namespace
{

Host::Color AsHostColor(Color inColor)
{
    return {inColor.mRed, inColor.mGreen, inColor.mBlue, inColor.mAlpha};
}

// Segment mode selects the cutlist with previews. RenderWith, HashWith, PrefetchWith and NodeAt
// all come through here, so a change to the choice affects them alike.
Tavi::CutlistRef GetCutlist(const Korv::CutlistRenderParams& inParams)
{
    return inParams.mSegmentMode ? inParams.mCutlistProvider->GetCutlistWithPreviews({}, true)
                                 : inParams.mCutlistProvider->GetCutlist({}, true);
}

} // namespace

Host::MediaRef NumberedMedia(const SourceScript& inScript, const Host::MediaSettings& inSettings)
{
    return Host::CreateMedia(CreateScriptedSource(inScript), inSettings);
}

Host::MediaRef ColorMedia(Color inColor, const Host::VideoFormat& inFormat)
{
    return Host::CreateColorMedia(inFormat, AsHostColor(inColor));
}

// The lambda holds its own copy of the painter, since it is called after this function has
// returned. It ignores the frame number, so every frame shows the same picture.
Host::MediaRef PaintedMedia(const Painter& inPainter, const Host::VideoFormat& inFormat)
{
    return Host::CreateDrawnMedia(
        {.mFormat = inFormat, .mAlpha = kAlphaChannel_Straight},
        [inPainter](int inX, int inY, std::int64_t) { return AsHostColor(inPainter(inX, inY)); });
}

Host::SequenceRef Stack(const std::vector<Host::Clip>& inClips, const Host::VideoFormat& inFormat)
{
    const Host::SequenceRef sequence = Host::Sequence::Create(inFormat);
    for (const Host::Clip& clip : inClips)
        sequence->AddClip(sequence->AddTrack(), clip);
    return sequence;
}

Korv::CutlistRenderParams ParamsFor(const Quor::VideoFormatRef& inSequence, std::int64_t inFrame)
{
    // The frame rate and field type must be set before the frame time, which is computed from
    // both. The size and pixel aspect are written to the source fields too, so that nothing is
    // scaled.
    Korv::CutlistRenderParams params;
    params.mFrameRate = inSequence->GetFrameRate();
    params.mFieldType = inSequence->GetFieldType();
    params.mFrameTime = Korv::MakeFrameTime({inFrame, params.mFrameRate}, params.mFrameRate, params.mFieldType);
    params.mWidth = params.mSourceWidth = inSequence->GetBounds().Width();
    params.mHeight = params.mSourceHeight = inSequence->GetBounds().Height();
    params.mPixelAspectRatio = params.mSourcePixelAspectRatio = inSequence->GetPixelAspectRatio();
    params.mPixelFormat = kPixelFormat_BGRA_4444_8u;
    params.mRenderQuality = params.mAlternateRenderQuality = kRenderQuality_High;
    params.mScaleX = params.mScaleY = 1;
    params.mCutlistProvider = Tavi::CutlistProviderRef(inSequence);
    return params;
}

Tavi::VideoFrameRef RenderWith(const Korv::CutlistRenderParams& inParams)
{
    Korv::ProducerRef producer;
    Tavi::FrameTime time;
    // A failure to find the producer throws here. The render below takes the time that this lookup
    // hands back, not the frame time in the parameters.
    Korv::ThrowIfFailed(Korv::GetCutlistProducerAtTime(GetCutlist(inParams), inParams, producer, time));
    return Korv::RenderProducerFrame(producer, inParams, time, {},
                                     inParams.mCacheFlags.Has(Korv::kCacheFlag_RenderedFrames));
}

Tavi::VideoFrameRef RenderAt(const Quor::VideoFormatRef& inSequence, std::int64_t inFrame)
{
    return RenderWith(ParamsFor(inSequence, inFrame));
}

Guid HashWith(const Korv::CutlistRenderParams& inParams)
{
    return Korv::ComputeCutlistFrameHash(GetCutlist(inParams), inParams);
}

Korv::PrefetchList PrefetchWith(const Korv::CutlistRenderParams& inParams)
{
    Korv::PrefetchList prefetches;
    Korv::PrefetchCutlistFrame(GetCutlist(inParams), inParams, prefetches);
    return prefetches;
}

Guid HashAt(const Quor::VideoFormatRef& inSequence, std::int64_t inFrame)
{
    return HashWith(ParamsFor(inSequence, inFrame));
}

// The space goes before each number but the first: three frames that show 5, 6 and 7 give "5 6 7".
// A count of zero gives an empty string.
std::string PlayNumbers(const Quor::VideoFormatRef& inSequence, std::int64_t inFrameCount)
{
    std::string numbers;
    for (std::int64_t frame = 0; frame < inFrameCount; ++frame)
        numbers += (frame > 0 ? " " : "") + ReadNumbers(RenderAt(inSequence, frame));
    return numbers;
}

Tavi::NodeRef NodeAt(const Quor::VideoFormatRef& inSequence, std::int64_t inFrame)
{
    const Korv::CutlistRenderParams params = ParamsFor(inSequence, inFrame);
    Tavi::NodeRef node;
    Tavi::FrameTime time;
    // The result is not checked: where the lookup sets no node, the null reference is what the
    // caller gets.
    GetCutlist(params)->GetNodeAtTime(params.mFrameTime, node, time);
    return node;
}

namespace
{

/// One start-up that lasts from the first library test to the end of the process, unless a test shuts down for good.
class KeptStarted
{
public:
    // The static is made on the first call, so a program starts the library only when its first
    // LibraryTest is constructed. Its destructor runs at exit and gives the start-up back.
    static KeptStarted& Get()
    {
        static KeptStarted sKept;
        return sKept;
    }

    bool IsShutForGood() const { return mIsShutForGood; }

    // Call it only while a LibraryTest is alive. The kept start-up and the fixture's own make two,
    // and the two shutdowns bring that to none. The exchange makes a second call do nothing, which
    // keeps the balance.
    void ShutDownForGood()
    {
        if (std::exchange(mIsShutForGood, true))
            return;
        Korv::Vistrel::Shutdown(); // the start-up that was kept
        Korv::Vistrel::Shutdown(); // the test's own
    }

    ~KeptStarted()
    {
        if (!mIsShutForGood)
            Korv::Vistrel::Shutdown();
    }

private:
    KeptStarted() { Korv::Vistrel::Initialize(); }

    bool mIsShutForGood = false;
};

} // namespace

// For the first test, Get() starts the library once and the line below a second time. Later tests
// go from one start-up to two and back to one, so the library does not stop between them.
LibraryTest::LibraryTest()
{
    if (!KeptStarted::Get().IsShutForGood())
        Korv::Vistrel::Initialize();
}

// After ShutDownForGood the fixture's own start-up has already been given back, so another
// shutdown here would be one too many.
LibraryTest::~LibraryTest()
{
    if (!KeptStarted::Get().IsShutForGood())
        Korv::Vistrel::Shutdown();
}

// FAIL needs a function that returns void, so the check cannot sit in the constructor. A fatal
// failure here also keeps the test body from running.
void LibraryTest::SetUp()
{
    if (!KeptStarted::Get().IsShutForGood())
        return;
    const testing::TestInfo& test = *testing::UnitTest::GetInstance()->current_test_info();
    FAIL() << "An earlier test shut the library down for good. Run this one in a process of its own, as CTest does: "
           << program_invocation_name << " --gtest_filter=" << test.test_suite_name() << "." << test.name();
}

void LibraryTest::ShutDownForGood()
{
    KeptStarted::Get().ShutDownForGood();
}

void LibraryTest::InOwnProcess(const std::function<void()>& inTest)
{
    // The library's threads are running, so the child must start afresh rather than be forked from this process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child runs the binary again up to this statement, so whatever the test does before it
    // happens in both processes. Failures recorded in the child do not reach the parent by
    // themselves; the exit code carries them over.
    EXPECT_EXIT(
        {
            inTest();
            std::exit(testing::Test::HasFailure() ? EXIT_FAILURE : EXIT_SUCCESS);
        },
        testing::ExitedWithCode(EXIT_SUCCESS), "");
}

} // namespace Testing
