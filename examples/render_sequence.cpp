// The whole use of the library: start it, build a sequence, render it with several frames in flight, shut it down.
//
// usage: render_sequence [DIRECTORY]    writes demo.y4m and demo.png there, by default into out/

#include "ContactSheet.h"
#include "Footage.h"

#include "Korv/RenderFrame.h"
#include "Korv/Vistrel.h"
#include "host/Sequence.h"
#include "host/Y4M.h"

#include <filesystem>
#include <future>
#include <iostream>
#include <sstream>

namespace
{

using namespace Host;
using Demo::kFormat;
using Point = Tavi::KeyframePoint;

constexpr int kShotFrames = 30;
constexpr int kFilmFrames = 6 * kShotFrames;
constexpr int kFramesInFlight = 12;
constexpr TickTime kShot = kFormat.Frames(kShotFrames);

template <class Value>
Animated<Value> OverAShot(Value inFrom, Value inTo)
{
    return Ramp(kTime_Zero, inFrom, kShot, inTo);
}

SequenceRef BuildGrid(const std::vector<MediaRef>& inMedia)
{
    const SequenceRef grid = Sequence::Create(kFormat);
    for (int i = 0; i < 4; ++i)
    {
        const Motion quarter{.mPosition = Point{0.25 + i % 2 * 0.5, 0.25 + i / 2 * 0.5}, .mScale = 48};
        grid->AddClip(grid->AddTrack(), {.mMedia = inMedia[i], .mDuration = kShot, .mMotion = quarter});
    }
    return grid;
}

SequenceRef BuildFilm()
{
    const MediaRef aurora = Demo::Aurora(), sunset = Demo::Sunset(), ball = Demo::Ball(), silk = Demo::Silk();
    const SequenceRef film = Sequence::Create(kFormat);
    const TrackID base = film->AddTrack(), overlay = film->AddTrack(), matte = film->AddTrack(),
                  text = film->AddTrack();

    film->AddClip(base, {.mMedia = aurora, .mDuration = kShot * 1.5});
    film->AddClip(overlay, {.mMedia = silk, .mDuration = kShot, .mEffects = {TrackMatteEffect(matte)}});
    film->AddClip(
        matte,
        {.mMedia = Demo::Title("VISTREL"), .mDuration = kShot, .mMotion = Motion{.mScale = OverAShot(75.f, 105.f)}});

    film->AddClip(base, {.mMedia = sunset,
                         .mStart = kShot * 1.5,
                         .mDuration = kShot * 1.5,
                         .mInPoint = kShot,
                         .mTransitionIn = Transition{kShot}});

    const Motion flight{.mPosition = OverAShot(Point{0.15, 0.25}, Point{0.85, 0.5}),
                        .mScale = OverAShot(25.f, 45.f),
                        .mRotation = OverAShot(-18.f, 16.f)};
    film->AddClip(overlay, {.mMedia = ball, .mStart = kShot * 2, .mDuration = kShot, .mMotion = flight});

    film->AddClip(base, {.mMedia = ball, .mStart = kShot * 3, .mDuration = kShot, .mSpeed = 0.4, .mFrameBlend = true});

    const Effect toGrey = ColorEffect({.mContrast = OverAShot(100.f, 130.f), .mSaturation = OverAShot(100.f, 0.f)});
    film->AddClip(base, {.mMedia = sunset, .mStart = kShot * 4, .mDuration = kShot});
    film->AddClip(overlay, {.mMedia = CreateColorMedia(kFormat, {}),
                            .mStart = kShot * 4,
                            .mDuration = kShot,
                            .mIsAdjustmentLayer = true,
                            .mEffects = {toGrey}});

    const Motion arrival{.mScale = OverAShot(55.f, 90.f), .mRotation = OverAShot(-20.f, 4.f)};
    film->AddClip(base, {.mMedia = CreateColorMedia(kFormat, {30, 34, 56}), .mStart = kShot * 5, .mDuration = kShot});
    film->AddClip(overlay, {.mMedia = Nest(BuildGrid({sunset, aurora, silk, ball})),
                            .mStart = kShot * 5,
                            .mDuration = kShot,
                            .mMotion = arrival});

    int shot = 0;
    for (const char* caption :
         {"TRACK MATTE", "DISSOLVE", "PICTURE IN PICTURE", "SLOW MOTION", "ADJUSTMENT LAYER", "NESTED SEQUENCE"})
        film->AddClip(text, {.mMedia = Demo::Caption(caption), .mStart = kShot * shot++, .mDuration = kShot});
    return film;
}

/// Takes the frames as they arrive, on the library's threads and in any order. The client data is a frame's number.
class Inbox final : public OLT::WeakComponent<Inbox, Korv::IRenderFrameClient>
{
public:
    std::future<Tavi::VideoFrameRef> Expect(int inNumber) { return mFrames.at(inNumber).get_future(); }

