#include "System/File.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace System
{

FileView::FileView(void* inMapping, std::size_t inMappedSize, std::span<const std::uint8_t> inBytes)
    : mMapping(inMapping), mMappedSize(inMappedSize), mBytes(inBytes)
{
}

FileView::FileView(FileView&& ioOther) noexcept
    : mMapping(std::exchange(ioOther.mMapping, nullptr)), mMappedSize(std::exchange(ioOther.mMappedSize, 0)),
      mBytes(std::exchange(ioOther.mBytes, {}))
{
}

FileView& FileView::operator=(FileView&& ioOther) noexcept
{
    FileView old(std::move(*this));
    mMapping = std::exchange(ioOther.mMapping, nullptr);
    mMappedSize = std::exchange(ioOther.mMappedSize, 0);
    mBytes = std::exchange(ioOther.mBytes, {});
    return *this;
}

FileView::~FileView()
{
    if (mMapping)
        munmap(mMapping, mMappedSize);
}

// Without O_NONBLOCK, opening a pipe would wait for a writer.
ReadOnlyFile::ReadOnlyFile(const std::string& inPath)
    : mDescriptor(open(inPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK))
{
    if (mDescriptor < 0)
        throw std::system_error(errno, std::generic_category(), inPath);
    struct stat status = {};
    if (fstat(mDescriptor, &status) != 0 || !S_ISREG(status.st_mode))
    {
        close(mDescriptor);
        throw std::system_error(std::make_error_code(std::errc::invalid_argument), inPath + ": not a regular file");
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
        const ssize_t count =
            pread(mDescriptor, outBytes.data() + done, outBytes.size() - done, static_cast<off_t>(inPosition + done));
        if (count > 0)
            done += static_cast<std::size_t>(count);
        else if (count == 0 || errno != EINTR)
            break;
    }
    return done;
}

// The pages are entered into the process all at once, which costs far less than a fault for each.
FileView ReadOnlyFile::MapAt(std::uint64_t inPosition, std::size_t inSize) const
{
    struct stat status = {};
    if (fstat(mDescriptor, &status) != 0 || inPosition >= static_cast<std::uint64_t>(status.st_size))
        return {};
    const std::size_t size = std::min<std::uint64_t>(inSize, static_cast<std::uint64_t>(status.st_size) - inPosition);
    if (size == 0)
        return {};
    const auto pageSize = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    const std::uint64_t start = inPosition / pageSize * pageSize;
    const std::size_t mappedSize = inPosition - start + size;
    void* const mapping =
        mmap(nullptr, mappedSize, PROT_READ, MAP_PRIVATE | MAP_POPULATE, mDescriptor, static_cast<off_t>(start));
    if (mapping == MAP_FAILED)
        return {};
    return {mapping, mappedSize, {static_cast<const std::uint8_t*>(mapping) + (inPosition - start), size}};
}

} // namespace System
