/*
 * Checks the arguments of the public picture operations and hands the work to the vector routines,
 * or to the general ones where those answer false or null. Run turns refused arguments and a lack
 * of memory into a Result. Scaling and deinterlacing meet in Zeph_ScaleField, which works out one
 * filter across and one down for Resample. The motion calls meet in Zeph_MotionStack, which
 * prepares a list of drawings and then has them drawn band by band. Zeph_Accumulation alone keeps
 * state between calls: its sums and the weight added so far.
 */
#include "Zeph/Zeph.h"

#include "Zeph/Bands.h"
#include "Zeph/General.h"
#include "Zeph/Planar.h"
#include "Zeph/Vector.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

using namespace Zeph;
using OLT::Result;

namespace
{

bool IsSupported(Zeph_PixelFormat inFormat)
{
    // The flags are taken off so that the bare layout is left to compare. The two packed layouts
    // must be YUV and not reversed, and their alpha flags are not looked at. The others need
    // exactly one alpha flag: 8u with both straight and premultiplied is refused, as is 8u with
    // neither.
    const Zeph_PixelFormat alpha = inFormat & (kZeph_StraightAlpha | kZeph_PremultipliedAlpha);
    const Zeph_PixelFormat layout = inFormat & ~(alpha | kZeph_YUV | kZeph_BT709 | kZeph_Reversed | kZeph_Linear);
    if (layout == kZeph_UYVY || layout == kZeph_YUYV)
        return (inFormat & (kZeph_YUV | kZeph_Reversed)) == kZeph_YUV;
    return (layout == kZeph_8u || layout == kZeph_16u || layout == kZeph_32f) && std::has_single_bit(alpha);
}

/// An image may have no rows, as the lower field of a single row has none.
bool IsValid(const Zeph_ConstImage& inImage)
{
    return inImage.mBase && inImage.mWidth > 0 && inImage.mHeight >= 0 && IsSupported(inImage.mFormat);
}

// The formats may differ; callers that need one format compare it themselves.
bool AreOfOneSize(const Zeph_ConstImage& inA, const Zeph_ConstImage& inB)
{
    return IsValid(inA) && IsValid(inB) && inA.mWidth == inB.mWidth && inA.mHeight == inB.mHeight;
}

bool HasPlanes(const Zeph_PlanarImage& inImage)
{
    // Each shift may be 0 or 1. The two are joined by OR and any bit above the lowest refuses
    // them: 1 and 0 give 1 and pass, 2 and 0 give 2 and fail, and a negative shift fails by its
    // high bits.
    const bool hasKnownSampling = ((inImage.mChromaShiftX | inImage.mChromaShiftY) & ~1) == 0;
    return inImage.mY && inImage.mCb && inImage.mCr && hasKnownSampling;
}

// The arguments are judged before Run is entered, and inWork is not called when they fail, so it
// may rely on them. Only std::bad_alloc becomes a Result; another exception would pass through to
// the caller.
template <class Work>
Result Run(bool inArgumentsAreValid, Work inWork)
{
    if (!inArgumentsAreValid)
        return OLT::kResultFail;
    try
    {
        inWork();
        return OLT::kResultOK;
    }
    catch (const std::bad_alloc&)
    {
        return OLT::kResultOutOfMemory;
    }
}

// Both images must have the same format and size, for only inSource's are looked at. memmove lets
// a row be copied onto itself.
void CopyPixels(const Zeph_ConstImage& inSource, const Zeph_Image& inDestination)
{
    const std::ptrdiff_t size = Zeph_BytesOfPixels(inSource.mFormat, inSource.mWidth);
    // One move serves only when neither image has gaps between its rows. Padded rows, rows stored
    // upwards and a source with mRowBytes of 0, which repeats a single row, go row by row, and
    // padding in the destination is left alone.
    if (inSource.mRowBytes == size && inDestination.mRowBytes == size)
        std::memmove(inDestination.mBase, inSource.mBase, size * inSource.mHeight);
    else
        for (std::int32_t row = 0; row < inSource.mHeight; ++row)
            std::memmove(inDestination.mBase + row * inDestination.mRowBytes, inSource.mBase + row * inSource.mRowBytes,
                         size);
}

void Convert(const Zeph_ConstImage& inSource, const Zeph_Image& inDestination)
{
    if (inSource.mFormat == inDestination.mFormat)
        CopyPixels(inSource, inDestination);
    else if (!Vector::Convert(inSource, inDestination))
        General::Convert(inSource, inDestination);
}

Result ChangeAlpha(const Zeph_Image& inImage, AlphaChange inChange)
{
    // Colours that are multiplied by alpha are not divided by it first.
    const Zeph_Image asStored = inImage.WithAlpha(kZeph_StraightAlpha);
    // Packed layouts hold no alpha, so for them the answer is OK and nothing is written.
    return Run(IsValid(asStored), [&] {
        if (!(asStored.mFormat & kZeph_Packed) && !Vector::ChangeAlpha(asStored, inChange))
            General::ChangeAlpha(asStored, inChange);
    });
}

void Resample(const Zeph_ConstImage& inSource, const Filter& inAcross, const Filter& inDown,
              const Zeph_Image& inDestination)
{
    // When neither filter changes the size or place of the pixels, only the format can differ, and
    // Convert spares the filtering.
    if (inAcross.Divides(1) && inDown.Divides(1))
        Convert(inSource, inDestination);
    else if (!Vector::Resample(inSource, inAcross, inDown, inDestination))
        General::Resample(inSource, inAcross, inDown, inDestination);
}

// The width is in source pixels. At full quality a step of 3 averages over 3 of them, and a step
// of 0.5, an enlargement, still uses 1. Quick scaling uses 1 whatever the step, save for a step of
// exactly 2, which keeps its width of 2.
Filter::Box ScalingBox(double inStart, double inStep, RenderQuality inQuality)
{
    return {inStart, inStep, SamplesQuickly(inQuality) && inStep != 2 ? 1 : std::max(inStep, 1.0)};
}

/// How a field's rows lie in their picture: row position p is at height mStart + p × mStep.
struct FieldGeometry
{
    // Positions count from the top edge of a row, so a row's centre lies at its number plus a
    // half. The upper field's first row has its centre at -0.5 + 0.5 × 2 = 0.5, the centre of
    // picture row 0; the lower field's at 0.5 + 0.5 × 2 = 1.5, that of picture row 1.
    explicit FieldGeometry(Field inField)
        : mStart(inField == kField_Both    ? 0
                 : inField == kField_Upper ? -0.5
                                           : 0.5),
          mStep(inField == kField_Both ? 1 : 2)
    {
    }

