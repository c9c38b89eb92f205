#include "Nilo/VideoFrame.h"
#include "System/File.h"
#include "Zeph/Planar.h"
#include "host/FrameSource.h"
#include "host/Y4MLayout.h"
#include "qelcore/Debug.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <memory>
#include <sstream>

namespace Host
{
namespace
{

constexpr std::size_t kLongestLine = 1024;
constexpr std::uint32_t kLargestSide = 16384;

/// What is wrong with a file. The path is added where it is caught.
struct Malformed : std::runtime_error
{
    using runtime_error::runtime_error;
};

std::uint32_t ParseNumber(std::string_view inText, const std::string& inField)
{
    std::uint32_t number = 0;
    const auto [end, error] = std::from_chars(inText.begin(), inText.end(), number);
    if (error != std::errc() || end != inText.end())
        throw Malformed("the header's " + inField + " is not a number");
    return number;
}

std::uint32_t ParseSide(std::string_view inText, const std::string& inField)
{
    const std::uint32_t side = ParseNumber(inText, inField);
    if (side < 1 || side > kLargestSide)
        throw Malformed("the " + inField + " is not between 1 and " + std::to_string(kLargestSide));
    return side;
}

std::pair<std::uint32_t, std::uint32_t> ParseRatio(std::string_view inText, const std::string& inField)
{
    const std::size_t colon = inText.find(':');
    if (colon == inText.npos)
        throw Malformed("the header's " + inField + " is not a ratio");
    return {ParseNumber(inText.substr(0, colon), inField), ParseNumber(inText.substr(colon + 1), inField)};
}

FrameRate ParseFrameRate(std::string_view inText)
{
    const auto [frames, seconds] = ParseRatio(inText, "frame rate");
    const FrameRate rate = FrameRate::PerSecond(frames, seconds);
    if (!rate.HasFrames() || rate >= kFrameRate_Video1000)
        throw Malformed("the frame rate " + std::string(inText) + " is not above 0 and below 1000 frames a second");
    return rate;
}

/// A term of 0 means that the ratio is not known.
PixelAspectRatio ParseAspectRatio(std::string_view inText)
{
    constexpr double kMostExtreme = 16;
    const auto [width, height] = ParseRatio(inText, "pixel aspect ratio");
    const PixelAspectRatio ratio(width, height);
    if (ratio.AsDouble() > kMostExtreme || ratio.AsDouble() < 1 / kMostExtreme)
        throw Malformed("the pixel aspect ratio is out of range");
    return ratio.IsValid() ? ratio : kPixelAspectRatio_Square;
}

template <class Value>
Value ParseChoice(std::string_view inText, const std::map<std::string_view, Value>& inChoices,
                  const std::string& inField)
{
    const auto found = inChoices.find(inText);
    if (found == inChoices.end())
        throw Malformed("the " + inField + " " + std::string(inText) + " is not supported");
    return found->second;
}

bool IsNumber(std::string_view inText)
{
    return !inText.empty() &&
           std::ranges::all_of(inText, [](char inCharacter) { return inCharacter >= '0' && inCharacter <= '9'; });
}

ChromaSampling ParseSampling(std::string_view inText)
{
    using enum ChromaSampling;
    // Samples of more than 8 bits add their depth: "420p10".
    if (const std::size_t depth = inText.find('p'); depth != inText.npos && IsNumber(inText.substr(depth + 1)))
        throw Malformed("the samples have " + std::string(inText.substr(depth + 1)) +
                        " bits, and only samples of 8 bits are read");
    return ParseChoice<ChromaSampling>(
        inText,
        {{"420", k420}, {"420jpeg", k420}, {"420mpeg2", k420}, {"420paldv", k420}, {"422", k422}, {"444", k444}},
        "chroma format");
}

/// Only video-range samples are read: full-range ones would be taken as video range, their contrast stretched.
void CheckRange(std::string_view inExtension)
{
    constexpr std::string_view kRangeKey = "COLORRANGE=";
    if (!inExtension.starts_with(kRangeKey))
        return;
    const std::string_view range = inExtension.substr(kRangeKey.size());
    if (range == "FULL")
        throw Malformed("the samples are of full range, and only video-range samples are read");
    if (range != "LIMITED")
        throw Malformed("the colour range " + std::string(range) + " is not known");
}

/// What the reader honours of a header's or a frame's parameter, and how it refuses the rest. Tags that are not known
/// are passed over.
void ParseTag(char inTag, std::string_view inValue, Y4MLayout& ioLayout)
{
    VideoFormat& format = ioLayout.mFormat;
    if (inTag == 'W')
        format.mWidth = ParseSide(inValue, "width");
    else if (inTag == 'H')
        format.mHeight = ParseSide(inValue, "height");
    else if (inTag == 'F')
        format.mFrameRate = ParseFrameRate(inValue);
    else if (inTag == 'A')
        format.mPixelAspectRatio = ParseAspectRatio(inValue);
    else if (inTag == 'I')
        format.mFieldType = ParseChoice<FieldType>(inValue,
                                                   {{"p", kFieldType_Progressive},
                                                    {"?", kFieldType_Progressive},
                                                    {"t", kFieldType_UpperFirst},
                                                    {"b", kFieldType_LowerFirst}},
                                                   "interlacing");
    else if (inTag == 'C')
        ioLayout.mSampling = ParseSampling(inValue);
    else if (inTag == 'X')
        CheckRange(inValue);
}

/// "FRAME" alone on its line, or followed by a space and parameters.
bool IsFrameMarker(std::string_view inLine)
{
    const std::string marker(kY4MFrameMarker);
    return inLine == marker + '\n' || (inLine.starts_with(marker + ' ') && inLine.ends_with('\n'));
}

/// What the end of the file has left of a frame marker.
bool IsCutFrameMarker(std::string_view inRest)
{
    return kY4MFrameMarker.starts_with(inRest) || IsFrameMarker(std::string(inRest) + '\n');
}

Y4MLayout ParseHeader(const std::string& inLine)
{
    std::istringstream words(inLine);
    std::string word;
    if (!inLine.ends_with('\n') || !(words >> word) || word != kY4MSignature)
        throw Malformed("not a YUV4MPEG2 file");
    Y4MLayout layout{{.mWidth = 0, .mHeight = 0, .mFrameRate = {}}};
    while (words >> word)
        ParseTag(word.front(), std::string_view(word).substr(1), layout);
    if (layout.GetLumaSize() == 0 || !layout.mFormat.mFrameRate.IsValid())
        throw Malformed("the header lacks the width, the height or the frame rate");
    return layout;
}

/// A frame is read as the header says, so a parameter of its own is refused unless it says the same, and what the
/// header may not say a frame may not say either.
void CheckFrameParameters(std::string_view inLine, const Y4MLayout& inHeader, std::size_t inFrame)
{
    const std::string frame = "frame " + std::to_string(inFrame);
    std::istringstream words{std::string(inLine.substr(kY4MFrameMarker.size()))};
    for (std::string word; words >> word;)
    {
        Y4MLayout said = inHeader;
        try
        {
            ParseTag(word.front(), std::string_view(word).substr(1), said);
        }
        catch (const Malformed& refused)
        {
            throw Malformed(frame + ": " + refused.what());
        }
        if (said != inHeader)
            throw Malformed(frame + " says " + word +
                            ", which differs from the header, and a frame is read as the header says");
    }
}

class Y4MFile : public std::enable_shared_from_this<Y4MFile>
{
public:
    explicit Y4MFile(const std::string& inPath) : mPath(inPath), mFile(inPath)
    {
        const std::string header = ReadLine(0);
        mLayout = ParseHeader(header);
        FindFrames(header.size());
        if (mPositions.empty())
            throw Malformed("it has no frames");
        if (mPositions.front() + mLayout.GetFrameSize() > mFile.GetSize())
            throw Malformed("a frame of the header's size takes " + std::to_string(mLayout.GetFrameSize()) +
                            " bytes, more than the file holds");
    }

