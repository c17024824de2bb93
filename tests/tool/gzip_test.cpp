// SPDX-License-Identifier: MIT
// The inflating of gzip inputs at its edges: the bound exactly, and members
// one after another.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "emfhost.h"

namespace {

using namespace emfhost;

std::vector<uint8_t> Gzip(const std::vector<uint8_t>& data) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::vector<uint8_t> out(deflateBound(&z, data.size()));
    z.next_in = const_cast<uint8_t*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Inflates bytes handed over in small pieces, as a file is read.
bool Inflate(const std::vector<uint8_t>& gz, std::vector<uint8_t>* out, std::string* why) {
    size_t at = 0;
    const GzipSource next = [&](uint8_t* buf, size_t n) -> long {
        n = std::min({n, gz.size() - at, size_t{4093}});
        std::memcpy(buf, gz.data() + at, n);
        at += n;
        return static_cast<long>(n);
    };
    return Gunzip(next, gz.size(), out, why);
}

TEST(Gzip, TheBoundIsExactAndFollowsTheCompressedSize) {
    EXPECT_EQ(GzipBound(1000), kGzipFloor);
    EXPECT_EQ(GzipBound(1 << 20), uint64_t{256} << 20);
    EXPECT_EQ(GzipBound(uint64_t{1} << 40), kGzipCap);
    // Zeros compress a thousandfold: the floor is their bound.
    std::vector<uint8_t> zeros(static_cast<size_t>(kGzipFloor));
    std::vector<uint8_t> out;
    std::string why;
    EXPECT_TRUE(Inflate(Gzip(zeros), &out, &why)) << why;
    EXPECT_EQ(out.size(), zeros.size());
    zeros.push_back(0);
    out.clear();
    EXPECT_FALSE(Inflate(Gzip(zeros), &out, &why));
    EXPECT_NE(why.find("inflates to more than 64 MiB"), std::string::npos) << why;
}

TEST(Gzip, MembersFollowOneAnotherAndACutOneIsTruncated) {
    std::vector<uint8_t> a(100000), b(3000);
    for (size_t i = 0; i < a.size(); ++i) a[i] = static_cast<uint8_t>(i * 7 / 5);
    for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i % 13);
    std::vector<uint8_t> both = Gzip(a);
    const std::vector<uint8_t> second = Gzip(b);
    both.insert(both.end(), second.begin(), second.end());
    std::vector<uint8_t> out;
    std::string why;
    ASSERT_TRUE(Inflate(both, &out, &why)) << why;
    std::vector<uint8_t> expected = a;
    expected.insert(expected.end(), b.begin(), b.end());
    EXPECT_EQ(out, expected);
    for (const size_t cut : {size_t{10}, both.size() - second.size() - 1, both.size() - 1}) {
        SCOPED_TRACE(cut);
        out.clear();
        EXPECT_FALSE(Inflate(std::vector<uint8_t>(both.begin(), both.begin() + static_cast<long>(cut)), &out, &why));
        EXPECT_EQ(why, "the gzip data is truncated");
    }
    // Bytes after a member that begin no other are damage.
    both.push_back(0x42);
    out.clear();
    EXPECT_FALSE(Inflate(both, &out, &why));
    EXPECT_EQ(why.rfind("corrupt gzip data", 0), 0u) << why;
}

}  // namespace