    double mStart;
    double mStep;
};

Rect AsRect(const RowBand& inBand, const Zeph_ConstImage& inImage)
{
    return {0, inBand.mTop, inImage.mWidth, inBand.mBottom};
}

/// Copies the rows of the image below a stack into its destination, or makes them there, before the layers are drawn
/// over them.
class BelowDrawing final : public CopyableDrawing<BelowDrawing>
{
public:
    BelowDrawing(const Zeph_ConstImage& inBelow, const Zeph_RowSource* inRows, const Zeph_Image& inDestination)
        : mBelow(inBelow), mRows(inRows), mDestination(inDestination)
    {
    }

    void Draw(const RowBand& inBand) override
    {
        const Rect rows = AsRect(inBand, mDestination);
        // Made rows go straight into the destination. mBelow's pixels are not read then, so its
        // base may still be null.
        if (mRows)
            mRows->MakeRows(inBand.mTop, mDestination.Area(rows));
        else
            CopyPixels(mBelow.Area(rows), mDestination.Area(rows));
    }

private:
    Zeph_ConstImage mBelow;
    // Not owned, so it must outlive the drawing. Null when mBelow's own pixels are to be copied.
    const Zeph_RowSource* mRows;
    Zeph_Image mDestination;
};

/// A picture whose pixels are not made may have no base yet: it is described by its size and format alone.
bool IsDescribed(const Zeph_ConstImage& inImage, const Zeph_RowSource* inRows)
{
    return inRows ? inImage.mWidth > 0 && inImage.mHeight >= 0 && IsSupported(inImage.mFormat) : IsValid(inImage);
}

/// Whether a layer whose source's rows are made draws of them the whole picture, pixel for pixel, in a run of shifts.
bool DrawsWholeRows(const Zeph_Layer& inLayer, const Shift& inShift)
{
    // Placing may cut the source down to the part that shows. A cut at the left or top moves the
    // base, and one at the right or bottom changes the size, so all three are compared.
    const Zeph_ConstImage& whole = inLayer.mSource;
    return inLayer.mSourceRows && inShift.mSource.mBase == whole.mBase && inShift.mSource.mWidth == whole.mWidth &&
           inShift.mSource.mHeight == whole.mHeight;
}

/// The layer with its source's pixels made, and in their place.
Zeph_Layer WithSourceMade(Zeph_Layer inLayer)
{
    // The layer is a copy, so the caller's keeps its row source. The one returned has none, and
    // passing it through here again changes nothing.
    if (inLayer.mSourceRows)
        inLayer.mSource.mBase = std::exchange(inLayer.mSourceRows, nullptr)->MakeWhole();
    return inLayer;
}

/// Each run of layers that shift in normal mode over one and the same area is drawn as one where it can be. The first
/// drawing starts from the image below, rather than from a copy of it, when it covers all of the destination. A source
/// whose rows are made is made whole before any drawing that cannot make its rows as it goes is prepared.
std::vector<PartDrawingPtr> PrepareDrawings(std::span<const Zeph_StackedLayer> inLayers,
                                            const std::optional<Zeph_ConstImage>& inBelow,
                                            const Zeph_RowSource* inBelowRows, const Zeph_Image& inDestination)
{
    std::vector<PartDrawingPtr> drawings;
    std::optional<Zeph_ConstImage> below = inBelow; ///< Until a drawing takes it over.
    // Takes a Shift or a Warp alike. A null from the vector routines sends the part to the general
    // ones.
    const auto prepare = [&](const auto& inPart, float inOpacity, BlendMode inMode) {
        PartDrawingPtr drawing = Vector::Prepare(inPart, inOpacity, inMode);
        drawings.push_back(drawing ? std::move(drawing) : General::Prepare(inPart, inOpacity, inMode));
    };
    // The source must have its pixels by now, so callers pass the layer through WithSourceMade. A
    // layer may be placed as a shift, as warps, or as nothing at all, in which case no drawing is
    // added.
    const auto prepareLayer = [&](const Zeph_Layer& inLayer, BlendMode inMode) {
        const Placement placement = PlaceLayer(inLayer);
        const float opacity = std::min(inLayer.mOpacity, 1.0f);
        if (placement.mShift)
            prepare(*placement.mShift, opacity, inMode);
        for (const Warp& warp : placement.mWarps)
            prepare(warp, opacity, inMode);
    };

    // Shifts waiting to be drawn as one, in the order given and over one area. Entry i here
    // belongs to entry i of runLayers, so the two are filled and cleared together.
    std::vector<Vector::ShiftLayer> run;
    std::vector<Zeph_Layer> runLayers; ///< As they were given, to be drawn one by one when the run cannot be one.
    // Turns the waiting shifts into one drawing or, failing that, into a drawing for each part of
    // each layer, and leaves the run empty for the next. Does nothing when none wait.
    const auto endRun = [&](bool inIsLast) {
        if (run.empty())
            return;
        const Zeph_Image& destination = run.front().mShift.mDestination;
        // Only the very first drawing may start from the image below, since later ones must see
        // what was drawn before them. It must also cover the whole destination, or the pixels
        // outside its area would never receive that image.
        const bool takesBelow = drawings.empty() && below &&
                                run.front().mShift.mArea == Rect::OfSize(destination.mWidth, destination.mHeight);
        // A lone shift gains nothing from a joint drawing unless it takes the image below, so
        // otherwise it goes to prepareLayer.
        PartDrawingPtr drawing =
            run.size() > 1 || takesBelow
                ? Vector::Prepare(run, takesBelow ? below : std::nullopt, takesBelow ? inBelowRows : nullptr, inIsLast)
                : nullptr;
        // Given up only once the joint drawing exists. If the vector routines refuse, the image is
        // still here to be laid down by a BelowDrawing.
        if (drawing && takesBelow)
            below.reset();
        if (drawing)
            drawings.push_back(std::move(drawing));
        else
            for (const Zeph_Layer& layer : runLayers)
                prepareLayer(WithSourceMade(layer), kBlendMode_Normal);
        run.clear();
        runLayers.clear();
    };

    for (const auto& [given, mode] : inLayers)
    {
        // A visible area would place a source that has no base yet at an offset from nothing.
        const Zeph_Layer layer = given.mVisibleArea && given.mSourceRows ? WithSourceMade(given) : given;
        const Placement placement = PlaceLayer(layer);
        // A placement that also has warps cannot join a run, nor can a blend mode other than
        // normal.
        const bool isShift = mode == kBlendMode_Normal && placement.mShift && placement.mWarps.empty();
        if (!isShift || (!run.empty() && placement.mShift->mArea != run.front().mShift.mArea))
            endRun(false);
        if (isShift && (!layer.mSourceRows || DrawsWholeRows(layer, *placement.mShift)))
        {
            // Opacity is capped as prepareLayer caps it, so a layer looks the same drawn either
            // way.
            run.push_back({*placement.mShift, std::min(layer.mOpacity, 1.0f), layer.mSourceRows});
            runLayers.push_back(layer);
            continue;
        }
        prepareLayer(WithSourceMade(layer), mode);
    }
    // Only this call may say that the drawing is the stack's last, which lets it store its rows
    // past the caches.
    endRun(true);
    // No drawing has taken the image over, so it goes in at the front, under the layers. Two
    // shifts covering the destination that are drawn as one need no such step; a first layer that
    // is a warp does.
    if (below)
        drawings.insert(drawings.begin(), std::make_unique<BelowDrawing>(*below, inBelowRows, inDestination));
    return drawings;
}

} // namespace

