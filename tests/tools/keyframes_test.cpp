// Films from key frames: where the key frames stand along the path, which
// pair makes a frame, where a frame's pixels fall on a key frame (also deep
// in the plane), and the composed frame: a picture that is a function of the
// plane comes out as that function at the frame's points, one pair hands
// over to the next with the same picture, and no edge shows where the inner
// key begins.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "keyframes.h"

namespace {

const long double LN2 = std::log(2.0L);

TEST(KeyFramesTest, OneKeyPerHalvingAndTheLastAtThePathsEnd) {
    struct Case {
        long double halvings;
        long keys;
    };
    for (const Case &c : {Case{3.0L, 4}, Case{3.5L, 5}, Case{3.005L, 4}, Case{0.5L, 2},
                          Case{1.0L, 2}, Case{20.25L, 22}}) {
        long double first = std::log(2.5L), last = first - c.halvings * LN2;
        long count = key_count(first, last);
        ASSERT_EQ(count, c.keys) << c.halvings;
        EXPECT_EQ(key_log_span(0, count, first, last), first);
        EXPECT_EQ(key_log_span(count - 1, count, first, last), last);
        for (long k = 1; k + 1 < count; ++k)
            EXPECT_NEAR(static_cast<double>(key_log_span(k - 1, count, first, last) -
                                            key_log_span(k, count, first, last)),
                        std::log(2.0), 1e-15);
    }
}

TEST(KeyFramesTest, FramesTakeThePairAroundThem) {
    long double first = 0, last = -3.5L * LN2;
    long count = key_count(first, last);  // keys at 0, -1, -2, -3 halvings and the end
    struct Case {
        long double halvings;
        long outer;
        double along;
    };
    for (const Case &c : {Case{0, 0, 0}, Case{0.5L, 0, 0.5}, Case{1, 1, 0}, Case{2.25L, 2, 0.25},
                          Case{3, 3, 0}, Case{3.25L, 3, 0.5}, Case{3.5L, 3, 1}}) {
        KeyPair pair = keys_around(first - c.halvings * LN2, count, first, last);
        EXPECT_EQ(pair.outer, c.outer) << c.halvings;
        EXPECT_NEAR(pair.along, c.along, 1e-12) << c.halvings;
    }
    // A film of one picture does not zoom: two keys of the same square, and
    // every frame the first.
    ASSERT_EQ(key_count(first, first), 2);
    KeyPair still = keys_around(first, 2, first, first);
    EXPECT_EQ(still.outer, 0);
    EXPECT_EQ(still.along, 0.0);
}

// Pixel (i, j) of the frame and pixel (u0 + i scale, v0 + j scale) of the
// key stand for the same point; deep in the plane too, where the corners
// are equal in their first 16 digits and a double could not tell them apart.
TEST(KeyFramesTest, FramePixelsFallExactlyOnKeyPixels) {
    // Corners at whole multiples of 2^-64 from -0.75 and 0.15, so that the
    // frame's corners are exactly the shifts asked for at every span.
    for (long double span : {400 * std::ldexp(1.0L, -20), 400 * std::ldexp(1.0L, -40),
                             400 * std::ldexp(1.0L, -63)}) {
        const int key_size = 401, frame_size = 160;
        RenderSquare key{-0.75L, 0.15L, span, 100};
        long double key_step = span / (key_size - 1);
        long double shift_x = 37.5L, shift_y = 101.5L, ratio = 1.625L;
        RenderSquare frame{key.left + shift_x * key_step, key.top - shift_y * key_step,
                     key_step * ratio * (frame_size - 1), 100};
        PixelMap map = map_square(frame, frame_size, key, key_size);
        EXPECT_EQ(map.u0, 37.5) << static_cast<double>(span);
        EXPECT_EQ(map.v0, 101.5) << static_cast<double>(span);
        EXPECT_EQ(map.scale, 1.625) << static_cast<double>(span);
    }
}

// A key frame painted with a function of the plane's points.
struct Painted {
    RenderSquare square;
    int size;
    std::vector<uint8_t> rgb;
    KeyImage image() const { return KeyImage{square, size, rgb.data()}; }
};

template <typename Paint>
Painted paint(const RenderSquare &s, int size, Paint colour) {
    Painted p{s, size, std::vector<uint8_t>(3UL * size * size)};
    long double step = s.span / (size - 1);
    for (int j = 0; j < size; ++j)
        for (int i = 0; i < size; ++i)
            for (int c = 0; c < 3; ++c)
                p.rgb[3UL * (j * size + i) + c] = colour(s.left + i * step, s.top - j * step, c);
    return p;
}

// The squares of a zoom about the point (0.3, 0.2) of the plane: the key of
// span 1 at k = 0, halving with each k.
RenderSquare zoom_square(long double span) {
    const long double fixed_x = 0.3L, fixed_y = 0.2L;  // where the point stands in every square
    return RenderSquare{-fixed_x * span, fixed_y * span + 0.0L, span, 50};
}

TEST(KeyFramesTest, ComposedFrameShowsThePlaneWhereItsPixelsAre) {
    // Smooth in the plane, so that an area average is the value at the
    // middle of the area, to within rounding.
    auto ramp = [](long double x, long double y, int c) {
        long double v = c == 0 ? 128 + 100 * x : c == 1 ? 128 + 100 * y : 128 + 50 * (x + y);
        return static_cast<uint8_t>(std::lround(static_cast<double>(v)));
    };
    const int size = 60;
    Painted outer = paint(zoom_square(1.0L), 2 * size, ramp);
    Painted inner = paint(zoom_square(0.5L), 2 * size, ramp);
    for (double along : {0.0, 0.3, 0.7, 1.0}) {
        RenderSquare frame = zoom_square(std::exp2(-along));
        std::vector<uint8_t> rgb(3UL * size * size);
        compose_frame(frame, size, outer.image(), inner.image(), along, rgb.data());
        Painted expected = paint(frame, size, ramp);
        int worst = 0;
        for (size_t n = 0; n < rgb.size(); ++n)
            worst = std::max(worst, std::abs(rgb[n] - expected.rgb[n]));
        EXPECT_LE(worst, 1) << "along " << along;
    }
}

// At the end of one pair the frame is the next pair's first frame: the
// film does not jump when the pair changes, even on noise.
TEST(KeyFramesTest, OnePairHandsOverToTheNextWithTheSamePicture) {
    std::mt19937 noise(7);
    auto random = [&noise](long double, long double, int) { return static_cast<uint8_t>(noise()); };
    const int size = 50;
    Painted k0 = paint(zoom_square(1.0L), 2 * size, random);
    Painted k1 = paint(zoom_square(0.5L), 2 * size, random);
    Painted k2 = paint(zoom_square(0.25L), 2 * size, random);
    RenderSquare frame = zoom_square(0.5L);
    std::vector<uint8_t> ending(3UL * size * size), starting(ending.size());
    compose_frame(frame, size, k0.image(), k1.image(), 1.0, ending.data());
    compose_frame(frame, size, k1.image(), k2.image(), 0.0, starting.data());
    EXPECT_EQ(ending, starting);
}

// Two flat keys of different colours: going across the frame from its edge
// to its middle, the colour moves from the outer key's towards the blend in
// small steps, nowhere in one jump at the inner key's border.
TEST(KeyFramesTest, InnerKeyFadesInWithoutAnEdge) {
    auto flat = [](uint8_t value) { return [value](long double, long double, int) { return value; }; };
    const int size = 200;
    Painted outer = paint(zoom_square(1.0L), 2 * size, flat(0));
    Painted inner = paint(zoom_square(0.5L), 2 * size, flat(250));
    for (double along : {0.2, 0.5, 0.9}) {
        RenderSquare frame = zoom_square(std::exp2(-along));
        std::vector<uint8_t> rgb(3UL * size * size);
        compose_frame(frame, size, outer.image(), inner.image(), along, rgb.data());
        int row = size / 2, biggest_step = 0;
        for (int i = 1; i < size; ++i)
            biggest_step = std::max(biggest_step, std::abs(rgb[3 * (row * size + i)] -
                                                           rgb[3 * (row * size + i - 1)]));
        EXPECT_EQ(rgb[0], 0) << "the corner lies outside the inner key";
        EXPECT_NEAR(rgb[3 * (row * size + size / 3)], 250 * along, 2) << along;
        // A tenth of the difference per pixel while the pair is young; late
        // in it, still several pixels to reach the inner key.
        EXPECT_LE(biggest_step, along < 0.6 ? 25 : 60) << along;
    }
}

}  // namespace
