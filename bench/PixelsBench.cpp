/*
 * Times single pixel operations such as blending, scaling, format conversion and frame creation,
 * in units of a frame copy. Most benchmarks fill Cycles of noise before the clock starts, then
 * hand Measure a lambda that works on the frames of one iteration number. Measure checks each
 * result and leaves the timing to MeasureInCopies. The benchmarks are registered by the
 * initialiser of kRegistered, which binds each one's parameters into a closure.
 */
#include "Copies.h"

#include "Frames/LayerCompositing.h"
#include "Nilo/VideoFrameManipulators.h"
#include "qelcore/Contract.h"

#include <random>

namespace Bench
{
namespace
{

using namespace Korv;
using benchmark::State;
using Nilo::ReadPixels;
using Nilo::WritePixels;

constexpr PixelFormat kBGRA = kPixelFormat_BGRA_4444_8u;
constexpr RenderQuality kQuality = kRenderQuality_High;

// Opaque sets the alpha byte of the noise to 255, while Varying leaves it as random as the
// colours.
enum class Alpha
{
    Opaque,
    Varying
};

// The defaults describe a full-size opaque BGRA frame, so an initialiser names only what differs
// from that.
struct Kind
{
    Alpha mAlpha = Alpha::Opaque;
    PixelFormat mFormat = kBGRA;
    int mWidth = kWidth;
    int mHeight = kHeight;
};

/// Frames of noise, as many as take the memory of kFramesInCycle full ones.
class Cycle
{
public:
    explicit Cycle(const Kind& inKind = {})
    {
        std::minstd_rand random;
        // One row and as many spare pixels as there are rows: each row of a frame starts one pixel
        // further into this buffer. The last row of a full frame reads pixels 1079 to 2998 of the
        // 3000.
        std::vector<std::uint32_t> noise(kWidth + kHeight);
        for (std::uint32_t& pixel : noise)
            pixel = random() << 1 | (inKind.mAlpha == Alpha::Opaque ? 0xFF000000 : 0);

        // Smaller frames come in greater number, so that a cycle still outgrows the processor's
        // cache: 32 frames at full size in BGRA, 72 at 1280 × 720 and 128 at 960 × 540.
        mFrames.resize(kFramesInCycle * 4 * kWidth * kHeight /
                       (GetBytesPerPixel(inKind.mFormat) * inKind.mWidth * inKind.mHeight));
        for (std::size_t i = 0; i < mFrames.size(); ++i)
        {
            QEL_ENSURE(Succeeded(Nilo::CreateVideoFrame(mFrames[i], inKind.mFormat, inKind.mWidth, inKind.mHeight,
                                                        kPixelAspectRatio_Square)));
            // The row stride of 4 bytes is a single pixel, which makes the rows overlap and shifts
            // the noise by one pixel from row to row.
            const Zeph_ConstImage rows{reinterpret_cast<const std::uint8_t*>(noise.data()), 4, inKind.mWidth,
                                       inKind.mHeight, kZeph_BGRA_8u};
            // The noise is BGRA whatever the kind, and the conversion brings it to the frame's
            // format. It also writes the frames before any timing begins.
            QEL_ENSURE(Succeeded(Zeph_Convert(rows, WritePixels(mFrames[i]), kQuality)));
        }
    }

