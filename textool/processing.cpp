// Processing jobs: one worker per accepted job turns the job's records into
// bitmap resources of one format. The palette formats first cut one palette
// for the whole job from every image and its mip levels.
#include "base/BITMAP24/bitmap24.h"
#include "base/DEBUG/message.h"
#include "base/bitmap.h"
#include "base/color.h"
#include "base/datafile.h"
#include "platform/crt/crt.h"
#include "textool/MIPMAP24/mipmap24.h"
#include "textool/mainwindow.h"
#include "textool/vtexdoc.h"

#include <cstdint>
#include <memory>
#include <new>

using crt::kBinary;

namespace {

int64_t Texels(const V_BitMap24& image) {
  return static_cast<int64_t>(image.Ancho) * image.Alto;
}

const char* LineHead(JobFormat format) {
  switch (format) {
    case JobFormat::kPalette: return "Creating paletted BMP: ";
    case JobFormat::kPaletteAlpha: return "Creating paletted alpha BMP: ";
    case JobFormat::kAlpha: return "Creating alpha BMP: ";
    case JobFormat::kTrueColour: return "Creating 24 bits BMP: ";
    case JobFormat::kTrueColourAlpha: return "Creating 32 bits BMP: ";
  }
  return "";
}

// A new bitmap of the image's size, or null (with the allocation message)
// when its storage cannot be had.
std::unique_ptr<V_BitMap> NewBitmap(BitMapType type, const V_BitMap24& image, const V_Pal* palette) {
  std::unique_ptr<V_BitMap> b(new (std::nothrow) V_BitMap(
      type, static_cast<unsigned int>(image.Ancho), static_cast<unsigned int>(image.Alto), palette));
  if (!b || b->type != type) {
    mout << "b es NULL.\n";
    return nullptr;
  }
  return b;
}

}  // namespace

bool LoadBitmap24(const char* path, V_BitMap24& image) {
  const char* shown = path ? path : "";
  V_IDataFile file(shown, kBinary);
  if (!file.OK()) {
    mout << "Error opening file " << shown << ".\n";
    return false;
  }
  mout << "Opening:" << shown << "  ";
  V_BitMap24 read;
  file >> read;
  // A file that holds no image must not give a 0 x 0 result that gets saved.
  if (read.Ancho <= 0 || read.Alto <= 0) {
    mout << "  Error: no BMP image in the file.\n";
    return false;
  }
  image = read;
  mout << "  OK.\n";
  return true;
}

bool ShowResult(V_BitMap24* source, V_BitMap* result) {
  // The view draws later, on its own thread: it gets copies to own.
  if (VtexMainWindow* window = GetVtexMainWindow()) {
    window->PostResult(std::make_unique<V_BitMap24>(*source), std::make_unique<V_BitMap>(*result));
  }
  return true;
}

void CVtexDoc::CountColours(int n, BitmapData** list) {
  ClearColourTable(colourTable);
  for (int i = 0; i < n; ++i) {
    const BitmapData& record = *list[i];
    mout << "Bitmap " << record.BMPName;
    mout << vararg("  Peso: %d.", record.Weight);
    // An image that cannot be read stays 0 x 0 and counts nothing.
    V_BitMap24 image;
    {
      V_IDataFile file(record.BMPName, kBinary);
      if (file.OK()) file >> image;
    }
    MipMap24 levels(image);
    for (int level = 0; level <= levels.GetnMipMaps(); ++level) {
      const V_BitMap24* m = levels.GetMipMap(level);
      const unsigned char* rgb = m->bits;
      for (int64_t k = 0; k < Texels(*m); ++k, rgb += 3) {
        AddColour(colourTable, rgb[0], rgb[1], rgb[2], record.Weight);
      }
    }
    mout << "  OK.\n";
  }
}

int CVtexDoc::CutPalette(V_Pal& palette) {
  // The quantizer writes only the entries it uses: the rest stay black.
  PaletteEntry entries[kMaxColours] = {};
  const int used = MedianCut(colourTable, entries, kMaxColours);
  mout << vararg("Colours used: %d.\n", used);
  for (unsigned int i = 0; i < V_Pal::kEntries; ++i) {
    palette.SetRed(i, static_cast<unsigned char>(entries[i][0] / 4));
    palette.SetGreen(i, static_cast<unsigned char>(entries[i][1] / 4));
    palette.SetBlue(i, static_cast<unsigned char>(entries[i][2] / 4));
  }
  return used;
}

V_Pal* CVtexDoc::CreatePalette(int n, BitmapData** list) {
  V_Pal* palette = new V_Pal;
  mout << "Creating palette.\n";
  CountColours(n, list);
  CutPalette(*palette);
  mout << "Palette creation ended.\n\n";
  return palette;
}

