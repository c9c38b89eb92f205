/*
 * Computes moving pictures and lettering from formulas, one pixel at a time, without image files.
 * Film and Still turn pixel indices into places, and Film also turns frame numbers into seconds,
 * before they call a painter. The painters start from a background and mix further tones over it,
 * so the order of the Mix calls is the order of the layers, from back to front. Titles and
 * captions measure the distance to the strokes of a Lettering, and Cover turns such distances into
 * soft edges.
 */
#include "Footage.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// Every picture is a function of place and time. Places are in heights of the frame, from its top left.

namespace Demo
{
namespace
{

using std::numbers::pi;

// The size of a pixel in heights of the frame, the unit that edges are softened by.
constexpr double kPixel = 1.0 / kFormat.mHeight;
// The right edge in the same unit, so a circle stays round: a frame of 16 to 9 is about 1.78 wide.
constexpr double kWidth = kFormat.mWidth * kPixel;

// Levels from 0 to 255, kept as fractions so that many mixes in a row round just once, in ToColor.
struct Tone
{
    double mRed, mGreen, mBlue;
};

// The share is clamped, and the painters rely on it: they pass shares below 0 for no effect and
// above 1 for a full one.
Tone Mix(Tone inA, Tone inB, double inShare)
{
    const double share = std::clamp(inShare, 0.0, 1.0);
    return {inA.mRed + (inB.mRed - inA.mRed) * share, inA.mGreen + (inB.mGreen - inA.mGreen) * share,
            inA.mBlue + (inB.mBlue - inA.mBlue) * share};
}

/// Runs through the tones as the place goes from 0 to 1.
Tone Gradient(std::initializer_list<Tone> inTones, double inPlace)
{
    // Four tones at place 0.5 give 1.5, halfway between the second and the third. At place 1 the
    // minimum holds the index at the last pair, with a share of 1. At least two tones are needed.
    const double place = std::clamp(inPlace, 0.0, 1.0) * (inTones.size() - 1);
    const std::size_t first = std::min<std::size_t>(place, inTones.size() - 2);
    return Mix(inTones.begin()[first], inTones.begin()[first + 1], place - first);
}

Host::Color ToColor(Tone inTone, double inAlpha = 1)
{
    // Adding 0.5 before the cut rounds to the nearest level, which is right for levels that are
    // not negative. An alpha of 0.5 becomes 128.
    const auto level = [](double inLevel) { return static_cast<int>(inLevel + 0.5); };
    return {level(inTone.mRed), level(inTone.mGreen), level(inTone.mBlue), level(inAlpha * 255)};
}

/// How much of a pixel a shape covers, from how far inside the shape's edge the pixel lies.
double Cover(double inDepth)
{
    // A depth of 0 gives one half, half a pixel inside gives 1 and half a pixel outside gives 0.
    return std::clamp(inDepth / kPixel + 0.5, 0.0, 1.0);
}

double Length(double inX, double inY)
{
    return std::sqrt(inX * inX + inY * inY);
}

/// From 0 to 1, and the same for the same cell.
double Chance(double inCellX, double inCellY)
{
    // The unsigned factors make the products wrap round, for negative cells too. The remainder
    // below has 1024 steps, and dividing it by 1023 lets the result reach 1 itself.
    std::uint32_t bits = static_cast<int>(inCellX) * 0x9E3779B1u + static_cast<int>(inCellY) * 0x85EBCA77u;
    bits = (bits ^ bits >> 15) * 0x2C1B3C6Du;
    return (bits ^ bits >> 13) % 1024 / 1023.0;
}

/// The jagged line of a range of mountains, from 0 to about 1.
double Ridge(double inX, int inRange)
{
    double height = 0;
    // Adds four ever finer lines, with weights 0.55, 0.25, 0.11 and 0.05, together about 0.96.
    // Neighbouring cells share the value at their border, so the line has corners but no jumps.
    for (double weight = 0.55; weight > 0.03; weight *= 0.45, inX *= 2.3)
    {
        const double cell = std::floor(inX);
        height += weight * std::lerp(Chance(cell, inRange), Chance(cell + 1, inRange), inX - cell);
    }
    return height;
}

Tone PaintSunset(double inX, double inY, double inSeconds)
{
    Tone tone = Gradient({{52, 30, 104}, {176, 58, 122}, {252, 122, 86}, {255, 208, 128}}, inY / 0.62);
    // The sun has a radius of 0.11 and sinks by 0.02 of the height each second. The glow goes on
    // before the disc, and the maximum with 0 keeps it from growing further inside.
    const double fromSun = Length(inX - 1.15, inY - 0.36 - 0.02 * inSeconds);
    tone = Mix(tone, {255, 216, 150}, 0.85 * std::exp(-7 * std::max(fromSun - 0.11, 0.0)));
    tone = Mix(tone, {255, 248, 218}, Cover(0.11 - fromSun));
    // Goes from the farthest range to the nearest, each lower, darker and faster than the one
    // before. No crest rises above 0.66 - 0.22 * 0.96, about 0.45, so leaving out the places down
    // to 0.4 saves work without changing the picture.
    for (int range = 0; range < 4 && inY > 0.4; ++range)
    {
        const double crest = 0.66 + 0.115 * range - 0.22 * Ridge(3.5 * inX + 0.12 * (range + 1) * inSeconds, range);
        const Tone rock = Gradient({{214, 96, 112}, {140, 54, 110}, {74, 32, 88}, {28, 16, 52}}, range / 3.0);
        tone = Mix(tone, Mix(rock, {250, 140, 116}, (inY - crest) * (1.6 - 0.5 * range)), Cover(inY - crest));
    }
    return tone;
}

Tone PaintAurora(double inX, double inY, double inSeconds)
{
    Tone tone = Gradient({{5, 8, 32}, {10, 28, 66}, {20, 74, 100}}, inY);
    // One star for each cell of a grid with 24 cells to the height. Its centre keeps a tenth of a
    // cell, about 0.004, from the borders, and its radius is 0.002, so looking at the pixel's own
    // cell is enough.
    const double cellX = std::floor(inX * 24), cellY = std::floor(inY * 24);
    const double fromStar = Length(inX - (cellX + 0.1 + 0.8 * Chance(cellX, cellY)) / 24,
                                   inY - (cellY + 0.1 + 0.8 * Chance(cellY, cellX + 99)) / 24);
    // The brightness is negative for chances below 0.45, which Mix takes as 0, so a good part of
    // the cells show no star.
    tone = Mix(tone, {255, 255, 255}, Cover(0.002 - fromStar) * (2 * Chance(cellX + 50, cellY) - 0.9));

    // Positive above the waving lower edge of the light, as y grows downwards.
    const double above =
        0.5 - 0.1 * inX + 0.08 * std::sin(3 * inX + inSeconds) + 0.03 * std::sin(8 * inX - 1.5 * inSeconds) - inY;
    const double rays = 0.55 + 0.6 * Ridge(14 * inX + 2 * above + inSeconds + 9, 7);
    // Strongest at the edge, fading slowly upwards and fast downwards. The rays are at least 0.55,
    // so the division does not meet 0.
    const double glow = std::exp(above > 0 ? -5.5 * above / rays : 28 * above);
    tone = Mix(tone, Gradient({{80, 255, 176}, {40, 190, 200}, {140, 80, 230}}, above / 0.3), 0.85 * glow * rays);

    // The two hills come last, so that they hide the stars and the light behind them.
    tone = Mix(tone, {12, 36, 62}, Cover(inY - 0.9 + 0.24 * Ridge(4 * inX, 11)));
    return Mix(tone, {4, 12, 28}, Cover(inY - 0.99 + 0.2 * Ridge(3 * inX, 12)));
}

Tone PaintBall(double inX, double inY, double inSeconds)
{
    constexpr double kRadius = 0.15, kGround = 0.82;
    // The absolute sine touches 0 every 0.9 seconds, which makes the bounces. The place below is
    // measured from the ball's centre, which is one radius above the ground when the height is 0.
    const double height = 0.46 * std::abs(std::sin(pi * (inSeconds + 0.06) / 0.9));
    const double x = inX - 0.9 + 0.55 * std::cos(4 * inSeconds), y = inY - (kGround - kRadius - height);

    Tone tone = Gradient({{46, 150, 226}, {190, 234, 250}}, inY / 0.6);
    tone = Mix(tone, Gradient({{16, 124, 184}, {70, 210, 204}}, (inY - 0.55) / 0.15), Cover(inY - 0.55));
    // How far below the rippling waterline the place lies. The foam starts 0.012 higher than the
    // sand, which then covers all but that strip.
    const double ashore = inY - 0.7 - 0.012 * std::sin(5 * inX + 2 * inSeconds);
    tone = Mix(tone, {245, 252, 250}, Cover(ashore + 0.012));
    tone = Mix(tone, Gradient({{232, 196, 140}, {252, 226, 172}}, ashore * 6), Cover(ashore));
    // The shadow is an ellipse, 0.19 to each side and a sixth of that up and down. It weakens from
    // 0.6 on the ground to about 0.23 at the top of a bounce, and outside the ellipse the share is
    // negative.
    tone = Mix(tone, {150, 112, 72},
               (0.6 - 0.8 * height) * std::min(3 * (1 - Length(x, 6 * (inY - kGround)) / 0.19), 1.0));

    const double fromCentre = Length(x, y);
    if (fromCentre > kRadius + kPixel)
        return tone;
    const double angle = std::atan2(y, x) - 4 * inSeconds;
    // The sine parts the ball into eight sectors of alternating colour. Near a border, its value
    // times a quarter of the radius is about the distance to that border, so the edge stays one
    // pixel soft from the middle to the rim.
    const Tone stripe = Mix({240, 62, 72}, {255, 250, 240}, Cover(std::sin(4 * angle) * fromCentre / 4));
    return Mix(tone, Mix(stripe, {70, 30, 70}, 1.7 * Length(x + 0.06, y + 0.07) - 0.12), Cover(kRadius - fromCentre));
}

Tone PaintSilk(double inX, double inY, double inSeconds)
{
    const double fold = 2.6 * inX + 2 * inY + 0.7 * std::sin(4 * inY - 3 * inX + 2 * inSeconds) - 2 * inSeconds;
    // Brings the sine from -1 to 1 into 0 to 1, the range that Gradient spreads its tones over.
    return Gradient({{255, 70, 150}, {255, 130, 70}, {255, 226, 110}}, 0.5 + 0.5 * std::sin(2 * fold));
}

Host::MediaRef Film(Tone (*inPaint)(double inX, double inY, double inSeconds))
{
    return Host::CreateDrawnMedia(
        {.mFormat = kFormat, .mFrameCount = 100}, [=](int inX, int inY, std::int64_t inFrame) {
            return ToColor(inPaint(inX * kPixel, inY * kPixel, kFormat.Frames(inFrame).GetSeconds()));
        });
}

/// A line of capitals, each drawn with a pen through points of a grid that is 4 wide and 6 high.
class Lettering
{
public:
    // Takes A to Z and spaces and nothing else, since a letter is an index into kPaths. The
    // strokes are worked out once here, in grid units, and then just read.
    Lettering(std::string_view inText, double inHeight) : mUnit(inHeight / 6)
    {
        for (const char letter : inText)
        {
            const std::string_view path = letter == ' ' ? "" : kPaths[letter - 'A'];
            const auto digit = [&](std::size_t inIndex) -> double { return path[inIndex] - '0'; };
            // Each pair is joined to the one after it. If a space follows, the pair ends its line
            // and the step of 3 skips both: 0006 4046 gives a stroke from (0, 0) to (0, 6) and one
            // from (4, 0) to (4, 6).
            for (std::size_t i = 0; i + 2 < path.size(); i += path[i + 2] == ' ' ? 3 : 2)
                if (path[i + 2] != ' ')
                    mStrokes.push_back({mRight + digit(i), digit(i + 1), mRight + digit(i + 2), digit(i + 3)});
            mRight += (letter == 'I' ? 0 : letter == ' ' ? 1.5 : 4) + kSpacing;
        }
    }

