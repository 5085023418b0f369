// Helpers for the texture tool's document and job tests: BMP files written
// into the scratch directory, job lists that own their texts, and a main
// window that records the updates it is sent.
#pragma once

#include "base/BITMAP24/bitmap24.h"
#include "base/bitmap.h"
#include "testing/bmp_fixture.h"
#include "testing/scratch.h"
#include "textool/bitmapdata.h"
#include "textool/mainwindow.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace velto::textool_test {

// A 24-bit BMP of w x h texels (0xRRGGBB, top row first) at path.
inline void WriteBmp(const std::string& path, int w, int h, const std::vector<uint32_t>& texels) {
  velto::testing::BmpFixture fixture;
  fixture.width = w;
  fixture.height = h;
  fixture.texels = texels;
  velto::testing::WriteFileBytes(path, velto::testing::MakeBmp(fixture));
}

// A job list as a script would pass it; the list and its texts live as long
// as this object.
class JobList {
public:
  void Add(const char* name, const char* bmp, const char* bmp2 = nullptr, int32_t weight = 1) {
    texts_.emplace_back(name);
    char* n = texts_.back().data();
    texts_.emplace_back(bmp);
    char* b = texts_.back().data();
    char* b2 = nullptr;
    if (bmp2) {
      texts_.emplace_back(bmp2);
      b2 = texts_.back().data();
    }
    records_.push_back(BitmapData{n, b, b2, weight});
  }
  int n() const { return static_cast<int>(records_.size()); }
  BitmapData** list() {
    pointers_.clear();
    for (BitmapData& r : records_) pointers_.push_back(&r);
    return pointers_.empty() ? nullptr : pointers_.data();
  }

private:
  std::deque<std::string> texts_;
  std::deque<BitmapData> records_;
  std::vector<BitmapData*> pointers_;
};

// Records the updates; rows and results may come from a worker.
class RecordingMainWindow : public VtexMainWindow {
public:
  explicit RecordingMainWindow(CVtexDoc* document = nullptr) : document_(document) {
    SetVtexMainWindow(this);
  }
  ~RecordingMainWindow() override { SetVtexMainWindow(nullptr); }

  CVtexDoc* GetActiveVtexDocument() override { return document_; }
  void PostResult(std::unique_ptr<V_BitMap24> source, std::unique_ptr<V_BitMap> result) override {
    std::lock_guard<std::mutex> lock(mutex_);
    results_.emplace_back(std::move(source), std::move(result));
  }
  void PostNewBitmap(const std::string& name, const std::string& format) override {
    std::lock_guard<std::mutex> lock(mutex_);
    rows_.emplace_back(name, format);
  }

  std::vector<std::pair<std::string, std::string>> Rows() {
    std::lock_guard<std::mutex> lock(mutex_);
    return rows_;
  }
  // Call once the workers are joined.
  std::vector<std::pair<std::unique_ptr<V_BitMap24>, std::unique_ptr<V_BitMap>>>& Results() {
    return results_;
  }

private:
  CVtexDoc* document_;
  std::mutex mutex_;
  std::vector<std::pair<std::string, std::string>> rows_;
  std::vector<std::pair<std::unique_ptr<V_BitMap24>, std::unique_ptr<V_BitMap>>> results_;
};

inline std::vector<unsigned char> Bytes(const unsigned char* p, size_t n) {
  return std::vector<unsigned char>(p, p + n);
}

}  // namespace velto::textool_test
