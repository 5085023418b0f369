#include "texpaklist/lister.h"

#include "texpaklist/bmp24.h"

#include <cinttypes>
#include <cstdarg>
#include <memory>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace texpaklist {
namespace {

constexpr uint32_t kBitmapHeadBytes = 12;  // bitmap type, width, height
constexpr uint64_t kPaletteBytes = 768;

// The bitmap types the lister converts; the others are only named.
constexpr uint32_t kPalette = 1;
constexpr uint32_t kAlpha = 2;
constexpr uint32_t kTrueColour = 4;

// The pack, read with a count of the bytes that remain: no length taken from
// the file is used before it is known to fit in what is left.
class PackFile {
public:
  PackFile(std::FILE* file, uint64_t length) : file_(file), left_(length) {}

  uint64_t Left() const { return left_; }

  // False when the file does not deliver all n bytes.
  bool Read(void* to, uint64_t n) {
    if (n > left_) return false;
    const size_t got = std::fread(to, 1, n, file_);
    left_ -= got;
    return got == n;
  }

  bool Read16(uint16_t& value) {
    unsigned char b[2];
    if (!Read(b, sizeof b)) return false;
    value = static_cast<uint16_t>(b[0] | b[1] << 8);
    return true;
  }

  bool Read32(uint32_t& value) {
    unsigned char b[4];
    if (!Read(b, sizeof b)) return false;
    value = uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
    return true;
  }

private:
  std::FILE* file_;
  uint64_t left_;
};

struct Texture {
  std::string name;  // as stored; the output file adds ".bmp"
  uint32_t bitmap_type = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<unsigned char> body;  // the size - 12 bytes after the bitmap head
};

// The name for messages: control characters are shown as \xNN.
std::string Shown(const std::string& name) {
  std::string shown;
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7f) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      shown += escaped;
    } else {
      shown += static_cast<char>(c);
    }
  }
  return shown;
}

// The output file is the name plus ".bmp" in the current directory, so a name
// that could reach another directory, or that is empty, is refused.
bool IsPlainFileName(const std::string& name) {
  return !name.empty() && name.find_first_of(std::string_view("/\\\0", 3)) == std::string::npos &&
         name.find("..") == std::string::npos;
}

// A paletted bitmap as r, g, b texels: the palette stands right after the
// index bytes and holds 6-bit components, scaled by 4 (the low 8 bits remain).
std::vector<unsigned char> FromPalette(const Texture& t, uint64_t texels) {
  const unsigned char* palette = t.body.data() + texels;
  std::vector<unsigned char> rgb(texels * 3);
  for (uint64_t i = 0; i < texels; ++i) {
    const unsigned char* entry = palette + t.body[i] * 3;
    rgb[i * 3 + 0] = static_cast<unsigned char>(entry[0] * 4);
    rgb[i * 3 + 1] = static_cast<unsigned char>(entry[1] * 4);
    rgb[i * 3 + 2] = static_cast<unsigned char>(entry[2] * 4);
  }
  return rgb;
}

// An alpha bitmap as grey r, g, b texels.
std::vector<unsigned char> FromAlpha(const Texture& t, uint64_t texels) {
  std::vector<unsigned char> rgb(texels * 3);
  for (uint64_t i = 0; i < texels; ++i) {
    rgb[i * 3 + 0] = rgb[i * 3 + 1] = rgb[i * 3 + 2] = t.body[i];
  }
  return rgb;
}

class Lister {
public:
  Lister(const char* pack_path, std::FILE* out, PackFile& pack)
      : pack_path_(pack_path), out_(out), pack_(pack) {}

  int List(int32_t count) {
    int status = 0;
    for (number_ = 1; number_ <= count; ++number_) {
      if (pack_.Left() == 0) {
        std::fprintf(out_, "File %s ends after %d of its %d textures\n", pack_path_, number_ - 1,
                     count);
        return 1;
      }
      Texture texture;
      if (!Read(texture)) return 1;
      if (!Save(texture)) status = 1;
    }
    return status;
  }

private:
  // Reads the next record; false when it is damaged (reported).
  bool Read(Texture& t) {
    uint16_t resource_type = 0;
    uint32_t checksum = 0;
    uint32_t size = 0;
    uint32_t name_length = 0;
    // The resource type and the checksum are read past, never used.
    if (!pack_.Read16(resource_type) || !pack_.Read32(checksum) || !pack_.Read32(size) ||
        !pack_.Read32(name_length)) {
      return Damaged(nullptr, "the file ends inside its header");
    }
    if (name_length > pack_.Left()) {
      return Damaged(nullptr, "its name length %" PRIu32 " is more than the %" PRIu64 " bytes left",
                     name_length, pack_.Left());
    }
    t.name.resize(name_length);
    if (!pack_.Read(t.name.data(), name_length)) return Damaged(nullptr, "its name cannot be read");
    if (size < kBitmapHeadBytes) {
      return Damaged(&t, "its size %" PRIu32 " is less than the 12 bytes of a bitmap head", size);
    }
    if (size > pack_.Left()) {
      return Damaged(&t, "its size %" PRIu32 " is more than the %" PRIu64 " bytes left", size,
                     pack_.Left());
    }
    t.body.resize(size - kBitmapHeadBytes);
    if (!pack_.Read32(t.bitmap_type) || !pack_.Read32(t.width) || !pack_.Read32(t.height) ||
        !pack_.Read(t.body.data(), t.body.size())) {
      return Damaged(&t, "its bitmap cannot be read");
    }
    if (!BitmapFits(t)) {
      return Damaged(&t,
                     "a %" PRIu32 "x%" PRIu32 " bitmap of type %" PRIu32
                     " does not fit in its size %" PRIu32,
                     t.width, t.height, t.bitmap_type, size);
    }
    return true;
  }

