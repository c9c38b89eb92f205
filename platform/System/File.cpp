/*
 * Opens a path once, checks through the open descriptor that it is a regular file, then serves
 * reads by position. The constructor leaves either an open descriptor and a size, or an exception
 * with nothing left open. ReadAt changes no member and no file offset.
 */
#include "System/File.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace System
{

namespace
{

/// What a path names that is not a regular file.
std::string KindOf(mode_t inMode)
{
    if (S_ISDIR(inMode))
        return "a directory";
    if (S_ISFIFO(inMode))
        return "a pipe";
    if (S_ISSOCK(inMode))
        return "a socket";
    if (S_ISCHR(inMode) || S_ISBLK(inMode))
        return "a device";
    return "something";
}

} // namespace

// Without O_NONBLOCK, opening a pipe would wait for a writer.
ReadOnlyFile::ReadOnlyFile(const std::string& inPath)
    : mDescriptor(open(inPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK))
{
    if (mDescriptor < 0)
        throw std::system_error(errno, std::generic_category(), inPath);
    struct stat status = {};
    if (fstat(mDescriptor, &status) != 0)
    {
        // close may overwrite errno, so it is saved first.
        const int error = errno;
        close(mDescriptor);
        throw std::system_error(error, std::generic_category(), inPath);
    }
    if (!S_ISREG(status.st_mode))
    {
        // The destructor does not run when a constructor throws.
        close(mDescriptor);
        throw std::runtime_error(inPath + ": " + KindOf(status.st_mode) + ", not a regular file");
    }
    mSize = static_cast<std::uint64_t>(status.st_size);
}

ReadOnlyFile::~ReadOnlyFile()
{
    close(mDescriptor);
}

std::size_t ReadOnlyFile::ReadAt(std::uint64_t inPosition, std::span<std::uint8_t> outBytes) const
{
    std::size_t done = 0;
    while (done < outBytes.size())
    {
        // A short read goes on behind what arrived: after 60 of 100 bytes, the next call asks for
        // 40 at inPosition + 60.
        const ssize_t count =
            pread(mDescriptor, outBytes.data() + done, outBytes.size() - done, static_cast<off_t>(inPosition + done));
        // Zero is the end of the file; an interrupted call is tried again.
        if (count > 0)
            done += static_cast<std::size_t>(count);
        else if (count == 0 || errno != EINTR)
            break;
    }
    return done;
}

} // namespace System
