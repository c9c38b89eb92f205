#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <system_error>

namespace System
{

/// Bytes of a file that are mapped into memory, to be read where they lie. They stay valid while the view lives.
class FileView
{
public:
    FileView() = default;
    FileView(FileView&& ioOther) noexcept;
    FileView& operator=(FileView&& ioOther) noexcept;
    ~FileView();

    std::span<const std::uint8_t> Get() const { return mBytes; }

private:
    friend class ReadOnlyFile;
    FileView(void* inMapping, std::size_t inMappedSize, std::span<const std::uint8_t> inBytes);

    void* mMapping = nullptr;
    std::size_t mMappedSize = 0;
    std::span<const std::uint8_t> mBytes{};
};

/// A regular file that is read by position, from any number of threads at once.
class ReadOnlyFile
{
public:
    /// Throws std::system_error when the path cannot be opened or names no regular file.
    explicit ReadOnlyFile(const std::string& inPath);
    ~ReadOnlyFile();

    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    /// As it was when the file was opened.
    std::uint64_t GetSize() const { return mSize; }

    /// The number of bytes read: fewer than asked at the end of the file or after an error.
    std::size_t ReadAt(std::uint64_t inPosition, std::span<std::uint8_t> outBytes) const;

    /// The bytes from a position on, as ReadAt gives them but without copying them: fewer than asked where the file
    /// ends now, none after an error. Should the file shrink while they are read, reading past its new end would stop
    /// the process: a file that may change is better read with ReadAt.
    FileView MapAt(std::uint64_t inPosition, std::size_t inSize) const;

private:
    int mDescriptor;
    std::uint64_t mSize = 0;
};

} // namespace System
