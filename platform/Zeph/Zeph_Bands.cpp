#include "Zeph/Bands.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace Zeph
{
namespace
{

/// What one band of the destination holds: small enough that its rows stay in the processor's cache.
constexpr std::ptrdiff_t kBandBytes = std::ptrdiff_t{128} << 10;

/// Of an even number of rows, so that both fields of an interlaced picture are in every band; in the order of memory.
/// What one thread draws once is drawn whole: a band pays only where a second pass over it finds it in the cache.
std::vector<RowBand> BandsOf(const Zeph_Image& inImage, std::size_t inPasses, bool inIsShared)
{
    if (inPasses < 2 && !inIsShared)
        return {WholeBand(inImage)};
    const std::ptrdiff_t rowBytes = std::max<std::ptrdiff_t>(std::abs(inImage.mRowBytes), 1);
    const auto rows = static_cast<std::int32_t>(std::max<std::ptrdiff_t>(kBandBytes / rowBytes & ~1, 2));
    std::vector<RowBand> bands;
    for (std::int32_t top = 0; top < inImage.mHeight; top += rows)
        bands.push_back({top, std::min(top + rows, inImage.mHeight)});
    if (Zeph_IsOriginBottomLeft(inImage.mFormat))
        std::ranges::reverse(bands);
    return bands;
}

/// Bands that threads take one at a time, each band once, until none is left.
class SharedBands
{
public:
    explicit SharedBands(std::vector<RowBand> inBands) : mBands(std::move(inBands)) {}

    std::size_t GetCount() const { return mBands.size(); }

    const RowBand* Take()
    {
        const std::size_t band = mNext.fetch_add(1, std::memory_order_relaxed);
        return band < mBands.size() ? &mBands[band] : nullptr;
    }

private:
    const std::vector<RowBand> mBands;
    std::atomic<std::size_t> mNext = 0;
};

/// Runs inWork on the calling thread, and with helpers on theirs too when there is more than one band to share.
void ShareBands(const SharedBands& inBands, const Zeph_Helpers& inHelpers, const std::function<void()>& inWork)
{
    if (inHelpers && inBands.GetCount() > 1)
        inHelpers(static_cast<unsigned>(inBands.GetCount() - 1), inWork);
    else
        inWork();
}

/// Draws the bands that it takes, with the drawings themselves or with copies of its own.
class BandDrawer
{
public:
    BandDrawer(SharedBands& ioBands, std::span<const PartDrawingPtr> inDrawings)
        : mBands(ioBands), mDrawings(inDrawings)
    {
    }

    void DrawAll() const
    {
        while (const RowBand* band = mBands.Take())
            Draw(*band, mDrawings);
    }

    /// A share that comes too late to find a band copies nothing.
    void DrawShare() const
    {
        const RowBand* band = mBands.Take();
        if (!band)
            return;
        std::vector<PartDrawingPtr> own;
        for (const PartDrawingPtr& drawing : mDrawings)
            own.push_back(drawing->Copy());
        do
            Draw(*band, own);
        while ((band = mBands.Take()));
    }

private:
    static void Draw(const RowBand& inBand, std::span<const PartDrawingPtr> inDrawings)
    {
        for (const PartDrawingPtr& drawing : inDrawings)
            drawing->Draw(inBand);
    }

    SharedBands& mBands;
    std::span<const PartDrawingPtr> mDrawings;
};

} // namespace

void ForEachBand(const Zeph_Image& inDestination, const Zeph_Helpers& inHelpers,
                 const std::function<void(const RowBand&)>& inWork)
{
    SharedBands bands(BandsOf(inDestination, 1, bool(inHelpers)));
    ShareBands(bands, inHelpers, [&] {
        while (const RowBand* band = bands.Take())
            inWork(*band);
    });
}

void DrawInBands(std::span<const PartDrawingPtr> inDrawings, const Zeph_Image& inDestination,
                 const Zeph_Helpers& inHelpers)
{
    SharedBands bands(BandsOf(inDestination, inDrawings.size(), bool(inHelpers)));
    const BandDrawer drawer(bands, inDrawings);
    if (inHelpers && bands.GetCount() > 1)
        ShareBands(bands, inHelpers, [&] { drawer.DrawShare(); });
    else
        drawer.DrawAll();
}

} // namespace Zeph