    FrameSet GetFrames(PulldownCadence inCadence) const
    {
        return {.mFormat = mLayout.mFormat,
                .mFrameCount = std::ssize(mPositions),
                .mCadence = inCadence,
                .mPixelFormat = kPixelFormat_Any,
                .mReductions = {2, 4}};
    }

    Result ReadFrame(std::int64_t inFrame, PixelFormat inFormat, const Rect& inBounds,
                     Tavi::VideoFrameRef& outFrame) const
    {
        const std::uint64_t position = mPositions.at(inFrame);
        const std::size_t size = mLayout.GetFrameSize();
        // Before any memory is taken: the header alone must not be able to ask for it.
        if (position + size > mFile.GetSize())
            return FailCutShort(inFrame, mFile.GetSize() - position);

        // A smaller frame is made of the planes directly, as the library would scale the whole one.
        const std::int32_t height = inBounds.Height();
        if (Zeph::ReductionOf(AsPlanes(nullptr), inBounds.Width(), height) == 0)
            return kResultFail;
        if (!IsStillWhole(position, size))
            return ReadNow(inFrame, position, inFormat, inBounds, outFrame);
        // The pixels are made when they are first needed, or a few rows at a time as a stack of layers draws them, so
        // that a picture that is only drawn from is never written whole. The samples stay in the file until then.
        return Nilo::CreateVideoFrameFromRows(
            outFrame, inFormat, inBounds.Width(), height, mLayout.mFormat.mPixelAspectRatio,
            [file = shared_from_this(), inFrame, position, height](std::int32_t inTop, const Zeph_Image& inRows) {
                const Result made = inTop == 0 && inRows.mHeight == height
                                        ? file->ReadBands(inFrame, position, inRows)
                                        : file->ReadRows(position, height, inTop, inRows);
                if (Failed(made))
                    file->ThrowUnreadable(inFrame);
            });
    }

private:
    /// Luma rows read at once, with their chroma: few enough to stay in the processor's cache until they are
    /// converted, and a whole number of the rows of any reduced pixel and of an interlaced picture's chroma.
    static constexpr std::int32_t kRowsPerRead = 64;
    /// No band but a picture this short alone has fewer rows. The last row of a lower field may take its chroma from
    /// two rows above its own, and a band of 1 or 2 rows has the height that more than one reduction gives.
    static constexpr std::int32_t kFewestRowsInBand = 4;
    /// Each run of this many rows takes its chroma from rows of its own, in an interlaced picture too.
    static constexpr std::int32_t kRowsOfChromaGroup = 4;

