/*
 * Writes video as an uncompressed Y4M stream: one text header, then for each frame a marker line
 * followed by its Y, Cb and Cr planes. The constructor opens the file and writes the header, so
 * frames can follow at once in the order of the Write calls. Each frame is first converted to
 * 8-bit VUYA at the header's size, then split into planes, with chroma averaged down as the
 * sampling demands. Any failure surfaces as an exception naming the path.
 */
#include "Nilo/VideoFrameManipulators.h"
#include "host/Y4MLayout.h"

#include <numeric>

namespace Host
{
namespace
{

/// The order of the samples in a VUYA pixel.
enum Sample
{
    kSample_Cr,
    kSample_Cb,
    kSample_Y,
    // The distance from one pixel to the next; the fourth sample, alpha, is never written.
    kSamplesPerPixel = 4
};

std::string GetHeader(const VideoFormat& inFormat, ChromaSampling inSampling)
{
    // Indexed by the value of ChromaSampling, so the order here must match that enumeration.
    constexpr const char* kSamplingNames[] = {"420jpeg", "422", "444"};
    const std::int64_t ticks = inFormat.mFrameRate.GetTicksPerFrame();
    // Reduces the rate to lowest terms: 1000 ticks per second and 40 per frame would give 25:1.
    const std::int64_t common = std::gcd(kTicksPerSecond, ticks);
    const auto ratio = [](std::int64_t inA, std::int64_t inB) {
        return std::to_string(inA) + ':' + std::to_string(inB);
    };
    const char interlacing = !IsInterlaced(inFormat.mFieldType)             ? 'p'
                             : inFormat.mFieldType == kFieldType_UpperFirst ? 't'
                                                                            : 'b';
    return std::string(kY4MSignature) + " W" + std::to_string(inFormat.mWidth) + " H" +
           std::to_string(inFormat.mHeight) + " F" + ratio(kTicksPerSecond / common, ticks / common) + " I" +
           interlacing + " A" +
           ratio(inFormat.mPixelAspectRatio.GetNumerator(), inFormat.mPixelAspectRatio.GetDenominator()) + " C" +
           kSamplingNames[static_cast<int>(inSampling)] + '\n';
}

/// Each sample is the mean of those that it stands for, which when interlaced lie in one field.
void AppendPlane(const Zeph_ConstImage& inImage, Sample inSample, int inShiftX, int inShiftY, bool inInterlaced,
                 std::string& ioBytes)
{
    // Rounds up, so an odd height keeps its last row: 5 rows halve to 3.
    for (int row = 0; row < (inImage.mHeight + inShiftY) >> inShiftY; ++row)
    {
        const bool byField = inInterlaced && inShiftY > 0;
        // Output rows alternate between the fields: rows 0, 1, 2, 3 start at 0, 1, 4, 5 and pair
        // with 2, 3, 6, 7.
        const int top = byField ? 2 * row - row % 2 : row << inShiftY;
        const int bottom = top + (byField ? 2 : inShiftY);
        const std::uint8_t* upper = inImage.Row(top) + inSample;
        // Past the bottom edge the upper row counts twice.
        const std::uint8_t* lower = inImage.Row(bottom < inImage.mHeight ? bottom : top) + inSample;
        for (int x = 0; x < inImage.mWidth; x += 1 + inShiftX)
        {
            const int left = x * kSamplesPerPixel;
            const int right = std::min(x + inShiftX, inImage.mWidth - 1) * kSamplesPerPixel;
            // Adding 2 rounds to nearest. Without subsampling all four samples are the same one,
            // which comes out unchanged.
            ioBytes += static_cast<char>((upper[left] + upper[right] + lower[left] + lower[right] + 2) / 4);
        }
    }
}

} // namespace

Y4MWriter::Y4MWriter(const std::string& inPath, const VideoFormat& inFormat, ChromaSampling inSampling)
    : mPath(inPath), mFormat(inFormat), mSampling(inSampling), mFile(inPath, std::ios::binary)
{
    Check(static_cast<bool>(mFile << GetHeader(mFormat, mSampling)));
}

void Y4MWriter::Write(const Tavi::VideoFrameRef& inFrame)
{
    const Y4MLayout layout{mFormat, mSampling};
    const PixelFormat format = layout.IsBT709() ? kPixelFormat_VUYA_4444_8u_709 : kPixelFormat_VUYA_4444_8u;
    Tavi::VideoFrameRef converted;
    Check(Succeeded(
              Nilo::CreateVideoFrame(converted, format, mFormat.mWidth, mFormat.mHeight, mFormat.mPixelAspectRatio)) &&
          Succeeded(Nilo::VideoFrameManipulators::CopyFrame(inFrame, converted, kRenderQuality_High)));

    const Zeph_ConstImage image = Nilo::ReadPixels(converted);
    const bool interlaced = IsInterlaced(mFormat.mFieldType);
    // The frame is gathered in memory, so a failed conversion leaves nothing of it in the file.
    std::string bytes = std::string(kY4MFrameMarker) + '\n';
    AppendPlane(image, kSample_Y, 0, 0, interlaced, bytes);
    for (const Sample sample : {kSample_Cb, kSample_Cr})
        AppendPlane(image, sample, layout.GetChromaShiftX(), layout.GetChromaShiftY(), interlaced, bytes);
    Check(static_cast<bool>(mFile << bytes));
}

void Y4MWriter::Close()
{
    mFile.close();
    // Closing flushes what is still buffered, so a write error may show only here; the stream's
    // destructor would not report it.
    Check(!mFile.fail());
}

void Y4MWriter::Check(bool inSucceeded) const
{
    if (!inSucceeded)
        throw std::runtime_error(mPath + ": cannot be written");
}

} // namespace Host
