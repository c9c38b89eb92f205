#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <system_error>

namespace System
{

/// A regular file that is read by position, from any number of threads at once.
class ReadOnlyFile
{
public:
    /// Throws std::system_error when the path cannot be opened, and std::runtime_error that says what it names when
    /// that is no regular file.
    explicit ReadOnlyFile(const std::string& inPath);
    ~ReadOnlyFile();

    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    /// As it was when the file was opened.
    std::uint64_t GetSize() const { return mSize; }

    /// The number of bytes read: fewer than asked at the end of the file or after an error.
    std::size_t ReadAt(std::uint64_t inPosition, std::span<std::uint8_t> outBytes) const;

private:
    int mDescriptor;
    std::uint64_t mSize = 0;
};

} // namespace System
