// SPDX-License-Identifier: MIT
// float_test.cpp: the integer decoders of IEEE singles, bit for bit.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "coords/xform.h"

namespace {

using namespace zora;

// Feeds raw single-precision bit patterns to two decoders and compares each result exactly: one
// turns a float into a packed fraction, the other into a 32-bit integer. Passing bits lets the
// tables include infinities, NaN and subnormals without any float arithmetic.
uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }

TEST(FloatDecoders, Fractions) {
    struct Case {
        uint32_t bits;
        uint32_t pair;
    };
    // Each pair holds a signed numerator in the high word and the denominator in the low word:
    // 0xFFF30004 is -13/4, or -3.25. Fractions are not reduced (0.5 gives 2/4), and a large value
    // keeps its low 15 bits: 40000 is 0x9C40 and yields 0x1C40 over 1.
    const Case cases[] = {
        {Bits(1.0f), 0x00010001},       {Bits(1.5f), 0x00030002},
        {Bits(-3.25f), 0xFFF30004},     {Bits(100.0f), 0x00640001},
        {Bits(123.456f), 0x1EDD0040},   {Bits(0.5f), 0x00020004},
        {Bits(-0.5f), 0xFFFE0004},      {Bits(0.25f), 0x00020008},
        {Bits(0.75f), 0x00060008},      {Bits(0.1f), 0x06664000},
        {Bits(0.7071068f), 0x2D414000}, {Bits(0.70710677f), 0x2D414000},
        {Bits(-0.70710677f), 0xD2BF4000}, {Bits(16384.5f), 0x40000001},
        {Bits(40000.0f), 0x1C400001},   {Bits(0.00005f), 0x00004000},
        {Bits(0.00001f), 0x00000001},   {Bits(0.0f), 0x00000001},
        {Bits(-0.0f), 0x00000001},      {0x7F800000u /* +inf */, 0x00000001},
        {0xFF800000u /* -inf */, 0x00000001}, {0x7FC00000u /* NaN */, 0x00000001},
        {0x00000001u /* subnormal */, 0x00000001}, {Bits(2.0f), 0x00020001},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EmfFloatToFrac(c.bits), c.pair) << std::hex << "bits 0x" << c.bits;
}

TEST(FloatDecoders, Integers) {
    struct Case {
        uint32_t bits;
        int32_t value;
    };
    // Fractions truncate toward zero. Values too large for the result wrap modulo 2^32: 5000000000
    // - 4294967296 = 705032704.
    const Case cases[] = {
        {Bits(0.0f), 0},           {Bits(0.99f), 0},          {Bits(1.0f), 1},
        {Bits(-1.5f), -1},         {Bits(45.7f), 45},         {Bits(-90.2f), -90},
        {Bits(40000.0f), 40000},   {Bits(-40000.0f), -40000}, {Bits(2147483648.0f), INT32_MIN},
        {Bits(4294967296.0f), 0},  {Bits(5e9f), 705032704},   {Bits(1e17f), 0},
        {0x7F800000u, 0},          {0x7FC00000u, 0},          {0x00000001u, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EmfFloatToInt(c.bits), c.value) << std::hex << "bits 0x" << c.bits;
}

}  // namespace
