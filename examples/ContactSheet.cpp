/*
 * Scales frames into the tiles of one sheet, which gets its full size and a black background at
 * the start. The count of frames added so far decides the next tile.
 */
#include "ContactSheet.h"

#include "Nilo/VideoFrameManipulators.h"

#include <stdexcept>

namespace Demo
{
namespace
{

using namespace Tavi::Vocabulary;

constexpr int kTileWidth = 384;
constexpr int kTileHeight = 216;
constexpr int kGap = 8;

// Tile 0 starts at 8 and, at a width of 384, tile 1 at 400. Given the number of tiles, it yields
// the sheet's size, closing gap included: 3 columns make 1184.
int TileStart(int inIndex, int inTileSize)
{
    return kGap + inIndex * (inTileSize + kGap);
}

} // namespace

ContactSheet::ContactSheet(int inColumns, int inRows) : mColumns(inColumns)
{
    if (Failed(Nilo::CreateVideoFrame(mSheet, kPixelFormat_BGRA_4444_8u, TileStart(inColumns, kTileWidth),
                                      TileStart(inRows, kTileHeight), kPixelAspectRatio_Square,
                                      Nilo::FrameFill::OpaqueBlack)))
        throw std::runtime_error("the contact sheet cannot be made");
}

void ContactSheet::Add(const Tavi::VideoFrameRef& inFrame)
{
    const int left = TileStart(mCount % mColumns, kTileWidth);
    const int top = TileStart(mCount / mColumns, kTileHeight);
    const Rect tile{left, top, left + kTileWidth, top + kTileHeight};
    if (Failed(
            Nilo::VideoFrameManipulators::CopyRect(inFrame, inFrame->GetBounds(), mSheet, tile, kRenderQuality_High)))
        throw std::runtime_error("a frame cannot be added to the contact sheet");
    // Counted after the copy, so a frame that fails leaves its tile to the next one.
    ++mCount;
}

} // namespace Demo
