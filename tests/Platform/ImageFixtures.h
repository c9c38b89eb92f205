/*
 * Gives the image tests a list of pixel formats to go through and an image in plain memory without
 * padding. TightImage describes its own vector to the Zeph routines, so it can serve as a source,
 * a destination or a byte-exact copy of a frame.
 */
#pragma once

#include "Support/Pictures.h"

namespace Testing
{

using namespace Tavi::Vocabulary;
using Nilo::ReadPixels;
using Nilo::WritePixels;
using Tavi::VideoFrameRef;

inline constexpr RenderQuality kHigh = kRenderQuality_High;

// Keeps the known formats that have a counterpart in Zeph; a result of 0 means there is none.
inline std::vector<PixelFormat> DrawableFormats()
{
    std::vector<PixelFormat> formats;
    std::ranges::copy_if(GetKnownPixelFormats(), std::back_inserter(formats),
                         [](PixelFormat inFormat) { return Nilo::QuorPixelFormatToZephPixelFormat(inFormat) != 0; });
    return formats;
}

/// An image with not a byte to spare, so that the address sanitizer sees any step outside it.
struct TightImage
{
    TightImage(int inWidth, int inHeight, PixelFormat inFormat)
        : mWidth(inWidth), mHeight(inHeight), mFormat(Nilo::QuorPixelFormatToZephPixelFormat(inFormat)),
          mBytes(Zeph_BytesOfPixels(mFormat, inWidth) * inHeight)
    {
    }

    explicit TightImage(const VideoFrameRef& inFrame)
        : TightImage(inFrame->GetBounds().Width(), inFrame->GetBounds().Height(), inFrame->GetPixelFormat())
    {
        EXPECT_EQ(Zeph_Convert(ReadPixels(inFrame), Get(), kHigh), kResultOK);
    }

    // The description points into mBytes and owns nothing, so it is good only while this image
    // lives and its vector is not reallocated.
    Zeph_Image Get() { return {mBytes.data(), Zeph_BytesOfPixels(mFormat, mWidth), mWidth, mHeight, mFormat}; }

    int mWidth;
    int mHeight;
    Zeph_PixelFormat mFormat;
    std::vector<std::uint8_t> mBytes;
};

} // namespace Testing
