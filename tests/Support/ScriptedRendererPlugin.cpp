/*
 * Plays an accelerated renderer plug-in from a script, without a library on disk. The host asks
 * GetFunction for the entry point, and Entry then passes start-up to StartUp and the calls about a
 * sequence to Answer. Start-up, begin and render results come from the script, while begin,
 * render, cancel, end and shutdown are noted as text for TakeCalls. The notes and the last
 * sequence and render are shared under mMutex, so the host may call from other threads than the
 * test's.
 */
#include "Support/ScriptedRendererPlugin.h"

#include "Korv/Vistrel.h"
#include "Nilo/Zpix.h"
#include "Support/QueueDoubles.h"

#include <cstring>

namespace Testing
{
namespace
{

/// An entry point is a plain function, and learns whose it is only from the data that start-up leaves.
ScriptedRendererPlugin* sBeingLoaded = nullptr;

} // namespace

void* ScriptedRendererPlugin::GetFunction(const std::u16string& inName)
{
    // The last moment at which the object is known before start-up, so no other scripted plug-in
    // may be looked up until this one has started.
    sBeingLoaded = this;
    return inName == u"xRendererEntry" ? reinterpret_cast<void*>(Entry) : nullptr;
}

std::int32_t ScriptedRendererPlugin::Entry(std::int32_t inSelector, AcceleratedRendererRecord* ioRecord, void* ioParam1,
                                           void* ioParam2)
{
    EXPECT_EQ(+ioRecord->mVersion, 5);
    // The host must give the module its ID between start-up and the next call, and not sooner.
    EXPECT_EQ(ioRecord->mModuleID == 0, inSelector == kAcceleratedRendererSelector_Startup);
    if (inSelector == kAcceleratedRendererSelector_Startup)
    {
        ioRecord->mPrivateData = sBeingLoaded;
        return sBeingLoaded->StartUp(*static_cast<AcceleratedRendererStartupInfo*>(ioParam1));
    }

    // After start-up the object comes from the record, so several loaded plug-ins do not get mixed
    // up.
    auto* const self = static_cast<ScriptedRendererPlugin*>(ioRecord->mPrivateData);
    if (inSelector != kAcceleratedRendererSelector_Shutdown)
        return self->Answer(inSelector, *static_cast<AcceleratedSequenceInfo*>(ioParam1), ioParam2);
    self->Note("shutdown");
    return 0;
}

/// The name fills its field, without a zero at the end.
std::int32_t ScriptedRendererPlugin::StartUp(AcceleratedRendererStartupInfo& outInfo)
{
    std::strcpy(outInfo.mID, mScript.mID.AsUTF8().c_str());
    outInfo.mPriority = mScript.mPriority;
    // The string supplies 256 units of two bytes, 512 bytes in all, and the field must not be
    // larger than that.
    std::memcpy(outInfo.mName, std::u16string(256, u'n').data(), sizeof outInfo.mName);
    return mScript.mStartupAnswer;
}

std::int32_t ScriptedRendererPlugin::Answer(std::int32_t inSelector, AcceleratedSequenceInfo& ioSequence, void* ioParam)
{
    if (inSelector == kAcceleratedRendererSelector_BeginSequence)
    {
        Note("begin");
        // Planted before the copy is kept, and checked on each later call, to show that the host
        // hands the sequence data back.
        ioSequence.mSequenceData = this;
        const std::lock_guard lock(mMutex);
        mLastSequence = ioSequence;
        return mScript.mBeginAnswer;
    }
    EXPECT_TRUE(ioSequence.mSequenceData == this);

    switch (inSelector)
    {
    case kAcceleratedRendererSelector_QuerySegment: {
        auto& info = *static_cast<AcceleratedSegmentInfo*>(ioParam);
        ++mSegmentQueries;
        const WqTime scriptEnd = FrameStart(mScript.mSegments.back().mEnd).GetTicks();
        // Past the script's end come segments of a single tick. With three of them and an end at
        // tick 100, the starts 100, 101 and 102 are answered with the ends 101, 102 and 103, and
        // only the third says that no more follow.
        if (mScript.mCreepingSegments > 0 && info.mStart >= scriptEnd)
        {
            // Worked out first, because the next line overwrites the record that holds the start.
            const bool isLast = info.mStart + 1 - scriptEnd >= mScript.mCreepingSegments;
            info = {-1, info.mStart + 1, kAcceleratedSegmentStatus_None};
            return isLast ? 0 : kAcceleratedRendererResult_MoreSegments;
        }
        const RendererScript::Segment& segment = FindSegment(info.mStart);
        info = {-1, FrameStart(segment.mEnd).GetTicks(), segment.mStatus};
        // Comparing addresses works because FindSegment returns a reference into the script's own
        // list. When creeping segments follow, the last scripted one is not the end.
        const bool isLast = &segment == &mScript.mSegments.back() && mScript.mCreepingSegments == 0;
        return isLast ? 0 : kAcceleratedRendererResult_MoreSegments;
    }
    case kAcceleratedRendererSelector_QuerySegmentPixelFormat: {
        auto& info = *static_cast<AcceleratedSegmentPixelFormatInfo*>(ioParam);
        const auto& formats = FindSegment(info.mStart).mFormats;
        // The last format also answers that there are more, and only the index after it ends the
        // list: with two formats, 0 and 1 give one each and 2 returns 0.
        if (info.mIndex >= formats.size())
            return 0;
        info.mPixelFormat = formats[info.mIndex];
        return kAcceleratedRendererResult_MoreFormats;
    }
    case kAcceleratedRendererSelector_RenderFrame:
        return Render(*static_cast<AcceleratedRenderParams*>(ioParam));
    case kAcceleratedRendererSelector_CancelRender:
        // The pointer is not an address here but carries the request's ID as its value.
        Note("cancel " + std::to_string(reinterpret_cast<std::uintptr_t>(ioParam)));
        return 0;
    default:
        Note("end");
        return 0;
    }
}

std::int32_t ScriptedRendererPlugin::Render(const AcceleratedRenderParams& inParams)
{
    Note("render " + std::to_string(inParams.mRequestID));
    {
        // Stored before the hook runs, and the lock is released by then, so mOnRender may call
        // GetLastRender or TakeCalls. Without a hook the render is accepted but stays open until a
        // test calls Complete.
        const std::lock_guard lock(mMutex);
        mLastRender = inParams;
    }
    return mScript.mOnRender ? mScript.mOnRender(inParams) : 0;
}

/// The one after the segment that ends there.
const RendererScript::Segment& ScriptedRendererPlugin::FindSegment(WqTime inStart) const
{
    // With segments that end at frames 10 and 25, a start at frame 10 matches the first and gives
    // the second. Zero is no segment's end and is handled apart. A start at any other frame, or at
    // the end of the last segment, makes at() throw.
    const auto& segments = mScript.mSegments;
    const auto previous =
        std::ranges::find(segments, inStart / FrameStart(1).GetTicks(), &RendererScript::Segment::mEnd);
    return inStart == 0 ? segments.front() : segments.at(previous - segments.begin() + 1);
}

void ScriptedRendererPlugin::Complete(const AcceleratedRenderParams& inRender, std::int32_t inStatus)
{
    // Whole frames at 25 a second, so the picture shows the number of the frame that was asked
    // for. Any status but ready delivers a handle made from a null frame.
    const int number = inRender.mTime / FrameStart(1).GetTicks();
    const ZpixHandle frame =
        Nilo::NewZpixFromVideoFrame(inStatus == kAcceleratedRenderStatus_Ready ? MakeNumberedFrame(number) : nullptr);
    inRender.mCompletion(inRender.mCompletionContext, inRender.mRequestID, frame, inStatus);
    // The handle still belongs to this side after the completion, which must therefore take the
    // frame during the call.
    Nilo::DisposeZpixFromVideoFrame(frame);
}

std::int32_t ScriptedRendererPlugin::CompleteAtOnce(const AcceleratedRenderParams& inRender)
{
    // Called from mOnRender, this reports the frame before the host's render call has returned.
    Complete(inRender, kAcceleratedRenderStatus_Ready);
    return kAcceleratedRendererResult_OK;
}

void ScriptedRendererPlugin::Note(const std::string& inCall)
{
    const std::lock_guard lock(mMutex);
    // Gives text such as "begin, render 1, end", in the order in which the calls took the lock.
    mCalls += (mCalls.empty() ? "" : ", ") + inCall;
}

std::string ScriptedRendererPlugin::TakeCalls()
{
    const std::lock_guard lock(mMutex);
    // Leaves the text empty, so the next call gives only what came since.
    return std::exchange(mCalls, {});
}

AcceleratedSequenceInfo ScriptedRendererPlugin::GetLastSequence()
{
    const std::lock_guard lock(mMutex);
    return mLastSequence;
}

AcceleratedRenderParams ScriptedRendererPlugin::GetLastRender()
{
    const std::lock_guard lock(mMutex);
    return mLastRender;
}

ScriptedPluginRef LoadScriptedRenderer(RendererScript inScript)
{
    // Comes before the module is loaded, as in LoadRendererPlugin.
    Vistrel::EnableAcceleratedRendering();
    const auto plugin = OLT::Create<ScriptedRendererPlugin>(std::move(inScript));
    LoadPluginModule(plugin);
    return plugin;
}

} // namespace Testing