Result Zeph_Convert(const Zeph_ConstImage& inSource, const Zeph_Image& inDestination, RenderQuality)
{
    return Run(AreOfOneSize(inSource, inDestination), [&] { Convert(inSource, inDestination); });
}

Result Zeph_ConvertPlanar(const Zeph_PlanarImage& inSource, const Zeph_Image& inDestination)
{
    // A reduction of 0 means that the destination's size cannot be had from this source, and the
    // call is refused.
    const bool fits = ReductionOf(inSource, inDestination.mWidth, inDestination.mHeight) != 0;
    return Run(HasPlanes(inSource) && fits && IsValid(inDestination), [&] {
        if (!Vector::ConvertPlanar(inSource, inDestination))
            General::ConvertPlanar(inSource, inDestination);
    });
}

Result Zeph_ConvertPlanarRows(const Zeph_PlanarImage& inSource, std::int32_t inHeight, std::int32_t inTop,
                              const Zeph_Image& inRows)
{
    // inRows holds only some of the rows, so the reduction is worked out from inHeight, the height
    // of the whole reduced picture.
    const std::int32_t reduction = ReductionOf(inSource, inRows.mWidth, inHeight);
    // With an inHeight of 540 and an inTop of 400, up to 140 rows are accepted.
    const bool isInside = inTop >= 0 && inRows.mHeight <= inHeight - inTop;
    return Run(HasPlanes(inSource) && reduction != 0 && isInside && IsValid(inRows), [&] {
        // The false has the rows stored through the caches, unlike those of a whole picture.
        if (!Vector::ConvertPlanar(inSource, reduction, inTop, inRows, false))
            General::ConvertPlanar(inSource, reduction, inTop, inRows);
    });
}