V_BitMap* CVtexDoc::ConvertToPalette(const V_BitMap24& image, const V_Pal* palette) {
  std::unique_ptr<V_BitMap> b = NewBitmap(V_BMT_Palette, image, palette);
  if (!b) return nullptr;
  const unsigned char* rgb = image.bits;
  for (int64_t k = 0; k < Texels(image); ++k, rgb += 3) {
    b->pixels[k] = GetColourIndex(colourTable, rgb[0], rgb[1], rgb[2]);
  }
  return b.release();
}

// The worker of every format. Runs on its own thread; the busy flag keeps
// the records and the colour table to it until it clears the flag.
unsigned int RunJob(CVtexDoc& doc, JobFormat format) {
  const bool paletted = format == JobFormat::kPalette || format == JobFormat::kPaletteAlpha;
  const bool withAlpha = format == JobFormat::kPaletteAlpha || format == JobFormat::kTrueColourAlpha;

  std::unique_ptr<V_Pal> palette;
  if (paletted) palette.reset(doc.CreatePalette(doc.nRecords, doc.records));
  // The last record's result is added as the job ends.
  std::unique_ptr<V_BitmapResource> last;

  for (int32_t i = 0; i < doc.nRecords; ++i) {
    const BitmapData& record = *doc.records[i];
    V_BitMap24 image;
    if (!LoadBitmap24(record.BMPName, image)) break;
    V_BitMap24 alpha;
    if (withAlpha && !LoadBitmap24(record.BMPName2, alpha)) break;
    // The alpha image is read texel by texel beside the source.
    if (withAlpha && Texels(alpha) < Texels(image)) {
      mout << "Warning: " << record.BMPName2 << " has fewer texels than " << record.BMPName
           << "; " << record.InternalName << " is not made.\n";
      continue;
    }

    mout << LineHead(format) << record.InternalName;
    const int64_t texels = Texels(image);
    std::unique_ptr<V_BitMap> result;
    switch (format) {
      case JobFormat::kPalette:
        result.reset(doc.ConvertToPalette(image, palette.get()));
        break;
      case JobFormat::kPaletteAlpha: {
        std::unique_ptr<V_BitMap> indices(doc.ConvertToPalette(image, palette.get()));
        if (indices) result = NewBitmap(V_BMT_PaletteAlpha, image, indices->palette);
        if (result) {
          for (int64_t k = 0; k < texels; ++k) {
            result->pixels[2 * k] = indices->pixels[k];
            result->pixels[2 * k + 1] = alpha.bits[3 * k];
          }
        }
        break;
      }
      case JobFormat::kAlpha:
        result = NewBitmap(V_BMT_Alpha, image, nullptr);
        if (result) {
          for (int64_t k = 0; k < texels; ++k) result->pixels[k] = image.bits[3 * k];
        }
        break;
      case JobFormat::kTrueColour:
        result = NewBitmap(V_BMT_TrueColour, image, nullptr);
        if (result) {
          for (int64_t k = 0; k < 3 * texels; ++k) result->pixels[k] = image.bits[k];
        }
        break;
      case JobFormat::kTrueColourAlpha:
        result = NewBitmap(V_BMT_TrueColourAlpha, image, nullptr);
        if (result) {
          for (int64_t k = 0; k < texels; ++k) {
            result->pixels[4 * k] = image.bits[3 * k];
            result->pixels[4 * k + 1] = image.bits[3 * k + 1];
            result->pixels[4 * k + 2] = image.bits[3 * k + 2];
            result->pixels[4 * k + 3] = alpha.bits[3 * k];
          }
        }
        break;
    }
    if (!result) continue;  // reported as "b es NULL."
    mout << "  OK.\n";

    ShowResult(&image, result.get());
    auto resource = std::make_unique<V_BitmapResource>(*result, V_Name(record.InternalName));
    if (i + 1 == doc.nRecords) {
      last = std::move(resource);
    } else {
      doc.AddBitmap(resource.release());
    }
  }

  palette.reset();
  doc.EndJob(last.release());
  return 0;
}

unsigned int PaletteThread(void* document) {
  return RunJob(*static_cast<CVtexDoc*>(document), JobFormat::kPalette);
}
unsigned int PaletteAlphaThread(void* document) {
  return RunJob(*static_cast<CVtexDoc*>(document), JobFormat::kPaletteAlpha);
}
unsigned int AlphaThread(void* document) {
  return RunJob(*static_cast<CVtexDoc*>(document), JobFormat::kAlpha);
}
unsigned int TrueColourThread(void* document) {
  return RunJob(*static_cast<CVtexDoc*>(document), JobFormat::kTrueColour);
}
unsigned int TrueColourAlphaThread(void* document) {
  return RunJob(*static_cast<CVtexDoc*>(document), JobFormat::kTrueColourAlpha);
}
