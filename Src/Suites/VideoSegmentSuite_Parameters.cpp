/*
 * Reads the properties, parameters and keyframes of nodes that the plug-in holds by ID. GetParam
 * looks up the parameter's value type in kReaders, and the reader found there fetches the value,
 * converts it with ToSDKValue and copies it into the plug-in's record. Text and binary values do
 * not fit in the record and go out as separately allocated blocks, which the plug-in has to free.
 */
#include "Graph/NodeInterfaces.h"
#include "Marrow/Memory.h"
#include "Suites/SuiteSupport.h"
#include "Suites/VideoSegmentSuite.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace Korv::VideoSegmentEntries
{
namespace
{

/// A copy that the plug-in owns.
void* CopyToBlock(const void* inBytes, std::size_t inSize)
{
    // WqNewPtr is given a 32-bit size, so a larger one is refused before the cast could cut it
    // short and leave a block too small for the copy.
    Expect(std::in_range<std::uint32_t>(inSize), kSuiteResult_OutOfMemory);
    void* const block = Expect(WqNewPtr(static_cast<std::uint32_t>(inSize)), kSuiteResult_OutOfMemory);
    std::copy_n(static_cast<const std::byte*>(inBytes), inSize, static_cast<std::byte*>(block));
    return block;
}

template <class Character>
void* CopyToBlock(const std::basic_string<Character>& inText)
{
    // The terminator is copied along: two characters take 3 bytes as char and 6 as char16_t.
    return CopyToBlock(inText.c_str(), (inText.size() + 1) * sizeof(Character));
}

// Tests only the upper bound, so callers must refuse a negative index first. The parameter is
// returned as a reference of its own, since the list belongs to an owner that is let go here.
Quor::ParameterRef FindParameter(WqNodeID inNodeID, std::int32_t inIndex)
{
    const auto owner = FindAcquired<IRenderableKeyframeOwner>(inNodeID);
    const Quor::ParameterList& parameters = owner->GetParameters();
    Expect(inIndex < std::ssize(parameters));
    return parameters[inIndex];
}

/// A value as it lies in the record.
template <class Value>
Value ToSDKValue(const Value& inValue)
{
    return inValue;
}

// This overload and the two below win over the template for their types. They must stand ahead of
// ReadValue, where an overload for a standard type declared later would not be found.
wqPluginID ToSDKValue(const Guid& inValue)
{
    wqPluginID id;
    GuidToPluginID(inValue, &id);
    return id;
}

void* ToSDKValue(const std::u16string& inValue)
{
    return CopyToBlock(inValue);
}

void* ToSDKValue(const Tavi::BinaryData& inValue)
{
    return CopyToBlock(inValue.data(), inValue.size());
}

template <class Value, std::int32_t kRecordType>
void ReadValue(const Quor::IHostEffectParameter& inParameter, TickTime inTime, WqParamRecord& outRecord)
{
    // Converted before the record is touched, so a failed allocation leaves the record as it was.
    const auto value = ToSDKValue(inParameter.ValueAt<Value>(inTime));
    // memcpy needs a trivially copyable value that fits in mValue. The check also catches a string
    // or similar type for which no ToSDKValue overload exists.
    static_assert(std::is_trivially_copyable_v<decltype(value)> && sizeof value <= sizeof outRecord.mValue);
    outRecord.mType = kRecordType;
    // Only the value's own bytes are written, so a one-byte value leaves the rest of mValue alone
    // and must be read according to mType.
    std::memcpy(&outRecord.mValue, &value, sizeof value);
}

struct ValueReader
{
    Tavi::KeyframeType mType;
    void (*mRead)(const Quor::IHostEffectParameter&, TickTime, WqParamRecord&);
};

// Both the lookup key and the read function derive from the same Value, so they cannot drift
// apart.
template <class Value, std::int32_t kRecordType>
constexpr ValueReader kReader{Tavi::kKeyframeTypeOf<Value>, ReadValue<Value, kRecordType>};

// Signed and unsigned types of one width share a record type and keep their bits: an unsigned 200
// is stored as the byte 0xC8, which reads as -56 if taken as signed.
constexpr ValueReader kReaders[] = {kReader<char, kWqParamType_Int8>,
                                    kReader<std::uint8_t, kWqParamType_Int8>,
                                    kReader<std::int16_t, kWqParamType_Int16>,
                                    kReader<std::uint16_t, kWqParamType_Int16>,
                                    kReader<std::int32_t, kWqParamType_Int32>,
                                    kReader<std::uint32_t, kWqParamType_Int32>,
                                    kReader<std::int64_t, kWqParamType_Int64>,
                                    kReader<std::uint64_t, kWqParamType_Int64>,
                                    kReader<float, kWqParamType_Float>,
                                    kReader<double, kWqParamType_Double>,
                                    kReader<bool, kWqParamType_Bool>,
                                    kReader<Tavi::KeyframePoint, kWqParamType_Point>,
                                    kReader<Guid, kWqParamType_Guid>,
                                    kReader<std::u16string, kWqParamType_Block>,
                                    kReader<Tavi::BinaryData, kWqParamType_Block>};

} // namespace

WqResult IterateNodeProperties(WqNodeID inNodeID, WqNodePropertyCallback inCallback, std::int32_t inContext)
{
    CheckArguments(inNodeID, inCallback);
    NodePropertyMap properties;
    if (Failed(FindAcquired<Tavi::IRenderableNode>(inNodeID)->GetProperties(properties)))
        return kSuiteResult_UnknownID;
    // The strings live in the local map, so the plug-in must copy what it wants to keep. A nonzero
    // answer from the callback ends the walk early, and the call still succeeds.
    for (const auto& [key, value] : properties)
        if (inCallback(inContext, key.c_str(), value.c_str()) != 0)
            break;
    return kSuiteResult_Success;
}

WqResult GetNodeProperty(WqNodeID inNodeID, const char* inKey, char** outValue)
{
    CheckArguments(inNodeID, inKey, outValue);
    const auto node = FindAcquired<Tavi::IRenderableNode>(inNodeID);
    std::string value;
    // An empty value counts as a missing property, so no block is allocated that the plug-in would
    // have to free.
    if (Failed(node->GetProperty(ImmutableString::CreateDynamic(inKey), value)) || value.empty())
        return kSuiteResult_UnknownID;
    *outValue = static_cast<char*>(CopyToBlock(value));
    return kSuiteResult_Success;
}

WqResult GetParamCount(WqNodeID inNodeID, std::int32_t* outCount)
{
    CheckArguments(inNodeID, outCount);
    *outCount = ToSDKCount(FindAcquired<IRenderableKeyframeOwner>(inNodeID)->GetParameters().size());
    return kSuiteResult_Success;
}

WqResult GetParam(WqNodeID inNodeID, std::int32_t inIndex, WqTime inTime, WqParamRecord* outParam)
{
    CheckArguments(inNodeID, outParam, inIndex >= 0);
    const Quor::ParameterRef parameter = FindParameter(inNodeID, inIndex);
    const Tavi::KeyframeType type = parameter->GetValueType();
    // A parameter of this type has no value to read.
    if (type == Tavi::kKeyframeType_None)
        return kSuiteResult_Failed;
    if (const auto* reader = std::ranges::find(kReaders, type, &ValueReader::mType); reader != std::end(kReaders))
        reader->mRead(*parameter, TickTime::TicksToTime(inTime), *outParam);
    return kSuiteResult_Success;
}

WqResult GetNextKeyframeTime(WqNodeID inNodeID, std::int32_t inIndex, WqTime inTime, WqTime* outTime,
                             std::uint32_t* outInterpolation)
{
    CheckArguments(inNodeID, inIndex >= 0, outTime, outInterpolation);
    const Quor::ParameterRef parameter = FindParameter(inNodeID, inIndex);
    const TickTime next = parameter->GetNextKeyframeTime(TickTime::TicksToTime(inTime));
    // Running out of keyframes has a result of its own, which lets a plug-in step from one time to
    // the next until it gets kSuiteResult_NoKeyframe.
    if (next == kTime_Invalid)
        return kSuiteResult_NoKeyframe;
    *outInterpolation = Expect(parameter->GetKeyframeAtTime(next), kSuiteResult_Exception)->mAttributes.front();
    *outTime = next.GetTicks();
    return kSuiteResult_Success;
}

WqResult MapNodeTime(WqNodeID inNodeID, WqTime inTime, WqTime* outTime)
{
    CheckArguments(inNodeID, outTime);
    // A node without a time transform passes the time through but not below zero: -100 becomes 0
    // and 500 stays 500. A transform's result is handed out as it is.
    const auto owner = OLT::Query<IRenderableTimeTransformOwner>(FindAcquired<Tavi::IRenderableNode>(inNodeID));
    const TickTime time = TickTime::TicksToTime(inTime);
    *outTime = (owner ? owner->GetTimeTransform()->TransformTime(time) : std::max(time, kTime_Zero)).GetTicks();
    return kSuiteResult_Success;
}

} // namespace Korv::VideoSegmentEntries