    /// The rows of the band from inTop. One that would leave fewer than the fewest ends as many rows earlier.
    static std::int32_t RowsOfBand(std::int32_t inTop, std::int32_t inHeight)
    {
        const std::int32_t rest = inHeight - inTop;
        if (rest <= kRowsPerRead)
            return rest;
        return rest - kRowsPerRead < kFewestRowsInBand ? kRowsPerRead - kFewestRowsInBand : kRowsPerRead;
    }

    /// Read rather than mapped: mapping and unmapping takes the lock on the process's address space, which every other
    /// thread that reads a file or touches new memory then waits for.
    Result ReadBands(std::int64_t inFrame, std::uint64_t inPosition, const Zeph_Image& outImage) const
    {
        const std::int32_t width = mLayout.mFormat.mWidth, height = mLayout.mFormat.mHeight;
        const int shiftY = mLayout.GetChromaShiftY();
        const std::size_t chromaWidth = mLayout.GetChromaWidth();
        // Of the whole picture: its width alone may fit more than one.
        const std::int32_t reduction = Zeph::ReductionOf(AsPlanes(nullptr), outImage.mWidth, outImage.mHeight);
        if (reduction == 0)
            return kResultFail;
        const std::unique_ptr<void, void (*)(void*)> block(
            Zeph_AllocateTransientMemoryBlock(kRowsPerRead * (width + 2 * chromaWidth)), Zeph_FreeTransientMemoryBlock);
        auto* const samples = static_cast<std::uint8_t*>(block.get());
        if (!samples)
            return kResultOutOfMemory;

        // Rows of a plane that starts inPlane bytes into the frame, read to outRows. Past the end of the file the
        // read stops, and it says how much of the frame was there.
        std::uint64_t bytesThere = 0;
        const auto read = [&](std::uint64_t inPlane, std::size_t inRowBytes, std::int32_t inTop, std::int32_t inRows,
                              std::uint8_t* outRows) {
            const std::uint64_t offset = inPlane + inRowBytes * inTop;
            const std::size_t size = inRowBytes * inRows, got = mFile.ReadAt(inPosition + offset, {outRows, size});
            bytesThere = offset + got;
            return got == size ? outRows : nullptr;
        };
        for (std::int32_t top = 0, rows = 0; top < height; top += rows)
        {
            rows = RowsOfBand(top, height);
            const std::int32_t chromaTop = top >> shiftY, chromaRows = (rows + shiftY) >> shiftY;
            Zeph_PlanarImage band = AsPlanes(nullptr);
            band.mHeight = rows;
            if (!(band.mY = read(0, width, top, rows, samples)) ||
                !(band.mCb = read(mLayout.GetLumaSize(), chromaWidth, chromaTop, chromaRows,
                                  samples + kRowsPerRead * width)) ||
                !(band.mCr = read(mLayout.GetLumaSize() + mLayout.GetChromaSize(), chromaWidth, chromaTop, chromaRows,
                                  samples + kRowsPerRead * (width + chromaWidth))))
                return FailCutShort(inFrame, bytesThere);
            const Rect rowsOut{0, top / reduction, outImage.mWidth, (top + rows + reduction - 1) / reduction};
            if (const Result converted = Zeph_ConvertPlanar(band, outImage.Area(rowsOut)); Failed(converted))
                return converted;
        }
        return kResultOK;
    }

