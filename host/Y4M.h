#pragma once

#include "host/Media.h"

#include <fstream>

/// YUV4MPEG2 files of 8-bit video-range samples. The matrix is BT.709 above 576 lines, else BT.601.
namespace Host
{

/// A missing file gives offline media of the expected format. A file that cannot be used throws std::runtime_error with
/// its path and the reason, and settings that do not fit it std::invalid_argument. So does a file whose first frame is
/// larger than the file, or in which a frame does not begin where the header's size puts it, with "FRAME" alone on its
/// line or followed by a space and parameters. A frame is read as the header says: a parameter on its line that the
/// header could not have, or that says otherwise than the header, refuses the file too. A later frame that the end of
/// the file cuts short fails when it is read, with Quor::kSourceResult_FrameNotAvailable, and each such read is sent to
/// the report handler of qelcore/Debug.h with the file's path as its subject and the frame's number, counted from 0, in
/// its message. A frame keeps its samples in the file until its pixels are made: one that the file no longer holds
/// whole by then throws std::runtime_error with the path and the frame's number where its pixels are first read. The
/// header cannot say the phase of 3:2 pulldown: to remove it, the settings must.
MediaRef OpenY4M(const std::string& inPath, const MediaSettings& inSettings = {}, const VideoFormat& inExpected = {});

enum class ChromaSampling
{
    k420,
    k422,
    k444
};

/// Every operation throws std::runtime_error with the path when it fails.
class Y4MWriter
{
public:
    Y4MWriter(const std::string& inPath, const VideoFormat& inFormat, ChromaSampling inSampling = ChromaSampling::k420);

    /// A frame of the file's size, in any format.
    void Write(const Tavi::VideoFrameRef& inFrame);
    void Close();

private:
    void Check(bool inSucceeded) const;

    const std::string mPath;
    const VideoFormat mFormat;
    const ChromaSampling mSampling;
    std::ofstream mFile;
};

} // namespace Host
