#pragma once

#include "OLT/InterfaceRef.h"
#include "Ulvane/SuiteEntry.h"
#include "WqVideoSegmentSuite.h"

namespace Korv
{

/// The cutlist or node that a plug-in has acquired; null for an unknown ID. After shutdown it ends the calling entry
/// with kSuiteResult_UnknownID.
OLT::UnknownRef FindVideoSegmentSuiteReference(std::int32_t inID);

/// The suite's entries for what a node carries, and the lookup that they share with the others.
namespace VideoSegmentEntries
{

template <class Interface>
OLT::InterfaceRef<Interface> FindAcquired(std::int32_t inID)
{
    return Expect(OLT::Query<Interface>(FindVideoSegmentSuiteReference(inID)));
}

WqResult IterateNodeProperties(WqNodeID inNodeID, WqNodePropertyCallback inCallback, std::int32_t inContext);
WqResult GetNodeProperty(WqNodeID inNodeID, const char* inKey, char** outValue);
WqResult GetParamCount(WqNodeID inNodeID, std::int32_t* outCount);
WqResult GetParam(WqNodeID inNodeID, std::int32_t inIndex, WqTime inTime, WqParamRecord* outParam);
WqResult GetNextKeyframeTime(WqNodeID inNodeID, std::int32_t inIndex, WqTime inTime, WqTime* outTime,
                             std::uint32_t* outInterpolation);
WqResult MapNodeTime(WqNodeID inNodeID, WqTime inTime, WqTime* outTime);

} // namespace VideoSegmentEntries
} // namespace Korv
