#pragma once

#include "OLT/ObjectPtr.h"
#include "Quor/Clip.h"
#include "Quor/Media.h"
#include "Quor/MediaInfo.h"

namespace Quor
{

enum VideoSegmentType : std::uint32_t
{
    kVideoSegmentType_Other = 0,
    kVideoSegmentType_Imported = 1
};

/// A stretch of a sequence as the back end describes it without a cutlist. It never changes.
class VideoSegmentNode
{
public:
    virtual ~VideoSegmentNode() = default;
    virtual VideoSegmentType GetSegmentType() const { return kVideoSegmentType_Other; }
};

using VideoSegmentNodePtr = OLT::ObjectPtr<VideoSegmentNode>;

/// A segment that shows a clip's piece of imported media.
class ImportedVideoSegmentNode final : public VideoSegmentNode
{
public:
    struct Settings
    {
        MediaRef mMedia{};
        MediaInfoRef mMediaInfo{}; ///< Null when the medium is missing.
        Tavi::BinaryData mStreamData{};
        TickTime mClipIn{};
        TickTime mClipOut{};
        double mSpeedFactor = 1; ///< From the segment's time to the medium's.
        FieldProcessing mFieldProcessing = kFieldProcessing_None;
        bool mReverseFieldDominance = false;
        bool mLowSpeedDeinterlace = false;
        bool mFrameBlend = false;
        bool mRemovePulldown = false;
        bool mInvertAlpha = false;
        bool mIgnoreAlpha = false;
        bool mScaleToFrameSize = false;
    };

    explicit ImportedVideoSegmentNode(Settings inSettings) : mSettings(std::move(inSettings)) {}

    VideoSegmentType GetSegmentType() const override { return kVideoSegmentType_Imported; }

    const MediaRef& GetMedia() const { return mSettings.mMedia; }
    const MediaInfoRef& GetMediaInfo() const { return mSettings.mMediaInfo; }
    VideoStreamRef GetVideoStream() const { return Quor::GetVideoStream(mSettings.mMedia); }
    const Tavi::BinaryData& GetStreamData() const { return mSettings.mStreamData; }
    TickTime GetClipIn() const { return mSettings.mClipIn; }
    TickTime GetClipOut() const { return mSettings.mClipOut; }
    double GetSpeedFactor() const { return mSettings.mSpeedFactor; }
    FieldProcessing GetFieldProcessing() const { return mSettings.mFieldProcessing; }
    bool GetReverseFieldDominance() const { return mSettings.mReverseFieldDominance; }
    bool GetLowSpeedDeinterlace() const { return mSettings.mLowSpeedDeinterlace; }
    bool GetFrameBlend() const { return mSettings.mFrameBlend; }
    bool GetRemovePulldown() const { return mSettings.mRemovePulldown; }
    bool GetInvertAlpha() const { return mSettings.mInvertAlpha; }
    bool GetIgnoreAlpha() const { return mSettings.mIgnoreAlpha; }
    bool GetScaleToFrameSize() const { return mSettings.mScaleToFrameSize; }

private:
    const Settings mSettings;
};

/// Null for a segment of another type.
inline const ImportedVideoSegmentNode* AsImportedSegment(const VideoSegmentNode* inNode)
{
    const bool isImported = inNode && inNode->GetSegmentType() == kVideoSegmentType_Imported;
    return isImported ? dynamic_cast<const ImportedVideoSegmentNode*>(inNode) : nullptr;
}

} // namespace Quor
