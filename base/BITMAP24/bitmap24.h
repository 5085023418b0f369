// 24-bit images and BMP files.
//
// V_BitMap24 is the system's plain 24-bit image: Ancho x Alto texels, rows
// top to bottom, texels left to right, each texel r, g, b. Its stream form is
// a BMP file: operator>> reads uncompressed BMP images of 1, 4, 8, 16 or 24
// bits per pixel (Windows and OS/2 headers), operator<< writes a 24-bit BMP
// with the OS/2 1.x core header.
#pragma once

#include "base/api.h"

class V_BitMap;
class V_Color;
class V_IDataFile;
class V_ODataFile;

class VELTO_BASE_API V_BitMap24 {
public:
  // Results of LoadBMP.
  enum {
    kLoaded = 0,
    kBadMagic = 1000,        // neither "BM", "CI" nor "CP"
    kBadHeader = 1001,       // invalid header, or more texels than the file holds
    kUnsupported = 1002,     // planes, bit count or compression not handled
    kNoColourTable = 1003,   // no storage for the colour table (the table of at most
                             // 256 entries needs no heap storage here)
    kNoImageStorage = 1004,  // no storage for the image, or a size that overflows
  };

  // Storage of w x h texels whose contents the caller fills. A negative size,
  // or one whose storage cannot be had, gives a 0 x 0 image.
  explicit V_BitMap24(int w = 0, int h = 0);
  V_BitMap24(const V_BitMap24& other);
  // Type 1: each texel is its palette entry with every component doubled
  // (the low 8 bits kept); type 2: the byte as grey; type 4: the bytes as they
  // are; any other type gives a 0 x 0 image. The early build copies palette
  // components unchanged and has no grey case (type 2 gives 0 x 0).
  explicit V_BitMap24(const V_BitMap& src);
  V_BitMap24& operator=(const V_BitMap24& other);
  virtual ~V_BitMap24();

#ifndef VELTO_EARLY_BUILD
  // Out of line, so that the library exports them like every other member.
  void GetDimension(int& w, int& h) const;
  const unsigned char* GetBits() const;

  // Copies w x h texels of r, g, b bytes from data. Returns 0 and changes
  // nothing unless format is exactly "RGB" and the storage can be had.
  unsigned int SetBits(int w, int h, const char* data, const char* format);
#endif
  // The texel at column x, row y into c; 0 when (x, y) lies outside the image.
  unsigned int GetPixelAt(int x, int y, V_Color& c) const;
  // Swaps the first and third byte of every texel.
  void ChangeRGBOrder();

#ifdef VELTO_EARLY_BUILD
  // Writes the BMP form, the bytes of operator<<, into an open file.
  void SaveToBMP(V_ODataFile& f) const;
#else
  // Writes the image as a BMP file. 0 when the file cannot be created or
  // written, when no row buffer can be had, or when the image is wider or
  // taller than the 16-bit sizes of the core header can say; a file that was
  // there then keeps its old content (a failed save loses nothing).
  int SaveToBMP(const char* path) const;
  // Applies operator>> to the file; 1 when the file opened, whatever the
  // decoding gave. Compare the dimensions to learn whether an image was read.
  int ReadFromBMP(const char* path);
#endif
  // The raw texel bytes, nothing else.
  void EscribeArchivoRAW(const char* path) const;

  // Decodes a BMP image from the read position; one of the codes above. On
  // success the image is replaced and the file stands after the colour
  // table; on failure the image keeps its earlier content.
  int LoadBMP(V_IDataFile& f);

  int Ancho;             // width in texels
  int Alto;              // height in rows
  unsigned char* bits;   // owned; Ancho x Alto x 3 bytes, null when empty

private:
  friend VELTO_BASE_API V_ODataFile& operator<<(V_ODataFile& f, const V_BitMap24& b);

  // The BMP form into an open file; 0 when nothing past the headers could be
  // written (no row buffer) or nothing at all (a size the header cannot hold).
  int WriteBMP(V_ODataFile& f) const;
  void Adopt(int w, int h, unsigned char* storage);
};

// The BMP form, 24 bits per pixel, core header.
VELTO_BASE_API V_ODataFile& operator<<(V_ODataFile& f, const V_BitMap24& b);
// Decodes only when the next two bytes are "BM"; otherwise the image and the
// read position stay as they were. A damaged image leaves the image as it was.
VELTO_BASE_API V_IDataFile& operator>>(V_IDataFile& f, V_BitMap24& b);