    void OnRenderComplete(std::uint64_t inNumber, std::uint32_t, TickTime, Tavi::VideoFrameRef inFrame,
                          std::int32_t) override
    {
        mFrames.at(inNumber).set_value(std::move(inFrame));
    }

    void OnRenderCancelled(std::uint64_t inNumber, std::uint32_t inID, TickTime inTime) override
    {
        OnRenderError(inNumber, inID, inTime, Korv::kRenderResultCancelled);
    }

    void OnRenderError(std::uint64_t inNumber, std::uint32_t, TickTime, Result inResult) override
    {
        std::ostringstream message;
        message << "frame " << inNumber << " failed with " << std::hex << std::showbase << inResult;
        mFrames.at(inNumber).set_exception(std::make_exception_ptr(std::runtime_error(message.str())));
    }

private:
    std::array<std::promise<Tavi::VideoFrameRef>, kFilmFrames> mFrames;
};

void RenderFilm(const SequenceRef& inFilm, const std::function<void(int, const Tavi::VideoFrameRef&)>& inUse)
{
    const auto inbox = OLT::Create<Inbox>();
    const Korv::RenderFrameRef renderer(new Korv::RenderFrame);
    renderer->SetOutputRect(kFormat.GetBounds(), kFormat.mPixelAspectRatio);
    renderer->SetClient(inbox);

    std::vector<std::future<Tavi::VideoFrameRef>> frames;
    const auto ask = [&](int inNumber) {
        frames.push_back(inbox->Expect(inNumber));
        Tavi::VideoFrameRef cached;
        const Result result = renderer->RenderVideoSegments(kFormat.Frames(inNumber), kFormat.mFrameRate, inFilm,
                                                            {kPixelFormat_BGRA_4444_8u}, false,
                                                            Korv::kRenderPriorityNormal, inNumber, cached, nullptr);
        // Only a request that is pending is answered through the client.
        if (result == Korv::kRenderResultSuccess)
            inbox->OnRenderComplete(inNumber, 0, {}, cached, 0);
        else if (Failed(result))
            inbox->OnRenderError(inNumber, 0, {}, result);
    };

    for (int number = 0, asked = 0; number < kFilmFrames; ++number)
    {
        while (asked < std::min(number + kFramesInFlight, kFilmFrames))
            ask(asked++);
        inUse(number, frames[number].get());
    }
}

void WriteFilm(const std::filesystem::path& inDirectory)
{
    const std::string filmPath = inDirectory / "demo.y4m", sheetPath = inDirectory / "demo.png";
    std::filesystem::create_directories(inDirectory);
    Y4MWriter file(filmPath, kFormat);
    Demo::ContactSheet sheet(4, 3);

    RenderFilm(BuildFilm(), [&](int inNumber, const Tavi::VideoFrameRef& inFrame) {
        file.Write(inFrame);
        if (inNumber % kShotFrames == 8 || inNumber % kShotFrames == 24)
            sheet.Add(inFrame);
        std::cout << "\rframe " << inNumber + 1 << " of " << kFilmFrames << std::flush;
    });
    file.Close();
    sheet.WritePNG(sheetPath);
    std::cout << "\nfilm:          " << filmPath << "\ncontact sheet: " << sheetPath << '\n';
}

} // namespace

int main(int argc, char** argv)
{
    int status = EXIT_SUCCESS;
    Korv::Vistrel::Initialize();
    try
    {
        WriteFilm(argc > 1 ? argv[1] : "out");
    }
    catch (const std::exception& error)
    {
        std::cerr << "\nrender_sequence: " << error.what() << '\n';
        status = EXIT_FAILURE;
    }
    Korv::Vistrel::Shutdown();
    return status;
}
