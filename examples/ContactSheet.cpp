#include "ContactSheet.h"

#include "Nilo/VideoFrameManipulators.h"

#include <png.h>

#include <stdexcept>

namespace Demo
{
namespace
{

using namespace Tavi::Vocabulary;

constexpr int kTileWidth = 384;
constexpr int kTileHeight = 216;
constexpr int kGap = 8;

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
    ++mCount;
}

void ContactSheet::WritePNG(const std::string& inPath) const
{
    const Zeph_ConstImage pixels = Nilo::ReadPixels(mSheet);
    std::vector<std::uint8_t> colors;
    for (int y = 0; y < pixels.mHeight; ++y)
        for (int x = 0; x < pixels.mWidth; ++x)
            colors.insert(colors.end(), pixels.Row(y) + 4 * x, pixels.Row(y) + 4 * x + 3);

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = pixels.mWidth;
    image.height = pixels.mHeight;
    image.format = PNG_FORMAT_BGR;
    if (!png_image_write_to_file(&image, inPath.c_str(), false, colors.data(), 0, nullptr))
        throw std::runtime_error(inPath + ": " + image.message);
}

} // namespace Demo