Result Zeph_ScaleConvert(const Zeph_ConstImage& inSource, Field inSourceField, const Zeph_Image& inDestination,
                         RenderQuality inQuality)
{
    // The field is treated as a picture of its own, without the half-row offset that
    // Zeph_ScaleField allows for: the upper 540 rows of 1080 are spread over the whole
    // destination. A single row is taken whole, as its lower field would be empty.
    const Zeph_ConstImage rows = inSource.mHeight > 1 ? inSource.FieldRows(inSourceField) : inSource;
    return Zeph_ScaleField(rows, kField_Both, inDestination, kField_Both, inQuality);
}

Result Zeph_ScaleField(const Zeph_ConstImage& inSource, Field inSourceField, const Zeph_Image& inDestination,
                       Field inDestinationField, RenderQuality inQuality)
{
    if (!IsValid(inSource) || !IsValid(inDestination))
        return OLT::kResultFail;
    const Field sourceField = inSource.mHeight > 1 ? inSourceField : kField_Both;
    const Zeph_ConstImage source = inSource.FieldRows(sourceField);
    const Zeph_Image destination = inDestination.FieldRows(inDestinationField);
    // The lower field of a single row has nothing to write, which counts as success. Leaving here
    // also keeps stepY from being divided by a height of 0.
    if (destination.mHeight == 0)
        return OLT::kResultOK;

    return Run(source.mHeight > 0, [&] {
        const FieldGeometry from(sourceField);
        const FieldGeometry to(inDestinationField);
        // The steps compare whole pictures, not fields; FieldGeometry brings in the spacing of the
        // fields' rows.
        const double stepX = static_cast<double>(inSource.mWidth) / inDestination.mWidth;
        const double stepY = static_cast<double>(inSource.mHeight) / inDestination.mHeight;
        // A destination row position is turned into a height in its picture, scaled to the source
        // picture, then turned back into a row position of the source field. From upper to lower
        // field at equal size the start is (0.5 + 0.5) / 2 = 0.5 and the step 2 / 2 = 1, so each
        // new row falls half way between two source rows.
        const auto down =
            ScalingBox((to.mStart * stepY - from.mStart) / from.mStep, to.mStep * stepY / from.mStep, inQuality);
        Resample(source, Filter(source.mWidth, destination.mWidth, ScalingBox(0, stepX, inQuality)),
                 Filter(source.mHeight, destination.mHeight, down), destination);
    });
}

