/*
 * Wraps a frame reference in a heap object and hands out the address of its mSelf, so one
 * dereference of a handle gives the object. Each handle made must be disposed of once, which drops
 * its reference.
 */
#include "Nilo/Zpix.h"

#include "Nilo/VideoFrame.h"

#include <new>

struct Korv::Zpix
{
    // Holds the object's own address, so a Zpix must not be copied or moved.
    Zpix* mSelf = this; ///< What the handle points at.
    Tavi::VideoFrameRef mFrame;
};

namespace Nilo
{

using Korv::Zpix;
using Korv::ZpixHandle;

ZpixHandle NewZpixFromVideoFrame(const Tavi::VideoFrameRef& inFrame) noexcept
{
    Zpix* const zpix = inFrame ? new (std::nothrow) Zpix{.mFrame = inFrame} : nullptr;
    return zpix ? &zpix->mSelf : nullptr;
}

void DisposeZpixFromVideoFrame(ZpixHandle inHandle) noexcept
{
    if (inHandle)
        delete *inHandle;
}

Tavi::VideoFrameRef GetZpixHandFrameMapping(ZpixHandle inHandle)
{
    return inHandle && *inHandle ? (*inHandle)->mFrame : nullptr;
}

Tavi::VideoFrameRef GetVideoFrameFromZpix(ZpixHandle inHandle)
{
    const Tavi::VideoFrameRef frame = GetZpixHandFrameMapping(inHandle);
    if (frame)
        frame->MarkShared();
    return frame;
}

Tavi::VideoFrameRef MakeZpixWriteable(ZpixHandle ioHandle)
{
    // A reference, so that later users of the handle get the copy too.
    Tavi::VideoFrameRef& frame = (*ioHandle)->mFrame;
    frame = MakeWriteableVideoFrame(frame, kRenderQuality_High);
    return frame;
}

} // namespace Nilo
