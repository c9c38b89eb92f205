#include "Quor/Media.h"

namespace Quor
{

VideoStreamRef GetVideoStream(const MediaRef& inMedia)
{
    return inMedia ? VideoStreamRef(inMedia->GetStream(kMediaType_Video)) : nullptr;
}

VideoSourceRef GetVideoSource(const VideoStreamRef& inStream)
{
    const auto stream = OLT::Query<IStream>(inStream);
    return stream ? VideoSourceRef(stream->GetStreamSource()) : nullptr;
}

std::string EncodeBinaryDataToUTF8String(std::span<const std::uint8_t> inBytes)
{
    constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (std::size_t start = 0; start < inBytes.size(); start += 3)
    {
        const std::size_t count = std::min<std::size_t>(3, inBytes.size() - start);
        std::uint32_t group = 0;
        for (std::size_t i = 0; i < 3; ++i)
            group = group << 8 | (i < count ? inBytes[start + i] : 0);
        for (std::size_t i = 0; i < 4; ++i)
            text += i <= count ? kAlphabet[group >> (18 - 6 * i) & 0x3F] : '=';
    }
    return text;
}

} // namespace Quor