  // Whether the texels (and the palette) that a converted type needs are in
  // the body; the other types are never looked into.
  static bool BitmapFits(const Texture& t) {
    uint64_t bytes_per_texel = 1;
    uint64_t palette_bytes = 0;
    switch (t.bitmap_type) {
      case kPalette: palette_bytes = kPaletteBytes; break;
      case kAlpha: break;
      case kTrueColour: bytes_per_texel = 3; break;
      default: return true;
    }
    const uint64_t texels = uint64_t{t.width} * t.height;
    // Divided first: texels x 3 could wrap.
    return texels <= t.body.size() / bytes_per_texel &&
           texels * bytes_per_texel + palette_bytes <= t.body.size();
  }

  // Converts and writes one texture; false when its file was not written.
  bool Save(const Texture& t) {
    if (!IsPlainFileName(t.name)) {
      std::fprintf(out_, "Refusing texture %d of %s: its name \"%s\" is not a plain file name\n",
                   number_, pack_path_, Shown(t.name).c_str());
      return false;
    }
    const std::string file_name = t.name + ".bmp";
    std::fprintf(out_, "Saving %s, (%dx%d, ", file_name.c_str(), static_cast<int>(t.width),
                 static_cast<int>(t.height));
    const uint64_t texels = uint64_t{t.width} * t.height;
    std::vector<unsigned char> converted;
    const unsigned char* rgb = nullptr;
    switch (t.bitmap_type) {
      case kPalette:
        std::fprintf(out_, "paletted)\n");
        converted = FromPalette(t, texels);
        rgb = converted.data();
        break;
      case kAlpha:
        std::fprintf(out_, "alpha)\n");
        converted = FromAlpha(t, texels);
        rgb = converted.data();
        break;
      case kTrueColour:
        std::fprintf(out_, "true colour)\n");
        rgb = t.body.data();
        break;
      default:
        std::fprintf(out_, "Sorry, I don't know the type %d of texture %s\n",
                     static_cast<int>(t.bitmap_type), file_name.c_str());
        return true;
    }
    switch (WriteBmp24(file_name.c_str(), rgb, t.width, t.height)) {
      case BmpResult::kWritten: return true;
      case BmpResult::kNotCreated:
        std::fprintf(out_, "Couldn't create %s\n", file_name.c_str());
        break;
      case BmpResult::kNotWritten:
        std::fprintf(out_, "Couldn't write %s\n", file_name.c_str());
        break;
      case BmpResult::kTooLarge:
        std::fprintf(out_, "Couldn't write %s: too large for a BMP file\n", file_name.c_str());
        break;
    }
    return false;
  }

  // Reports the current record as damaged, naming it by number and, once
  // read, by name; returns false for the caller to pass on.
  __attribute__((format(printf, 3, 4))) bool Damaged(const Texture* t, const char* format, ...) {
    if (t) {
      std::fprintf(out_, "Texture %d (%s) of %s is damaged: ", number_, Shown(t->name).c_str(),
                   pack_path_);
    } else {
      std::fprintf(out_, "Texture %d of %s is damaged: ", number_, pack_path_);
    }
    va_list args;
    va_start(args, format);
    std::vfprintf(out_, format, args);
    va_end(args);
    std::fputc('\n', out_);
    return false;
  }

  const char* pack_path_;
  std::FILE* out_;
  PackFile& pack_;
  int number_ = 0;  // the record being listed, from 1
};

}  // namespace

int ListTexturePack(const char* pack_path, std::FILE* out) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(pack_path, "rb"), &std::fclose);
  struct stat info {};
  // A directory opens too; only a regular file has a length to check against.
  if (!file || fstat(fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode)) {
    std::fprintf(out, "Couldn't open %s\n", pack_path);
    return 1;
  }
  PackFile pack(file.get(), static_cast<uint64_t>(info.st_size));
  uint32_t count = 0;
  if (!pack.Read32(count)) {
    std::fprintf(out, "File %s has no texture count\n", pack_path);
    return 1;
  }
  const auto textures = static_cast<int32_t>(count);  // a count of 0 or less lists nothing
  std::fprintf(out, "File %s has %d textures\n", pack_path, textures);
  return Lister(pack_path, out, pack).List(textures);
}

}  // namespace texpaklist
