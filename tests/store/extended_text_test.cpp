// Extended values as text: the shortest decimals read back to the same ten
// bytes, the hex form is the file's bytes, and bad text is refused.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <utility>

#include "store/extended_text.h"

namespace {

TEST(ExtendedText, ShortestDecimalsAndHexOfKnownValues) {
    struct Case {
        long double value;
        const char *decimal, *hex;
    };
    const Case cases[] = {
        {-2.0L, "-2", "000000000000008000c0"},
        {static_cast<long double>(1.249), "1.2490000000000001101", "00b01c5a643bdf9fff3f"},
        {2.5L / 400.0f, "0.00625", "cdccccccccccccccf73f"},
        {0.1L, "0.1", "cdccccccccccccccfb3f"},
        {0.0L, "0", "00000000000000000000"},
    };
    for (const Case &c : cases) {
        char decimal[48], hex[EXTENDED_HEX_SIZE];
        ASSERT_TRUE(extended_to_decimal(c.value, decimal, sizeof decimal));
        extended_to_hex(c.value, hex);
        EXPECT_STREQ(decimal, c.decimal);
        EXPECT_STREQ(hex, c.hex);
        long double back;
        ASSERT_TRUE(extended_from_hex(hex, back));
        EXPECT_EQ(std::memcmp(&back, &c.value, 10), 0) << c.decimal;
    }
    char tiny[3];  // "0.1" needs four with its terminator
    EXPECT_FALSE(extended_to_decimal(0.1L, tiny, sizeof tiny));
}

// Any significand and a wide range of exponents survive both forms.
TEST(ExtendedText, RandomValuesGoRoundToTheLastBit) {
    std::mt19937_64 random(13);
    for (int i = 0; i < 2000; ++i) {
        uint8_t bytes[16] = {};
        uint64_t significand = random() | (1ULL << 63);
        uint16_t exponent = static_cast<uint16_t>(16383 - 80 + random() % 160) | (i % 2 ? 0x8000 : 0);
        std::memcpy(bytes, &significand, 8);
        std::memcpy(bytes + 8, &exponent, 2);
        long double v;
        std::memcpy(&v, bytes, sizeof v);
        char decimal[48], hex[EXTENDED_HEX_SIZE];
        ASSERT_TRUE(extended_to_decimal(v, decimal, sizeof decimal));
        extended_to_hex(v, hex);
        long double from_decimal = 0, from_hex = 0;
        ASSERT_TRUE(extended_from_decimal(decimal, from_decimal)) << decimal;
        ASSERT_TRUE(extended_from_hex(hex, from_hex)) << hex;
        EXPECT_EQ(std::memcmp(&from_decimal, bytes, 10), 0) << decimal;
        EXPECT_EQ(std::memcmp(&from_hex, bytes, 10), 0) << hex;
    }
}

TEST(ExtendedText, TextThatIsNotOneNumberIsRefused) {
    long double v = 7;
    for (const char *text : {"", " 1", "1 ", "1x", "0x", "--1", "1e99999"})
        EXPECT_FALSE(extended_from_decimal(text, v)) << text;
    for (const char *text : {"", "00", "000000000000008000c", "000000000000008000c00", "g00000000000008000c0",
                             "0000000000000000ff3f",    // an unnormal: exponent set, integer bit clear
                             "00000000000000800000"})  // a pseudo-denormal
        EXPECT_FALSE(extended_from_hex(text, v)) << text;
    EXPECT_EQ(v, 7);
}

// Every whole number a command or a file gives: blanks are refused on
// either side, as the decimals refuse them.
TEST(ExtendedText, WholeNumbersTakeNothingBeforeOrAfter) {
    long n = 7;
    for (const char *text : {"", " 5", "\t5", "\n5", "5 ", "5\n", "+ 5", "5x", "0x5", "1e3", "11", "-1"})
        EXPECT_FALSE(long_from_decimal(text, 0, 10, n)) << "'" << text << "'";
    EXPECT_EQ(n, 7);
    for (const auto &[text, value] : {std::pair{"5", 5L}, {"+5", 5L}, {"007", 7L}, {"0", 0L}, {"10", 10L}}) {
        ASSERT_TRUE(long_from_decimal(text, 0, 10, n)) << text;
        EXPECT_EQ(n, value) << text;
    }
}

}  // namespace
