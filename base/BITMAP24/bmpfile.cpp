// The BMP form of V_BitMap24: the writer (24 bits, OS/2 1.x core header) and
// the reader (1, 4, 8, 16 and 24 bits, uncompressed, Windows and OS/2
// headers of any size).
#include "base/BITMAP24/bitmap24.h"

#include "base/BITMAP24/bitmap24_internal.h"

#include "base/datafile.h"
#include "platform/crt/crt.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

using velto::bitmap24::AllocateImage;
using velto::bitmap24::ImageBytes;

namespace {

constexpr uint16_t kMagicBM = 0x4D42;  // "BM"
constexpr uint16_t kMagicCI = 0x4943;  // "CI"
constexpr uint16_t kMagicCP = 0x5043;  // "CP"

// --- writer --------------------------------------------------------------------

// File header (14) + core header (12) + three zero bytes.
constexpr uint32_t kWrittenDataOffset = 29;
constexpr uint32_t kCoreHeaderSize = 12;

// A row: b, g, r per texel, then width mod 4 zero bytes, which brings every
// row to a multiple of 4 bytes.
int64_t WrittenRowBytes(int w) { return 3 * static_cast<int64_t>(w) + w % 4; }

int64_t WrittenFileBytes(int w, int h) { return kWrittenDataOffset + h * WrittenRowBytes(w); }

// The core header holds 16-bit sizes, and the data files address 2 GiB.
bool Writable(int w, int h) {
  return w >= 0 && h >= 0 && w <= 0xFFFF && h <= 0xFFFF && WrittenFileBytes(w, h) <= INT32_MAX;
}

// Texel storage held while an image is decoded goes back the way it came.
struct TexelsDeleter {
  void operator()(unsigned char* block) const { velto::texels::FreeTexels(block); }
};

// Rows move between the image and the file in blocks of about this size.
constexpr int64_t kRowBlockBytes = int64_t{1} << 20;

// A buffer of several rows of rowBytes (at most `rows` of them, at least one);
// one row when the larger block cannot be had; null when not even that.
std::unique_ptr<unsigned char[]> RowBlock(int64_t rowBytes, int64_t rows, int64_t& rowsPerBlock) {
  rowsPerBlock = std::clamp<int64_t>(kRowBlockBytes / std::max<int64_t>(rowBytes, 1), 1,
                                     std::max<int64_t>(rows, 1));
  std::unique_ptr<unsigned char[]> block(
      new (std::nothrow) unsigned char[static_cast<size_t>(rowsPerBlock * rowBytes)]);
  if (!block && rowsPerBlock > 1) {
    rowsPerBlock = 1;
    block.reset(new (std::nothrow) unsigned char[static_cast<size_t>(rowBytes)]);
  }
  return block;
}

// count texels from r, g, b to b, g, r (or back: the swap is its own
// inverse). src and dst are the same or do not overlap.
void SwapRedBlueBytes(const unsigned char* src, unsigned char* dst, int64_t count) {
  for (int64_t i = 0; i < count; ++i, src += 3, dst += 3) {
    const unsigned char first = src[0], second = src[1], third = src[2];
    dst[0] = third;
    dst[1] = second;
    dst[2] = first;
  }
}

#if defined(__x86_64__)
// Five texels per step with one byte shuffle: 16 bytes are loaded and
// stored, the 16th unchanged, so a step needs 16 bytes on both sides.
__attribute__((target("ssse3"))) void SwapRedBlueShuffled(const unsigned char* src,
                                                          unsigned char* dst, int64_t count) {
  const __m128i order = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15);
  int64_t done = 0;
  for (; (count - done) * 3 >= 16; done += 5) {
    const __m128i texels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + done * 3));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + done * 3), _mm_shuffle_epi8(texels, order));
  }
  SwapRedBlueBytes(src + done * 3, dst + done * 3, count - done);
}
#endif