    double GetWidth() const { return (mRight - kSpacing) * mUnit; }

    /// From a place, measured from the text's top left, to the nearest stroke.
    double DistanceTo(double inX, double inY) const
    {
        // Starts at one height of the frame, in grid units, which is far beyond the reach of the
        // pens used below. It is also the answer for a text without strokes.
        double nearest = 1 / mUnit;
        for (const Stroke& stroke : mStrokes)
        {
            const double x = inX / mUnit - stroke.mFromX, y = inY / mUnit - stroke.mFromY;
            const double runX = stroke.mToX - stroke.mFromX, runY = stroke.mToY - stroke.mFromY;
            // The nearest point of the stroke, from 0 at its start to 1 at its end. The clamp
            // gives the strokes round ends. Two points in a row in kPaths must differ, or this
            // divides 0 by 0.
            const double along = std::clamp((x * runX + y * runY) / (runX * runX + runY * runY), 0.0, 1.0);
            nearest = std::min(nearest, Length(x - along * runX, y - along * runY));
        }
        return nearest * mUnit;
    }

private:
    struct Stroke
    {
        double mFromX, mFromY, mToX, mToY;
    };

    static constexpr double kSpacing = 2.2;

    /// Pairs of digits, x then y. A space lifts the pen.
    static constexpr std::string_view kPaths[26] = {"062046 1434",
                                                    "003041423303 3344453606 0006",
                                                    "4130100105163645",
                                                    "00304145360600",
                                                    "40000646 0333",
                                                    "400006 0333",
                                                    "41301001051636454323",
                                                    "0006 4046 0343",
                                                    "0006",
                                                    "4045361605",
                                                    "0006 400346",
                                                    "000646",
                                                    "0600234046",
                                                    "06004640",
                                                    "103041453616050110",
                                                    "06003041423303",
                                                    "103041453616050110 2446",
                                                    "06003041423303 2346",
                                                    "413010010213334445361605",
                                                    "0040 2026",
                                                    "000516364540",
                                                    "002640",
                                                    "0016223640",
                                                    "0046 4006",
                                                    "002340 2326",
                                                    "00400646"};

