// The whole use of the library: start it, build a sequence, render it (see Export.cpp), shut it down.
//
// usage: render_sequence [DIRECTORY [OPENING.y4m]]
//   writes demo.y4m and demo.png into DIRECTORY, by default out/; a .y4m file of the film's format, when given,
//   plays in place of the first shot

#include "ContactSheet.h"
#include "Export.h"
#include "Footage.h"

#include "Korv/Vistrel.h"
#include "Nilo/VideoFrame.h"
#include "Quor/Media.h"
#include "host/Sequence.h"
#include "host/Y4M.h"

#include <png.h>

#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace
{

using namespace Host;
using Demo::kFormat;
using Point = Tavi::KeyframePoint;

constexpr int kShotFrames = 30;
// Six shots of 30 frames make 180. BuildFilm lays its clips out in shots, so a change in their
// number has to be made in both places.
constexpr int kFilmFrames = 6 * kShotFrames;
constexpr TickTime kShot = kFormat.Frames(kShotFrames);

// The ramp starts at zero wherever its clip lies in the film: the flight in BuildFilm uses it for
// a clip that starts two shots in.
template <class Value>
Animated<Value> OverAShot(Value inFrom, Value inTo)
{
    return Ramp(kTime_Zero, inFrom, kShot, inTo);
}

// Needs at least four media, as indexes 0 to 3 are read.
SequenceRef BuildGrid(const std::vector<MediaRef>& inMedia)
{
    const SequenceRef grid = Sequence::Create(kFormat);
    for (int i = 0; i < 4; ++i)
    {
        // The remainder picks the column and the whole-number division the row: i = 2 gives the
        // position 0.25, 0.75 and i = 3 gives 0.75, 0.75.
        const Motion quarter{.mPosition = Point{0.25 + i % 2 * 0.5, 0.25 + i / 2 * 0.5}, .mScale = 48};
        // The four play at the same time, so each gets a track of its own.
        grid->AddClip(grid->AddTrack(), {.mMedia = inMedia[i], .mDuration = kShot, .mMotion = quarter});
    }
    return grid;
}

/// A file that is missing gives offline media, which the library shows as its offline picture.
MediaRef OpenOpening(const std::string& inPath)
{
    // Empty when the command line names no opening.
    if (inPath.empty())
        return Demo::Aurora();
    const MediaRef opening = OpenY4M(inPath, {}, kFormat);
    // A missing file is worth a warning but no failure: the film is rendered all the same.
    if (Quor::MediaRef(opening)->GetOnlineState() == Quor::kOnlineState_Offline)
        std::cerr << inPath << ": missing, so the first shot shows the offline picture\n";
    return opening;
}

SequenceRef BuildFilm(const std::string& inOpening)
{
    const MediaRef aurora = OpenOpening(inOpening);
    const MediaRef sunset = Demo::Sunset(), ball = Demo::Ball(), silk = Demo::Silk();
    const SequenceRef film = Sequence::Create(kFormat);
    const TrackID base = film->AddTrack(), overlay = film->AddTrack(), matte = film->AddTrack(),
                  text = film->AddTrack();

    film->AddClip(base, {.mMedia = aurora, .mDuration = kShot * 1.5});
    // The effect names a track and not a clip, so the title below is put on that track for the
    // same stretch of time as the silk.
    film->AddClip(overlay, {.mMedia = silk, .mDuration = kShot, .mEffects = {TrackMatteEffect(matte)}});
    film->AddClip(
        matte,
        {.mMedia = Demo::Title("VISTREL"), .mDuration = kShot, .mMotion = Motion{.mScale = OverAShot(75.f, 105.f)}});

    // The cut lies at frame 45, in the middle of the second shot. The sunset enters 30 frames into
    // its media, which leaves material before the cut for the dissolve to draw on.
    film->AddClip(base, {.mMedia = sunset,
                         .mStart = kShot * 1.5,
                         .mDuration = kShot * 1.5,
                         .mInPoint = kShot,
                         .mTransitionIn = Transition{kShot}});

    const Motion flight{.mPosition = OverAShot(Point{0.15, 0.25}, Point{0.85, 0.5}),
                        .mScale = OverAShot(25.f, 45.f),
                        .mRotation = OverAShot(-18.f, 16.f)};
    film->AddClip(overlay, {.mMedia = ball, .mStart = kShot * 2, .mDuration = kShot, .mMotion = flight});

    // At this speed the 30 frames cover only 12 frames' worth of the medium, so most of them fall
    // between two of its frames, which is where blending matters.
    film->AddClip(base, {.mMedia = ball, .mStart = kShot * 3, .mDuration = kShot, .mSpeed = 0.4, .mFrameBlend = true});

    const Effect toGrey = ColorEffect({.mContrast = OverAShot(100.f, 130.f), .mSaturation = OverAShot(100.f, 0.f)});
    film->AddClip(base, {.mMedia = sunset, .mStart = kShot * 4, .mDuration = kShot});
    // The effect sits on this layer and not on the sunset, whose clip stays plain. The colour
    // medium is there to give the layer its extent.
    film->AddClip(overlay, {.mMedia = CreateColorMedia(kFormat, {}),
                            .mStart = kShot * 4,
                            .mDuration = kShot,
                            .mIsAdjustmentLayer = true,
                            .mEffects = {toGrey}});

    const Motion arrival{.mScale = OverAShot(55.f, 90.f), .mRotation = OverAShot(-20.f, 4.f)};
    film->AddClip(base, {.mMedia = CreateColorMedia(kFormat, {30, 34, 56}), .mStart = kShot * 5, .mDuration = kShot});
    // The grid is as long as its clips, one shot, and so fills this clip exactly.
    film->AddClip(overlay, {.mMedia = Nest(BuildGrid({sunset, aurora, silk, ball})),
                            .mStart = kShot * 5,
                            .mDuration = kShot,
                            .mMotion = arrival});

    // The captions stand in the order of the shots, one for each. The sixth starts at frame 150
    // and ends at 180, the end of the film.
    int shot = 0;
    for (const char* caption :
         {"TRACK MATTE", "DISSOLVE", "PICTURE IN PICTURE", "SLOW MOTION", "ADJUSTMENT LAYER", "NESTED SEQUENCE"})
        film->AddClip(text, {.mMedia = Demo::Caption(caption), .mStart = kShot * shot++, .mDuration = kShot});
    return film;
}

/// On a terminal one line that counts the frames; in a log a line for each shot, rather than one that never ends.
void ShowProgress(std::int64_t inDone)
{
    static const bool sIsTerminal = isatty(STDOUT_FILENO) != 0;
    // The carriage return writes over the previous count. As no line break follows, the output has
    // to be flushed to show at once.
    if (sIsTerminal)
        std::cout << "\rframe " << inDone << " of " << kFilmFrames << std::flush;
    else if (inDone % kShotFrames == 0 || inDone == kFilmFrames)
        std::cout << "frame " << inDone << " of " << kFilmFrames << '\n';
}

/// Blue, green, red and alpha, a byte each.
constexpr int kBytesPerPixel = 4;
// Alpha is the last of the four bytes, so copying the first three of each pixel drops it and
// leaves the blue, green, red order that PNG_FORMAT_BGR names.
constexpr int kColorBytes = 3;

/// Writes a BGRA 8-bit frame from its top row down, whichever way round its format keeps the rows in memory.
void WritePNG(const Tavi::VideoFrameRef& inFrame, const std::string& inPath)
{
    const Zeph_ConstImage pixels = Nilo::ReadPixels(inFrame);
    std::vector<std::uint8_t> colors;
    for (int y = 0; y < pixels.mHeight; ++y)
        for (int x = 0; x < pixels.mWidth; ++x)
            colors.insert(colors.end(), pixels.Row(y) + kBytesPerPixel * x,
                          pixels.Row(y) + kBytesPerPixel * x + kColorBytes);

    // libpng expects this structure zeroed, apart from the version, before the other fields are
    // filled in.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = pixels.mWidth;
    image.height = pixels.mHeight;
    image.format = PNG_FORMAT_BGR;
    // The row stride of 0 tells libpng that the rows follow each other without padding, as the
    // loop above has packed them. On failure the reason is in image.message.
    if (!png_image_write_to_file(&image, inPath.c_str(), false, colors.data(), 0, nullptr))
        throw std::runtime_error(inPath + ": " + image.message);
}

void WriteFilm(const std::filesystem::path& inDirectory, const std::string& inOpening)
{
    const std::string filmPath = inDirectory / "demo.y4m", sheetPath = inDirectory / "demo.png";
    // Comes before the writer, which is given a path inside this directory.
    std::filesystem::create_directories(inDirectory);
    Y4MWriter file(filmPath, kFormat);
    Demo::ContactSheet sheet(4, 3);

    Demo::Export(BuildFilm(inOpening), {kFilmFrames, kFormat.GetBounds()},
                 [&](std::int64_t inNumber, const Tavi::VideoFrameRef& inFrame) {
                     file.Write(inFrame);
                     // Two frames from each shot, 8 and 24, then 38 and 54, and so on up to 174.
                     // With six shots that makes 12, as many as the 4 by 3 sheet has places.
                     if (inNumber % kShotFrames == 8 || inNumber % kShotFrames == 24)
                         sheet.Add(inFrame);
                     // Frames are numbered from 0, while the progress counts those that are done.
                     ShowProgress(inNumber + 1);
                 });
    file.Close();
    WritePNG(sheet.GetFrame(), sheetPath);
    std::cout << "\nfilm:          " << filmPath << "\ncontact sheet: " << sheetPath << '\n';
}

} // namespace

// Shutdown is reached with an exception as well as without. The film and the contact sheet are
// held inside WriteFilm, so its references to them are gone by then.
int main(int argc, char** argv)
{
    int status = EXIT_SUCCESS;
    Korv::Vistrel::Initialize();
    try
    {
        WriteFilm(argc > 1 ? argv[1] : "out", argc > 2 ? argv[2] : "");
    }
    catch (const std::exception& error)
    {
        std::cerr << "\nrender_sequence: " << error.what() << '\n';
        status = EXIT_FAILURE;
    }
    Korv::Vistrel::Shutdown();
    return status;
}
