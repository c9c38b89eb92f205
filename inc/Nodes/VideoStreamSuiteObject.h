/*
 * Pairs a video stream with the field type of the sequence that it plays in, in one
 * reference-counted object that can be referred to weakly. Both values are fixed at construction,
 * so a change of either takes a new object.
 */
#pragma once

#include "Korv/Types.h"
#include "OLT/WeakReference.h"
#include "Quor/Media.h"

namespace Korv
{

inline constexpr Guid kVideoStreamWithSequenceFieldTypeSuiteObjectInterfaceID{"3208617E-D177-4376-901C-1B58C1B8A081"};

/// What a plug-in's clip ID names. The ID holds it weakly, so it goes with its node.
class VideoStreamWithSequenceFieldTypeSuiteObject final
    : public OLT::WeakComponent<VideoStreamWithSequenceFieldTypeSuiteObject>
{
public:
    static constexpr Guid kClassID = kVideoStreamWithSequenceFieldTypeSuiteObjectInterfaceID;

    // Taken by value and moved, so that a caller's reference is copied once, not twice.
    VideoStreamWithSequenceFieldTypeSuiteObject(Quor::VideoStreamRef inStream, FieldType inSequenceFieldType)
        : mVideoStream(std::move(inStream)), mSequenceFieldType(inSequenceFieldType)
    {
    }

    const Quor::VideoStreamRef mVideoStream;
    const FieldType mSequenceFieldType;
};

using VideoStreamSuiteObjectRef = OLT::InterfaceRef<VideoStreamWithSequenceFieldTypeSuiteObject>;

// The caller must keep the result, since a weak holder does not keep it alive.
inline VideoStreamSuiteObjectRef CreateVideoStreamWithSequenceFieldTypeSuiteObject(const Quor::VideoStreamRef& inStream,
                                                                                   FieldType inSequenceFieldType)
{
    return OLT::Create<VideoStreamWithSequenceFieldTypeSuiteObject>(inStream, inSequenceFieldType);
}

} // namespace Korv