    /// Whether the frame's samples are all in the file still: one that shrank since it was opened cannot leave them
    /// for later.
    bool IsStillWhole(std::uint64_t inPosition, std::size_t inSize) const
    {
        std::uint8_t last = 0;
        return mFile.ReadAt(inPosition + inSize - 1, {&last, 1}) == 1;
    }

    /// Reads and converts the samples at once, which fails and says how much of the frame was there when it is cut.
    Result ReadNow(std::int64_t inFrame, std::uint64_t inPosition, PixelFormat inFormat, const Rect& inBounds,
                   Tavi::VideoFrameRef& outFrame) const
    {
        const Result result = Nilo::CreateVideoFrame(outFrame, inFormat, inBounds.Width(), inBounds.Height(),
                                                     mLayout.mFormat.mPixelAspectRatio);
        return Failed(result) ? result : ReadBands(inFrame, inPosition, Nilo::WritePixels(outFrame));
    }

    /// The rows of a picture of inHeight rows from inTop, as ReadBands makes them: of the samples it reads a band that
    /// starts and ends where a group of rows does, of a reduced pixel and of an interlaced picture's chroma, or at
    /// the picture's end, so that each row takes the samples that it takes in the whole picture.
    Result ReadRows(std::uint64_t inPosition, std::int32_t inHeight, std::int32_t inTop, const Zeph_Image& inRows) const
    {
        const std::int32_t reduction = Zeph::ReductionOf(AsPlanes(nullptr), inRows.mWidth, inHeight);
        if (reduction == 0)
            return kResultFail;
        const std::int32_t group = kRowsOfChromaGroup * reduction;
        const auto height = static_cast<std::int32_t>(mLayout.mFormat.mHeight);
        const std::int32_t bottom =
            std::min(((inTop + inRows.mHeight) * reduction + group - 1) / group * group, height);
        // A band of fewer rows than the fewest would have the height of more than one reduction.
        std::int32_t top = inTop * reduction / group * group;
        if (bottom - top < kFewestRowsInBand)
            top = std::max(top - group, 0);
        const int shiftY = mLayout.GetChromaShiftY();
        const std::int32_t chromaTop = top >> shiftY, chromaRows = (bottom - top + shiftY) >> shiftY;
        const std::size_t width = mLayout.mFormat.mWidth, chromaWidth = mLayout.GetChromaWidth();

        thread_local std::vector<std::uint8_t> sSamples;
        sSamples.resize(width * (bottom - top) + 2 * chromaWidth * chromaRows);
        const auto read = [&](std::uint64_t inPlane, std::size_t inRowBytes, std::int32_t inFirst, std::int32_t inCount,
                              std::uint8_t* outRows) {
            const std::size_t size = inRowBytes * inCount;
            return mFile.ReadAt(inPosition + inPlane + inRowBytes * inFirst, {outRows, size}) == size ? outRows
                                                                                                      : nullptr;
        };
        Zeph_PlanarImage band = AsPlanes(nullptr);
        band.mHeight = bottom - top;
        std::uint8_t* const chroma = sSamples.data() + width * (bottom - top);
        if (!(band.mY = read(0, width, top, bottom - top, sSamples.data())) ||
            !(band.mCb = read(mLayout.GetLumaSize(), chromaWidth, chromaTop, chromaRows, chroma)) ||
            !(band.mCr = read(mLayout.GetLumaSize() + mLayout.GetChromaSize(), chromaWidth, chromaTop, chromaRows,
                              chroma + chromaWidth * chromaRows)))
            return Quor::kSourceResult_FrameNotAvailable;
        return Zeph_ConvertPlanarRows(band, (band.mHeight + reduction - 1) / reduction, inTop - top / reduction,
                                      inRows);
    }

