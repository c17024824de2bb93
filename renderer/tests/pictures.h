/* SPDX-License-Identifier: MIT */
// pictures.h: small metafiles written for the picture tests, each showing
// one family of drawing on a 200 x 200 pixel frame.
#ifndef ZORA_RENDERER_TESTS_PICTURES_H
#define ZORA_RENDERER_TESTS_PICTURES_H

#include <cstdint>
#include <string>
#include <vector>

namespace pictures {

struct Picture {
    std::string name;
    std::vector<uint8_t> bytes;
};

std::vector<Picture> All();
// Bitmaps under clip paths and clip masks, for the vector outputs.
Picture ClippedImages();

}  // namespace pictures

#endif  // ZORA_RENDERER_TESTS_PICTURES_H