void SwapRedBlue(const unsigned char* src, unsigned char* dst, int64_t count) {
#if defined(__x86_64__)
  static const bool shuffle = __builtin_cpu_supports("ssse3");
  if (shuffle) {
    SwapRedBlueShuffled(src, dst, count);
    return;
  }
#endif
  SwapRedBlueBytes(src, dst, count);
}

// --- reader --------------------------------------------------------------------

// The information header in the OS/2 2.x layout (64 bytes with the size
// field); a file's header holds as many of these fields as its size reaches.
struct InfoHeader {
  uint32_t size = 0;
  int32_t width = 0;
  int32_t height = 0;
  int16_t planes = 0;
  uint16_t bitCount = 0;
  uint32_t compression = 0;
  uint32_t imageSize = 0;
  uint32_t xResolution = 0;
  uint32_t yResolution = 0;
  uint32_t coloursUsed = 0;
  uint32_t coloursImportant = 0;
  uint16_t units = 0;
  uint16_t reserved = 0;
  uint16_t recording = 0;
  uint16_t rendering = 0;
  uint32_t size1 = 0;
  uint32_t size2 = 0;
  uint32_t colourEncoding = 0;
  uint32_t identifier = 0;
};

// Reads the fields that lie wholly inside the header's size (the size field
// counts as its first 4 bytes); the rest of a longer header is skipped.
InfoHeader ReadInfoHeader(V_IDataFile& f) {
  InfoHeader h;
  const int32_t start = f.Tell();
  f >> h.size;
  uint32_t consumed = 4;
  auto field = [&](auto& value) {
    if (consumed + sizeof value > h.size) return;
    f >> value;
    consumed += sizeof value;
  };
  if (h.size <= 12) {  // OS/2 1.x: 16-bit sizes
    uint16_t width = 0, height = 0;
    field(width);
    field(height);
    h.width = width;
    h.height = height;
  } else {
    field(h.width);
    field(h.height);
  }
  field(h.planes);
  field(h.bitCount);
  field(h.compression);
  field(h.imageSize);
  field(h.xResolution);
  field(h.yResolution);
  field(h.coloursUsed);
  field(h.coloursImportant);
  // A header longer than the OS/2 layout is a Windows V4 or V5 header: its
  // bytes after the first 40 hold colour masks and colour-space data, which
  // read as OS/2 fields would refuse most files of today's tools.
  if (h.size > 64) consumed = h.size;
  field(h.units);
  field(h.reserved);
  field(h.recording);
  field(h.rendering);
  field(h.size1);
  field(h.size2);
  field(h.colourEncoding);
  field(h.identifier);
  const int64_t end = std::min<int64_t>(static_cast<int64_t>(start) + h.size, f.Length());
  if (end > f.Tell()) f.Seek(static_cast<int32_t>(end), 0);
  return h;
}

struct Rgb {
  unsigned char r, g, b;
};

// Reads what the file still holds of n bytes; returns the count delivered.
int64_t ReadAvailable(V_IDataFile& f, unsigned char* dst, int64_t n) {
  const int64_t delivered = std::min(n, f.BytesLeft());
  f.Read(dst, static_cast<unsigned int>(delivered));
  return delivered;
}

// Decodes count texels from src, which starts at a byte boundary of the row,
// into r, g, b triples.
void DecodeTexels(const unsigned char* src, int bitCount, const Rgb* table, unsigned char* dst,
                  int64_t count) {
  auto put = [&](int64_t i, const Rgb& c) {
    dst[3 * i] = c.r;
    dst[3 * i + 1] = c.g;
    dst[3 * i + 2] = c.b;
  };
  switch (bitCount) {
    case 1:
      for (int64_t i = 0; i < count; ++i) put(i, table[(src[i >> 3] >> (7 - (i & 7))) & 1]);
      break;
    case 4:
      for (int64_t i = 0; i < count; ++i) put(i, table[(src[i >> 1] >> ((i & 1) ? 0 : 4)) & 15]);
      break;
    case 8:
      for (int64_t i = 0; i < count; ++i) put(i, table[src[i]]);
      break;
    case 16:
      // 5-5-5 in a little-endian word: blue in bits 0-4, green 5-9, red
      // 10-14; each component is widened to 8 bits by repeating its top bits.
      for (int64_t i = 0; i < count; ++i) {
        const unsigned v = src[2 * i] | (src[2 * i + 1] << 8);
        auto widen = [](unsigned c) { return static_cast<unsigned char>((c << 3) | (c >> 2)); };
        put(i, {widen((v >> 10) & 31), widen((v >> 5) & 31), widen(v & 31)});
      }
      break;
    case 24:
      SwapRedBlue(src, dst, count);
      break;
  }
}

}  // namespace