    /// With its line feed; without one in reach, as much as there is.
    std::string ReadLine(std::uint64_t inPosition) const
    {
        std::array<std::uint8_t, kLongestLine> bytes;
        std::string line(bytes.begin(), bytes.begin() + mFile.ReadAt(inPosition, bytes));
        const std::size_t end = line.find('\n');
        return end == line.npos ? line : line.substr(0, end + 1);
    }

    /// Frame headers may differ in length. A frame that the end of the file cuts short, even in its marker, counts as
    /// one that cannot be read; a marker missing where the header's size puts it means that the file is not sound.
    void FindFrames(std::uint64_t inPosition)
    {
        while (inPosition < mFile.GetSize())
        {
            const std::string line = ReadLine(inPosition);
            if (IsFrameMarker(line))
            {
                CheckFrameParameters(line, mLayout, mPositions.size());
                mPositions.push_back(inPosition + line.size());
            }
            else if (inPosition + line.size() == mFile.GetSize() && IsCutFrameMarker(line))
                mPositions.push_back(mFile.GetSize());
            else
                throw Malformed("there is no frame marker where frame " + std::to_string(mPositions.size()) +
                                " should begin");
            inPosition = mPositions.back() + mLayout.GetFrameSize();
        }
    }

    /// A frame that was read before the file shrank has no samples to make its pixels of.
    [[noreturn]] void ThrowUnreadable(std::int64_t inFrame) const
    {
        throw std::runtime_error(mPath + ": frame " + std::to_string(inFrame) +
                                 " is no longer in the file whole, which changed after the frame was read");
    }

    /// The failure's code names neither the file nor the frame, so a report does.
    Result FailCutShort(std::int64_t inFrame, std::uint64_t inBytesThere) const
    {
        qelcore::debug::SendReport(qelcore::debug::ReportKind::Exception, mPath,
                                   "frame " + std::to_string(inFrame) + " is cut short, with " +
                                       std::to_string(inBytesThere) + " of its " +
                                       std::to_string(mLayout.GetFrameSize()) + " bytes");
        return Quor::kSourceResult_FrameNotAvailable;
    }

    Zeph_PlanarImage AsPlanes(const std::uint8_t* inSamples) const
    {
        const Rect bounds = mLayout.mFormat.GetBounds();
        return {.mY = inSamples,
                .mCb = inSamples + mLayout.GetLumaSize(),
                .mCr = inSamples + mLayout.GetLumaSize() + mLayout.GetChromaSize(),
                .mWidth = bounds.Width(),
                .mHeight = bounds.Height(),
                .mChromaShiftX = mLayout.GetChromaShiftX(),
                .mChromaShiftY = mLayout.GetChromaShiftY(),
                .mInterlaced = IsInterlaced(mLayout.mFormat.mFieldType),
                .mBT709 = mLayout.IsBT709()};
    }

    const std::string mPath;
    const System::ReadOnlyFile mFile;
    Y4MLayout mLayout;
    std::vector<std::uint64_t> mPositions; ///< Of each frame's samples.
};

} // namespace

MediaRef OpenY4M(const std::string& inPath, const MediaSettings& inSettings, const VideoFormat& inExpected)
{
    MediaSettings settings = inSettings;
    if (settings.mName.empty())
        settings.mName = inPath;
    try
    {
        const auto file = std::make_shared<const Y4MFile>(inPath);
        const FrameSet frames = file->GetFrames(settings.mPulldownCadence.value_or(kPulldownCadence_None));
        return CreateMedia(CreateFrameSource(frames, std::bind_front(&Y4MFile::ReadFrame, file)), settings);
    }
    catch (const std::invalid_argument& refused)
    {
        throw std::invalid_argument(inPath + ": " + refused.what());
    }
    catch (const Malformed& malformed)
    {
        throw std::runtime_error(inPath + ": " + malformed.what());
    }
    catch (const std::system_error& error)
    {
        if (error.code() != std::errc::no_such_file_or_directory)
            throw;
        return CreateMissingMedia(inExpected, Quor::kOnlineState_Offline, settings);
    }
}

} // namespace Host
