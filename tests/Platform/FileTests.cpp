#include "System/File.h"
#include "qelcore/Guid.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

namespace
{

class ReadOnlyFile : public testing::Test
{
protected:
    ReadOnlyFile()
    {
        for (std::size_t i = 0; i < mBytes.size(); ++i)
            mBytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
        std::ofstream(mPath, std::ios::binary).write(reinterpret_cast<const char*>(mBytes.data()), mBytes.size());
    }

    ~ReadOnlyFile() override { std::filesystem::remove(mPath); }

    const std::string mPath =
        std::filesystem::temp_directory_path() / (qelcore::utility::Guid::CreateUnique().AsUTF8() + ".bytes");
    std::vector<std::uint8_t> mBytes = std::vector<std::uint8_t>(3 * 4096 + 100);
};

TEST_F(ReadOnlyFile, MapsTheBytesAtAnyPositionAndKeepsItAfterTheFileIsClosed)
{
    const std::size_t size = mBytes.size();
    for (const auto& [position, count] : {std::pair<std::uint64_t, std::size_t>{0, size},
                                          {1, 4095},
                                          {4095, 2},
                                          {4096, 4096},
                                          {5000, size - 5000},
                                          {size - 1, 1}})
    {
        std::optional<System::ReadOnlyFile> file(mPath);
        System::FileView view = file->MapAt(position, count);
        file.reset();
        const System::FileView moved = std::move(view);
        EXPECT_TRUE(view.Get().empty());
        const auto first = mBytes.begin() + static_cast<std::ptrdiff_t>(position);
        EXPECT_EQ(std::vector(moved.Get().begin(), moved.Get().end()), std::vector(first, first + count)) << position;
    }
}

TEST_F(ReadOnlyFile, MapsWhatTheFileHoldsNowAsItReadsIt)
{
    const System::ReadOnlyFile file(mPath);
    const std::size_t size = mBytes.size();
    EXPECT_EQ(file.MapAt(size - 10, 11).Get().size(), 10u);
    EXPECT_TRUE(file.MapAt(size, 1).Get().empty());
    EXPECT_TRUE(file.MapAt(~std::uint64_t{0}, 2).Get().empty());
    EXPECT_TRUE(file.MapAt(0, 0).Get().empty());

    std::filesystem::resize_file(mPath, 5000);
    EXPECT_EQ(file.GetSize(), size);
    const System::FileView view = file.MapAt(4096, 4096);
    std::vector<std::uint8_t> read(4096);
    read.resize(file.ReadAt(4096, read));
    EXPECT_EQ(std::vector(view.Get().begin(), view.Get().end()), read);
    EXPECT_EQ(read.size(), 904u);
}

} // namespace