Result Zeph_VerticalConvolve(const Zeph_ConstImage& inSource, const Zeph_Image& inDestination)
{
    return Run(AreOfOneSize(inSource, inDestination) && inSource.mHeight > 0, [&] {
        // The width is left as it is, while a box two rows high blends each row with its
        // neighbours and keeps their number.
        Resample(inSource, Filter::Reduction(inSource.mWidth, 1),
                 Filter(inSource.mHeight, inSource.mHeight, {.mWidth = 2}), inDestination);
    });
}

Result Zeph_FillWithColor(const Zeph_Image& inDestination, std::uint32_t inColor)
{
    return Run(IsValid(inDestination), [&] {
        // An image without rows must be left here, since the next steps write its first row.
        if (inDestination.mHeight == 0)
            return;
        const std::vector<std::uint32_t> colors(inDestination.mWidth, inColor);
        Zeph_Image row = inDestination;
        row.mHeight = 1;
        // The colour is converted once, into the first row. That row, with a row step of 0, then
        // serves as the source for the whole image, and as the formats now match it is merely
        // copied, the first time onto itself.
        Convert({reinterpret_cast<const std::uint8_t*>(colors.data()), 0, row.mWidth, 1, kZeph_BGRA_8u}, row);
        Convert({row.mBase, 0, row.mWidth, inDestination.mHeight, row.mFormat}, inDestination);
    });
}

Result Zeph_Deinterlace(const Zeph_Image& inImage, Field inKeptField, RenderQuality inQuality)
{
    // Working in place is possible because, in a picture of two or more rows, those read and those
    // written belong to different fields.
    return Zeph_DeinterlaceCopy(inImage, inKeptField, inImage, inQuality);
}

Result Zeph_DeinterlaceCopy(const Zeph_ConstImage& inSource, Field inSourceField, const Zeph_Image& inDestination,
                            RenderQuality inQuality)
{
    if (inSourceField != kField_Upper && inSourceField != kField_Lower)
        return OLT::kResultFail;
    // Only the rows of the other field are written; the destination's rows of inSourceField stay
    // as they were. Both fields together have no other, hence the check above.
    return Zeph_ScaleField(inSource, inSourceField, inDestination, Zeph_OtherField(inSourceField), inQuality);
}

Result Zeph_CrossDissolve(const Zeph_ConstImage& inA, const Zeph_ConstImage& inB, float inShareOfB,
                          const Zeph_Image& inDestination, RenderQuality inQuality, const Zeph_Helpers& inHelpers)
{
    // A share of 0.25 gives weights of 0.75 and 0.25; a share beyond 0 to 1 gives one picture
    // alone.
    const double share = std::clamp(inShareOfB, 0.0f, 1.0f);
    const Zeph_WeightedImage sources[] = {{inA, 1 - share}, {inB, share}};
    return Zeph_Accumulate(sources, inDestination, inQuality, inHelpers);
}

