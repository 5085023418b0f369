// The BMP writer: the exact bytes of a file, and a save that cannot be made.
#include "platform/bmp/bmp.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string Bytes(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(Bmp, TheFileHasTheExactHeaderAndBottomUpRows) {
  const uint32_t pixels[] = {0x010203, 0x040506, 0x0a0b0c, 0x0d0e0f};
  std::ofstream("shot.bmp") << "an older file, longer than the picture's seventy bytes........";
  ASSERT_TRUE(velto::bmp::WriteRgb("shot.bmp", pixels, 2, 2));
  const std::string bytes = Bytes("shot.bmp");
  ASSERT_EQ(bytes.size(), 54u + 16u);
  // "BM", the file size, the pixels' offset, the info header's size, 2 x 2,
  // one plane, 24 bits, no compression, the image's size.
  EXPECT_EQ(bytes.substr(0, 54), std::string("BM\x46\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0"
                                             "\x02\0\0\0\x02\0\0\0\x01\0\x18\0\0\0\0\0"
                                             "\x10\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0",
                                             54));
  // Bottom row first, blue green red, rows padded to 4 bytes.
  EXPECT_EQ(bytes.substr(54), std::string("\x0c\x0b\x0a\x0f\x0e\x0d\0\0"
                                          "\x03\x02\x01\x06\x05\x04\0\0", 16));
}

TEST(Bmp, ASaveThatCannotBeMadeFails) {
  const uint32_t pixel = 0xffffff;
  EXPECT_FALSE(velto::bmp::WriteRgb("no/such/folder/shot.bmp", &pixel, 1, 1));
  EXPECT_FALSE(velto::bmp::WriteRgb("shot.bmp", &pixel, -1, 1));
}

}  // namespace