    // The index wraps at this cycle's own length, so cycles of different lengths can be driven by
    // one iteration number.
    const VideoFrameRef& operator[](std::size_t inIndex) const { return mFrames[inIndex % mFrames.size()]; }

private:
    std::vector<VideoFrameRef> mFrames;
};

void Measure(State& ioState, const std::function<Result(std::size_t)>& inWork)
{
    MeasureInCopies(ioState, [&](std::size_t inIndex) { QEL_ENSURE(Succeeded(inWork(inIndex))); });
}

void CrossDissolve(State& ioState)
{
    const Cycle a, b, out;
    Measure(ioState, [&](std::size_t i) {
        return Zeph_CrossDissolve(ReadPixels(a[i]), ReadPixels(b[i]), 0.3f, WritePixels(out[i]), kQuality);
    });
}

void Accumulate(State& ioState)
{
    const Cycle a, b, c, out;
    Measure(ioState, [&](std::size_t i) {
        const Zeph_WeightedImage sources[] = {
            {ReadPixels(a[i]), 0.2}, {ReadPixels(b[i]), 0.5}, {ReadPixels(c[i]), 0.3}};
        return Zeph_Accumulate(sources, WritePixels(out[i]), kQuality);
    });
}

void Layer(State& ioState, Alpha inAlpha, const LayerMotion& inMotion, RenderQuality inQuality = kQuality)
{
    const Cycle upper({inAlpha}), lower({inAlpha});
    const CutlistRenderParams params{.mWidth = kWidth,
                                     .mHeight = kHeight,
                                     .mPixelAspectRatio = kPixelAspectRatio_Square,
                                     .mPixelFormat = kBGRA,
                                     .mRenderQuality = inQuality};
    Measure(ioState, [&](std::size_t i) {
        return CompositeLayer(upper[i], inMotion, inMotion, lower[i], params) ? kResultOK : kResultFail;
    });
}

/// A layer that is drawn small has its frame reduced to half its size first, into a new frame as the media's scaler
/// makes one, and is drawn twice as large.
void ReducedLayer(State& ioState, const LayerMotion& inMotion)
{
    const Cycle whole, lower;
    const CutlistRenderParams params{.mWidth = kWidth,
                                     .mHeight = kHeight,
                                     .mPixelAspectRatio = kPixelAspectRatio_Square,
                                     .mPixelFormat = kBGRA,
                                     .mRenderQuality = kQuality};
    // Doubling the scale makes up for the halved frame: 1920 pixels at 0.4 and 960 pixels at 0.8
    // both cover 768.
    LayerMotion enlarged = inMotion;
    enlarged.mMotion.mScaleX *= 2;
    enlarged.mMotion.mScaleY *= 2;
    // Creating the half-size frame and reducing into it belong to the timed work, so the result
    // compares with drawing the whole frame directly.
    Measure(ioState, [&](std::size_t i) {
        VideoFrameRef half;
        if (const Result result =
                Nilo::CreateVideoFrame(half, kBGRA, kWidth / 2, kHeight / 2, kPixelAspectRatio_Square);
            Failed(result))
            return result;
        if (const Result result = Nilo::VideoFrameManipulators::CopyFrame(whole[i], half, kQuality); Failed(result))
            return result;
        return CompositeLayer(half, enlarged, enlarged, lower[i], params) ? kResultOK : kResultFail;
    });
}

void Copy(State& ioState, const Kind& inFrom, const Kind& inTo)
{
    const Cycle from(inFrom), to(inTo);
    Measure(ioState, [&](std::size_t i) { return Nilo::VideoFrameManipulators::CopyFrame(from[i], to[i], kQuality); });
}

/// Into the planes' own size, or straight into one reduced along both sides.
void PlanarToBGRA(State& ioState, int inReduction)
{
    const Cycle planes, out({.mWidth = kWidth / inReduction, .mHeight = kHeight / inReduction});
    Measure(ioState, [&](std::size_t i) {
        // The BGRA frame serves merely as a store of bytes. A luma plane of 2,073,600 bytes and
        // two chroma planes of 518,400 each are read from it, less than half of its 8,294,400.
        const std::uint8_t* const y = ReadPixels(planes[i]).mBase;
        const std::uint8_t* const cb = y + kWidth * kHeight;
        return Zeph_ConvertPlanar({y, cb, cb + kWidth * kHeight / 4, kWidth, kHeight, 1, 1, false, true},
                                  WritePixels(out[i]));
    });
}

void OverBlack(State& ioState)
{
    const Cycle frames({Alpha::Varying});
    Measure(ioState, [&](std::size_t i) {
        frames[i]->MarkShared();
        return CompositeFrameOverBlack(frames[i], kQuality) ? kResultOK : kResultFail;
    });
}

void NewFrame(State& ioState)
{
    // Eight frames are held at once, and iteration 8 reuses the slot of iteration 0. Letting go of
    // old frames is therefore part of what is timed.
    std::array<VideoFrameRef, 8> alive;
    Measure(ioState, [&](std::size_t i) {
        return Nilo::CreateVideoFrame(alive[i % alive.size()], kBGRA, kWidth, kHeight, kPixelAspectRatio_Square,
                                      FrameFill::OpaqueBlack);
    });
}

template <class Function>
void Add(const std::string& inName, Function inFunction)
{
    benchmark::RegisterBenchmark(("Pixels/" + inName).c_str(), inFunction)->Unit(benchmark::kMillisecond);
}

// The lambda is run for its registrations while the program's statics are initialised; the value
// itself is not read.
[[maybe_unused]] const bool kRegistered = [] {
    // The returned closures run long after this initialiser has ended, so they must capture by
    // value; references to the parameters would dangle.
    const auto layer = [](Alpha inAlpha, LayerMotion inMotion, RenderQuality inQuality = kQuality) {
        return [=](State& ioState) { Layer(ioState, inAlpha, inMotion, inQuality); };
    };
    const auto copy = [](Kind inFrom, Kind inTo) { return [=](State& ioState) { Copy(ioState, inFrom, inTo); }; };

    Add("CrossDissolve", CrossDissolve);
    Add("OverOpaque", layer(Alpha::Opaque, {{.mOpacity = 0.5f}}));
    Add("OverAlpha", layer(Alpha::Varying, {}));
    Add("HalfSize", copy({}, {.mWidth = 960, .mHeight = 540}));
    // One motion serves three benchmarks, so their results differ only by the quality or by the
    // reduction beforehand.
    const LayerMotion inset{{.mScaleX = 0.4f, .mScaleY = 0.4f, .mMotionValue1 = 10, .mOpacity = 0.8f}};
    Add("Inset", layer(Alpha::Opaque, inset));
    Add("Inset/Quality2", layer(Alpha::Opaque, inset, kRenderQuality_Low));
    Add("Inset/Reduced", [=](State& ioState) { ReducedLayer(ioState, inset); });
    Add("Rotate", layer(Alpha::Opaque, {{.mMotionValue1 = 10}}));
    Add("UYVYToBGRA", copy({.mFormat = kPixelFormat_UYVY_422_8u_709}, {}));
    Add("NewFrame", NewFrame);
    Add("PlanarToBGRA", [](State& ioState) { PlanarToBGRA(ioState, 1); });
    Add("PlanarToHalfSize", [](State& ioState) { PlanarToBGRA(ioState, 2); });
    Add("VUYAToBGRA", copy({.mFormat = kPixelFormat_VUYA_4444_8u_709}, {}));
    Add("ScaleTo720", copy({}, {.mWidth = 1280, .mHeight = 720}));
    Add("ScaleFrom720", copy({.mWidth = 1280, .mHeight = 720}, {}));
    Add("AccumulateThree", Accumulate);
    Add("OverBlack", OverBlack);
    Add("Multiply", layer(Alpha::Opaque, {.mBlendMode = kBlendMode_Multiply}));
    // The same layer as in OverOpaque, with the quality as the sole difference.
    Add("OverInLinearLight", layer(Alpha::Opaque, {{.mOpacity = 0.5f}}, kRenderQuality_Max));
    return true;
}();

} // namespace
} // namespace Bench