Result Zeph_Accumulate(std::span<const Zeph_WeightedImage> inSources, const Zeph_Image& inDestination, RenderQuality,
                       const Zeph_Helpers& inHelpers)
{
    // Sources may be larger than the destination; what lies beyond its width and height is not
    // used.
    const auto isUsable = [&](const Zeph_WeightedImage& inSource) {
        return IsValid(inSource.mImage) && std::isfinite(inSource.mWeight) &&
               inSource.mImage.mWidth >= inDestination.mWidth && inSource.mImage.mHeight >= inDestination.mHeight;
    };
    // Each row is the sum of the sources' same rows, so the rows of a band are those of the whole.
    const auto accumulate = [&](const RowBand& inBand) {
        // Each band cuts its own copies of the sources, since inSources is shared by the bands.
        std::vector<Zeph_WeightedImage> sources(inSources.begin(), inSources.end());
        for (Zeph_WeightedImage& source : sources)
            source.mImage = source.mImage.Area({0, inBand.mTop, source.mImage.mWidth, inBand.mBottom});
        const Zeph_Image destination = inDestination.Area(AsRect(inBand, inDestination));
        if (!Vector::Accumulate(sources, destination))
            General::Accumulate(sources, destination);
    };
    return Run(IsValid(inDestination) && !inSources.empty() && std::ranges::all_of(inSources, isUsable),
               [&] { ForEachBand(inDestination, inHelpers, accumulate); });
}

// Whether the vector or the general routines keep the sums is settled here for good, because Add
// and Write must agree on who reads and writes them.
Zeph_Accumulation::Zeph_Accumulation(std::int32_t inWidth, std::int32_t inHeight, Zeph_PixelFormat inFormat)
    : mSums(std::make_unique<Sums>(inWidth, inHeight, inFormat, Vector::CanSum(inWidth, inFormat)))
{
}

// Defined here, where Sums is a complete type, as std::unique_ptr needs in order to delete it.
Zeph_Accumulation::~Zeph_Accumulation() = default;

Result Zeph_Accumulation::Add(std::span<const Zeph_WeightedImage> inSources)
{
    // The little above 1 leaves room for rounding when weights meant to make 1 are added up.
    constexpr double kMostTotalWeight = 1.0001;
    // Summed apart and stored only when every source passes, so a refused call leaves the
    // accumulation unchanged. With 0.5 already added, weights of 0.3 and 0.4 would make 1.2: the
    // call fails and mTotalWeight stays 0.5. A weight that is not a number fails the comparisons
    // too.
    double totalWeight = mTotalWeight;
    const auto isUsable = [&](const Zeph_WeightedImage& inSource) {
        totalWeight += inSource.mWeight;
        return IsValid(inSource.mImage) && inSource.mImage.mWidth >= mSums->GetWidth() &&
               inSource.mImage.mHeight >= mSums->GetHeight() && inSource.mWeight >= 0 &&
               totalWeight <= kMostTotalWeight;
    };
    return Run(std::ranges::all_of(inSources, isUsable), [&] {
        mTotalWeight = totalWeight;
        if (inSources.empty())
            return;
        if (mSums->mIsVector)
            Vector::AddToSums(inSources, *mSums);
        else
            General::AddToSums(inSources, *mSums);
    });
}

Result Zeph_Accumulation::Write(const Zeph_Image& inDestination) const
{
    // Nothing is scaled or converted here, so size and format must be those given at construction.
    // The sums are only read, and more sources may be added after a Write.
    const bool fits = IsValid(inDestination) && inDestination.mWidth == mSums->GetWidth() &&
                      inDestination.mHeight == mSums->GetHeight() && inDestination.mFormat == mSums->mFormat;
    return Run(fits && mSums->mIsStarted, [&] {
        if (mSums->mIsVector)
            Vector::WriteSums(*mSums, inDestination);
        else
            General::WriteSums(*mSums, inDestination);
    });
}

