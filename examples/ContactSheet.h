#pragma once

#include "Tavi/VideoFrame.h"

namespace Demo
{

/// Small copies of widescreen frames in a grid. What fails throws std::runtime_error.
class ContactSheet
{
public:
    ContactSheet(int inColumns, int inRows);

    /// Fills the grid row by row.
    void Add(const Tavi::VideoFrameRef& inFrame);

    /// A BGRA 8-bit frame.
    const Tavi::VideoFrameRef& GetFrame() const { return mSheet; }

private:
    const int mColumns;
    int mCount = 0;
    Tavi::VideoFrameRef mSheet;
};

} // namespace Demo
