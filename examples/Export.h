#pragma once

#include "host/Sequence.h"

#include <functional>

namespace Demo
{

/// How the frames are asked for: of a Korv::RenderFrame, or with Korv::InitiateRender of a source of the sequence.
enum class RenderPath
{
    RenderFrame,
    InitiateRender
};

struct ExportSettings
{
    std::int64_t mFrameCount = 0;
    Tavi::Vocabulary::Rect mSize;
    Tavi::Vocabulary::RenderQuality mQuality = Tavi::Vocabulary::kRenderQuality_High;
    std::int64_t mLoopLength = mFrameCount; ///< After so many frames the sequence starts over.
    RenderPath mPath = RenderPath::RenderFrame;
};

using FrameUser = std::function<void(std::int64_t inNumber, const Tavi::VideoFrameRef& inFrame)>;

/// Renders in BGRA 8-bit with several frames in flight, and hands them over in order, on the calling thread. A frame
/// that fails throws std::runtime_error.
void Export(const Host::SequenceRef& inSequence, const ExportSettings& inSettings, const FrameUser& inUse);

} // namespace Demo