Result Zeph_CompositeToBlack(const Zeph_ConstImage& inSource, const Zeph_Image& inDestination, float inOpacity,
                             RenderQuality)
{
    // std::clamp cannot bring a NaN into range, so it is refused beforehand.
    return Run(AreOfOneSize(inSource, inDestination) && !std::isnan(inOpacity), [&] {
        const float opacity = std::clamp(inOpacity, 0.0f, 1.0f);
        if (!Vector::Flatten(inSource, inDestination, opacity))
            General::Flatten(inSource, inDestination, opacity);
    });
}

Result Zeph_CompositeToBlackAndTestSourceAlpha(const Zeph_ConstImage& inSource, const Zeph_Image& inDestination,
                                               bool& outSourceHadAlpha, RenderQuality inQuality)
{
    // Tested before compositing, which would overwrite the alpha if both images share their
    // memory.
    outSourceHadAlpha = Zeph_IsAlphaInUse(inSource);
    return Zeph_CompositeToBlack(inSource, inDestination, 1.0f, inQuality);
}

Result Zeph_UnPremultiplyAgainstMatteColor(const Zeph_ConstImage& inSource, const Zeph_Image& inDestination,
                                           std::uint32_t inMatte, RenderQuality)
{
    // No vector routine exists for this, so the general one does it for any format.
    return Run(AreOfOneSize(inSource, inDestination),
               [&] { General::RemoveMatte(inSource, inDestination, Pixel::FromARGB(inMatte)); });
}

bool Zeph_IsAlphaInUse(const Zeph_ConstImage& inImage)
{
    if (!IsValid(inImage) || inImage.mFormat & kZeph_Packed)
        return false;
    // An empty answer means that the vector routines do not know the format, which is not the same
    // as false.
    const std::optional<bool> answer = Vector::IsAlphaInUse(inImage);
    return answer ? *answer : General::IsAlphaInUse(inImage);
}

Result Zeph_MakeAlphaOpaque(const Zeph_Image& inImage)
{
    return ChangeAlpha(inImage, AlphaChange::MakeOpaque);
}

Result Zeph_InvertAlpha(const Zeph_Image& inImage)
{
    return ChangeAlpha(inImage, AlphaChange::Invert);
}

Result Zeph_Motion(const Zeph_Layer& inLayer)
{
    return Zeph_MotionWithBlendMode(inLayer, kBlendMode_Normal);
}

Result Zeph_MotionWithBlendMode(const Zeph_Layer& inLayer, BlendMode inMode)
{
    const Zeph_StackedLayer layers[] = {{inLayer, inMode}};
    return Zeph_MotionStack(layers);
}

Result Zeph_MotionStack(std::span<const Zeph_StackedLayer> inLayers, const std::optional<Zeph_ConstImage>& inBelow,
                        const Zeph_Helpers& inHelpers, const Zeph_RowSource* inBelowRows)
{
    const Zeph_Image destination = inLayers.empty() ? Zeph_Image{} : inLayers.front().mLayer.mDestination;
    // The layers are drawn together, band by band, into one image, so all must name the very same
    // destination: base, row step, size and format.
    const auto isDrawable = [&](const Zeph_StackedLayer& inLayer) {
        const bool isKnownMode = inLayer.mMode <= kBlendMode_Add || inLayer.mMode == kBlendMode_Normal;
        const Zeph_Image& own = inLayer.mLayer.mDestination;
        return IsDescribed(inLayer.mLayer.mSource, inLayer.mLayer.mSourceRows) && IsValid(own) && isKnownMode &&
               own.mBase == destination.mBase && own.mRowBytes == destination.mRowBytes &&
               AreOfOneSize(own, destination) && own.mFormat == destination.mFormat;
    };
    // The image below is copied without conversion, so it needs the destination's size and format.
    // An empty stack has no destination, and an image below it is refused.
    const bool isBelowUsable =
        !inBelow ||
        (IsDescribed(*inBelow, inBelowRows) && IsValid(destination) && inBelow->mWidth == destination.mWidth &&
         inBelow->mHeight == destination.mHeight && inBelow->mFormat == destination.mFormat);
    return Run(std::ranges::all_of(inLayers, isDrawable) && isBelowUsable, [&] {
        // The whole list is prepared before the first band is drawn, so running out of memory
        // while preparing leaves the destination as it was.
        DrawInBands(PrepareDrawings(inLayers, inBelow, inBelowRows, destination), destination, inHelpers);
    });
}
