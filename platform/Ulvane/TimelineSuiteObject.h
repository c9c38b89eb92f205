#pragma once

#include "OLT/WeakReference.h"
#include "Quor/Sequence.h"
#include "Tavi/RenderableCutlist.h"

#include <mutex>

namespace Korv
{

/// On whose behalf a plug-in is being called.
enum CallingContext : std::uint32_t
{
    kCallingContext_None = 0,
    kCallingContext_Effect = 4, ///< This and the next are part of rendering the timeline, so they cannot be shown it.
    kCallingContext_Transition = 6,
    kCallingContext_Importer = 7 ///< Is shown the tracks below its own.
};

/// A timeline as plug-ins see it. Whoever registers it under a callback instance ID keeps it alive. For any thread.
class TimelineSuiteObject final : public OLT::WeakComponent<TimelineSuiteObject>
{
public:
    static constexpr OLT::Guid kClassID{"3BD8DA8B-063A-4F76-91EA-5B1DB6B603FC"};

    /// A timeline that is no whole sequence, such as one track.
    void SetCutlistProvider(const Tavi::CutlistProviderRef& inProvider, Tavi::FrameRate inFrameRate);

    /// The provider and the frame rate become those of the sequence's video tracks.
    void SetSequence(const Quor::SequenceRef& inSequence);

    Tavi::CutlistProviderRef GetCutlistProvider() const { return GetContent().mProvider; }
    Tavi::FrameRate GetFrameRate() const { return GetContent().mFrameRate; }
    Quor::SequenceRef GetSequence() const { return GetContent().mSequence; }

    CallingContext GetCallingContext() const { return mCallingContext; }
    void SetCallingContext(CallingContext inContext) { mCallingContext = inContext; }

    /// The track, counted from 0, of the importer that is being called.
    std::uint32_t GetImporterTrackIndex() const { return mImporterTrackIndex; }
    void SetImporterTrackIndex(std::uint32_t inIndex) { mImporterTrackIndex = inIndex; }

private:
    struct Content
    {
        Tavi::CutlistProviderRef mProvider;
        Tavi::FrameRate mFrameRate;
        Quor::SequenceRef mSequence;
    };

    Content GetContent() const;
    void SetContent(Content inContent);

    mutable std::mutex mMutex;
    Content mContent;
    std::atomic<CallingContext> mCallingContext = kCallingContext_None;
    std::atomic<std::uint32_t> mImporterTrackIndex = 0;
};

using TimelineSuiteObjectRef = OLT::InterfaceRef<TimelineSuiteObject>;

TimelineSuiteObjectRef CreateTimelineSuiteObject();

} // namespace Korv