// --- writing -----------------------------------------------------------------

int V_BitMap24::WriteBMP(V_ODataFile& f) const {
  if (!Writable(Ancho, Alto)) return 0;
  const unsigned char zero[3] = {0, 0, 0};
  f << kMagicBM << uint32_t{0} << uint16_t{0} << uint16_t{0} << kWrittenDataOffset;
  f << kCoreHeaderSize << static_cast<uint16_t>(Ancho) << static_cast<uint16_t>(Alto)
    << uint16_t{1} << uint16_t{24};
  f.Write(zero, 3);
  // Rows go out in blocks of several rows, so that the data file hands them
  // to the descriptor in large writes straight from the block.
  const int64_t rowBytes = WrittenRowBytes(Ancho);
  int64_t rowsPerBlock = 0;
  std::unique_ptr<unsigned char[]> block = RowBlock(rowBytes, Alto, rowsPerBlock);
  if (!block) return 0;
  std::memset(block.get(), 0, static_cast<size_t>(rowsPerBlock * rowBytes));  // the padding
  for (int y = Alto - 1; y >= 0;) {
    unsigned char* out = block.get();
    int64_t rows = 0;
    for (; rows < rowsPerBlock && y >= 0; ++rows, --y, out += rowBytes) {
      SwapRedBlue(bits + static_cast<int64_t>(y) * Ancho * 3, out, Ancho);
    }
    f.Write(block.get(), static_cast<unsigned int>(rows * rowBytes));
  }
  return 1;
}

V_ODataFile& operator<<(V_ODataFile& f, const V_BitMap24& b) {
  b.WriteBMP(f);
  return f;
}

#ifdef VELTO_EARLY_BUILD
void V_BitMap24::SaveToBMP(V_ODataFile& f) const { WriteBMP(f); }
#else
int V_BitMap24::SaveToBMP(const char* path) const {
  if (!Writable(Ancho, Alto)) return 0;  // before the file is created
  V_ODataFile f(path, crt::kBinary);
  if (!f.OK()) return 0;
  if (!WriteBMP(f)) {
    f.Discard();  // the headers alone never replace a file
    return 0;
  }
  return f.Commit();
}
#endif

// --- reading -----------------------------------------------------------------

#ifndef VELTO_EARLY_BUILD
int V_BitMap24::ReadFromBMP(const char* path) {
  V_IDataFile f(path, crt::kBinary);
  if (!f.OK()) return 0;
  f >> *this;
  return 1;
}
#endif

V_IDataFile& operator>>(V_IDataFile& f, V_BitMap24& b) {
  const int32_t start = f.Tell();
  uint16_t magic = 0;
  f >> magic;
  f.Seek(start, 0);
  if (magic == kMagicBM) b.LoadBMP(f);  // the result is not reported
  return f;
}

