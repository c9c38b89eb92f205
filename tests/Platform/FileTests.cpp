/*
 * Writes a file of known bytes for each test and compares what System::ReadOnlyFile returns with
 * the copy in memory. Reads may cross page boundaries, run over the end or follow a shrinking of
 * the file.
 */
#include "System/File.h"
#include "qelcore/Guid.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace
{

class ReadOnlyFile : public testing::Test
{
protected:
    ReadOnlyFile()
    {
        // The added i / 251 makes pages differ: byte 0 is 0, but byte 4096 is 16, so a read from
        // the wrong page is noticed.
        for (std::size_t i = 0; i < mBytes.size(); ++i)
            mBytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
        std::ofstream(mPath, std::ios::binary).write(reinterpret_cast<const char*>(mBytes.data()), mBytes.size());
    }

    ~ReadOnlyFile() override { std::filesystem::remove(mPath); }

    const std::string mPath =
        std::filesystem::temp_directory_path() / (qelcore::utility::Guid::CreateUnique().AsUTF8() + ".bytes");
    std::vector<std::uint8_t> mBytes = std::vector<std::uint8_t>(3 * 4096 + 100);
};

TEST_F(ReadOnlyFile, ReadsTheBytesAtAnyPositionAsTheFileHoldsThemNow)
{
    const System::ReadOnlyFile file(mPath);
    const std::size_t size = mBytes.size();
    const auto read = [&](std::uint64_t inPosition, std::size_t inCount) {
        std::vector<std::uint8_t> bytes(inCount);
        // Cut to the count that was really read, so a short read shows in the size.
        bytes.resize(file.ReadAt(inPosition, bytes));
        return bytes;
    };
    for (const auto& [position, count] :
         {std::pair<std::uint64_t, std::size_t>{0, size}, {1, 4095}, {4095, 2}, {5000, size - 5000}, {size - 1, 1}})
    {
        const auto first = mBytes.begin() + static_cast<std::ptrdiff_t>(position);
        EXPECT_EQ(read(position, count), std::vector(first, first + count)) << position;
    }
    EXPECT_EQ(read(size - 10, 11).size(), 10u);
    EXPECT_TRUE(read(size, 1).empty());
    // Position plus count does not fit into 64 bits here.
    EXPECT_TRUE(read(~std::uint64_t{0}, 2).empty());

    // The size stays that of the opening, but reads stop at the new end: 5000 - 4096 = 904 bytes.
    std::filesystem::resize_file(mPath, 5000);
    EXPECT_EQ(file.GetSize(), size);
    EXPECT_EQ(read(4096, 4096).size(), 904u);
}

} // namespace