    double mUnit;
    double mRight = 0;
    std::vector<Stroke> mStrokes;
};

// Straight alpha means that the painter's colours are not multiplied by their alpha.
Host::MediaRef Still(std::function<Host::Color(double inX, double inY)> inPaint)
{
    return Host::CreateDrawnMedia({.mFormat = kFormat, .mAlpha = qelmediatypes::kAlphaChannel_Straight},
                                  [=](int inX, int inY, std::int64_t) { return inPaint(inX * kPixel, inY * kPixel); });
}

} // namespace

Host::MediaRef Sunset()
{
    return Film(PaintSunset);
}

Host::MediaRef Aurora()
{
    return Film(PaintAurora);
}

Host::MediaRef Ball()
{
    return Film(PaintBall);
}

Host::MediaRef Silk()
{
    return Film(PaintSilk);
}

Host::MediaRef Title(std::string_view inText)
{
    constexpr double kHeight = 0.23, kPen = 0.028;
    return Still([text = Lettering(inText, kHeight)](double inX, double inY) {
        // Centres the text both ways. The pen reaches 0.028 to each side of a stroke, so the
        // letters stand out by that much beyond the measured box.
        const double distance = text.DistanceTo(inX - (kWidth - text.GetWidth()) / 2, inY - (1 - kHeight) / 2);
        return ToColor({255, 255, 255}, Cover(kPen - distance));
    });
}

Host::MediaRef Caption(std::string_view inText)
{
    constexpr double kHeight = 0.04, kPen = 0.0042, kLeft = 0.085, kMiddle = 0.915, kPlateRadius = 0.048;
    return Still([text = Lettering(inText, kHeight)](double inX, double inY) {
        const double x = inX - kLeft, y = inY - kMiddle;
        // The distance to a line as long as the text, at its middle height, which gives a plate
        // with round ends.
        const double plate = Cover(kPlateRadius - Length(x - std::clamp(x, 0.0, text.GetWidth()), y));
        // The search through the strokes is left out where there is no plate. That loses no ink,
        // as the letters reach about 0.024 from the middle line and the plate 0.048.
        const double ink = plate > 0 ? Cover(kPen - text.DistanceTo(x, y + kHeight / 2)) : 0;
        return ToColor(Mix({8, 8, 20}, {255, 255, 255}, ink), std::max(0.7 * plate, ink));
    });
}

} // namespace Demo