int V_BitMap24::LoadBMP(V_IDataFile& f) {
  // File header.
  uint16_t magic = 0, reserved1 = 0, reserved2 = 0;
  uint32_t fileSize = 0, dataOffset = 0;
  f >> magic >> fileSize >> reserved1 >> reserved2 >> dataOffset;
  if (magic != kMagicBM && magic != kMagicCI && magic != kMagicCP) return kBadMagic;

  const InfoHeader h = ReadInfoHeader(f);
  if (h.planes * h.bitCount > 32 || h.compression > 4 || h.recording != 0 ||
      h.colourEncoding != 0 || h.width < 1 || h.height == 0) {
    return kBadHeader;
  }
  const bool topDown = h.height < 0;
  const int64_t width = h.width;
  const int64_t rows = topDown ? -static_cast<int64_t>(h.height) : h.height;
  const int bitCount = h.bitCount;
  if (h.planes != 1 || h.compression != 0 ||
      (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24)) {
    return kUnsupported;
  }

  // Colour table: 2^bits entries of b, g, r and, unless the header is the
  // short OS/2 one, a fourth byte. Entries beyond the end of the file are
  // black. Sixteen-bit texels carry their colour and have no table.
  Rgb table[256] = {};
  if (bitCount <= 8) {
    const int entries = 1 << bitCount;
    const int entryBytes = h.size <= 12 ? 3 : 4;
    unsigned char raw[256 * 4] = {};
    ReadAvailable(f, raw, static_cast<int64_t>(entries) * entryBytes);
    for (int i = 0; i < entries; ++i) {
      const unsigned char* e = raw + i * entryBytes;
      table[i] = {e[2], e[1], e[0]};
    }
  }
  const int32_t afterTable = f.Tell();

  // The sizes come from the file: an image whose storage overflows, or whose
  // texels cannot be in the bytes from the data offset on, is rejected before
  // anything is allocated.
  const int64_t storageBytes = ImageBytes(width, rows);
  if (storageBytes < 0) return kNoImageStorage;
  const int64_t texelBytes = (width * rows * bitCount + 7) / 8;
  if (texelBytes > f.Length() - static_cast<int64_t>(dataOffset)) return kBadHeader;
  std::unique_ptr<unsigned char[], TexelsDeleter> image(AllocateImage(storageBytes));
  if (!image) return kNoImageStorage;
  f.Seek(static_cast<int32_t>(dataOffset), 0);

  // Rows in file order, each padded to a multiple of 4 bytes. Rows are read
  // a block of several at a time when such a block can be had (one read
  // straight into it), else one by one, else in chunks of a small buffer; a
  // chunk is a multiple of every texel size, so no texel straddles two.
  // Texels that a short file does not supply are black.
  const int64_t rowBytes = (width * bitCount + 31) / 32 * 4;
  int64_t rowsPerBlock = 0;
  std::unique_ptr<unsigned char[]> rowBlock = RowBlock(rowBytes, rows, rowsPerBlock);
  unsigned char fallback[768];
  unsigned char* buffer = rowBlock ? rowBlock.get() : fallback;
  const int64_t chunkBytes = rowBlock ? rowBytes : static_cast<int64_t>(sizeof fallback);
  for (int64_t row = 0; row < rows; row += rowsPerBlock) {
    const int64_t blockRows = std::min(rowsPerBlock, rows - row);
    for (int64_t offset = 0; offset < rowBytes; offset += chunkBytes) {
      const int64_t bytes = std::min(chunkBytes, rowBytes - offset);
      int64_t delivered = ReadAvailable(f, buffer, bytes * blockRows);
      const int64_t first = offset * 8 / bitCount;
      for (int64_t r = 0; r < blockRows; ++r, delivered -= bytes) {
        if (first >= width) continue;  // filler only
        const int64_t fileRow = row + r;
        unsigned char* out = image.get() + (topDown ? fileRow : rows - 1 - fileRow) * width * 3;
        const int64_t count = std::min(width - first, bytes * 8 / bitCount);
        const int64_t supplied = std::clamp<int64_t>(delivered * 8 / bitCount, 0, count);
        DecodeTexels(buffer + r * bytes, bitCount, table, out + first * 3, supplied);
        std::memset(out + (first + supplied) * 3, 0, static_cast<size_t>((count - supplied) * 3));
      }
    }
  }

  f.Seek(afterTable, 0);
  Adopt(static_cast<int>(width), static_cast<int>(rows), image.release());
  return kLoaded;
}
