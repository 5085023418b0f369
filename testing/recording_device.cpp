// The recording renderer device (recording_device.h).
#include "testing/recording_device.h"
#include "scorer/int_range.h"


#include <cstdio>
#include <string>

namespace velto::testing {

// %g gives at most six significant digits: 0.5 becomes "0.5", 1234567 becomes "1.23457e+06" and
// 1e-7 becomes "1e-07".
std::string FormatFloat(float v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(v));
  return buffer;
}

// Null gives NULL without quotes, so it differs from "". A quote or backslash gets a backslash,
// and other bytes outside 32..126 become \xHH, so a tab becomes \x09 and byte 0xE9 becomes \xE9.
std::string QuoteText(const char* text) {
  if (!text) return "NULL";
  std::string out = "\"";
  // Read as unsigned char, so bytes above 127 count as > 126 instead of negative.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    if (*p == '"' || *p == '\\') {
      out += '\\';
      out += static_cast<char>(*p);
    } else if (*p < 32 || *p > 126) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", *p);
      out += hex;
    } else {
      out += static_cast<char>(*p);
    }
  }
  return out + "\"";
}

namespace {

// Joined by commas without spaces. long long holds every int and uint32_t value, so handles and
// ints can be passed in braces without narrowing.
std::string Ints(std::initializer_list<long long> values) {
  std::string out;
  for (long long v : values) {
    if (!out.empty()) out += ',';
    out += std::to_string(v);
  }
  return out;
}

std::string Floats(std::initializer_list<float> values) {
  std::string out;
  for (float v : values) {
    if (!out.empty()) out += ',';
    out += FormatFloat(v);
  }
  return out;
}

std::string Rgb(const V_Color& c) { return Ints({c.r, c.g, c.b}); }

}  // namespace

// The name must be followed by "(", so "MoveTo" matches both MoveTo overloads but no longer name
// that starts with it.
std::vector<std::string> RecordingRasterDevice::CallsNamed(const std::string& name) const {
  std::vector<std::string> out;
  for (const auto& call : calls_)
    if (call.compare(0, name.size() + 1, name + "(") == 0) out.push_back(call);
  return out;
}

// Swapping hands over the log and leaves the device's log empty.
std::vector<std::string> RecordingRasterDevice::Take() {
  std::vector<std::string> out;
  out.swap(calls_);
  return out;
}

// Not logged, so a test can set up textures without adding calls to the log. A known name returns
// its first index; a new one is appended. Handles are positions in textures_, so after
// ReleaseTextures they start again from 0.
uint32_t RecordingRasterDevice::Preload(const std::string& name) {
  for (size_t i = 0; i < textures_.size(); ++i)
    if (textures_[i] == name) return static_cast<uint32_t>(i);
  textures_.push_back(name);
  return static_cast<uint32_t>(textures_.size() - 1);
}

void RecordingRasterDevice::SetDeviceValue(int value) {
  Log("SetDeviceValue(" + Ints({value}) + ")");
  deviceValue = value;
}

int RecordingRasterDevice::GetDeviceValue() {
  Log("GetDeviceValue()");
  return deviceValue;
}

uint32_t RecordingRasterDevice::AddTexture(const V_BitMap* bitmap, const V_Name& name) {
  Log(std::string("AddTexture(") + (bitmap ? "bitmap" : "NULL") + "," + QuoteText(name) + ")");
  // The bitmap's contents are not kept. The handle comes from Preload, so adding the same name
  // twice gives the same handle.
  return Preload(name.String());
}

uint32_t RecordingRasterDevice::AddExtra(const V_Name& name, int32_t a, int32_t b) {
  Log("AddExtra(" + QuoteText(name) + "," + Ints({a, b}) + ")");
  // Appended even when the name is already present; FindExtra then returns the first match.
  extras_.push_back(name.String());
  return static_cast<uint32_t>(extras_.size() - 1);
}

uint32_t RecordingRasterDevice::GetTextureHandle(const char* name) {
  Log("GetTextureHandle(" + QuoteText(name) + ")");
  // A null name is still logged, as NULL, before kNoTexture is returned.
  if (!name) return kNoTexture;
  for (size_t i = 0; i < textures_.size(); ++i)
    if (textures_[i] == name) return static_cast<uint32_t>(i);
  return kNoTexture;
}

uint32_t RecordingRasterDevice::FindExtra(const V_Name& name) {
  Log("FindExtra(" + QuoteText(name) + ")");
  for (size_t i = 0; i < extras_.size(); ++i)
    if (extras_[i] == name.String()) return static_cast<uint32_t>(i);
  return kNoTexture;
}

const char* RecordingRasterDevice::GetTextureName(uint32_t handle) {
  Log("GetTextureName(" + Ints({handle}) + ")");
  // An out-of-range handle gives "". The pointer refers into textures_ and is invalid once
  // textures_ grows or is cleared.
  return handle < textures_.size() ? textures_[handle].c_str() : "";
}

V_Name RecordingRasterDevice::GetExtraName(int index) {
  Log("GetExtraName(" + Ints({index}) + ")");
  // Negative or past-the-end indices give an empty name.
  if (index < 0 || static_cast<size_t>(index) >= extras_.size()) return V_Name("");
  return V_Name(extras_[static_cast<size_t>(index)].c_str());
}

void RecordingRasterDevice::BeginDraw() { Log("BeginDraw()"); }
void RecordingRasterDevice::EndDraw() { Log("EndDraw()"); }

void RecordingRasterDevice::DrawTriangle(float x0, float y0, float z0, float x1, float y1,
                                         float z1, float x2, float y2, float z2, float r,
                                         float g, float b, const V_TexMapping* mapping) {
  // The mapping is recorded only as present or NULL.
  Log("DrawTriangle(" + Floats({x0, y0, z0, x1, y1, z1, x2, y2, z2, r, g, b}) + "," +
      (mapping ? "mapping" : "NULL") + ")");
}

// Both lists are emptied, so later handles and extra indices start again from 0.
void RecordingRasterDevice::ReleaseAll() {
  Log("ReleaseAll()");
  textures_.clear();
  extras_.clear();
}

void RecordingRasterDevice::ReleaseExtras() {
  Log("ReleaseExtras()");
  extras_.clear();
}

void RecordingRasterDevice::ReleaseTextures() {
  Log("ReleaseTextures()");
  textures_.clear();
}

void RecordingRasterDevice::SetTexture(uint32_t handle) {
  Log("SetTexture(" + Ints({handle}) + ")");
  texture_ = handle;
}

void RecordingRasterDevice::SetRenderMode(int mode) {
  Log("SetRenderMode(" + Ints({mode}) + ")");
  renderMode_ = mode;
}

void RecordingRasterDevice::SetClipRect(int x, int y, int w, int h) {
  Log("SetClipRect(" + Ints({x, y, w, h}) + ")");
  // Also passed to the base device, so its clip state follows what was set.
  V_3DRasterDevice::SetClipRect(x, y, w, h);
}

void RecordingRasterDevice::GetClipRect(int* x, int* y, int* w, int* h) {
  Log("GetClipRect()");
  V_3DRasterDevice::GetClipRect(x, y, w, h);
}

void RecordingRasterDevice::SetClipping(int on) {
  Log("SetClipping(" + Ints({on}) + ")");
  clipping = on;
}

int RecordingRasterDevice::GetClipping() {
  Log("GetClipping()");
  return clipping;
}

// Only logged, not passed to the base device, unlike DrawRect and LineTo.
void RecordingRasterDevice::DrawLine(int x0, int y0, int x1, int y1) {
  Log("DrawLine(" + Ints({x0, y0, x1, y1}) + ")");
}

void RecordingRasterDevice::LineTo(int x, int y) {
  Log("LineTo(" + Ints({x, y}) + ")");
  V_3DRasterDevice::LineTo(x, y);
}

void RecordingRasterDevice::DrawRect(int x0, int y0, int x1, int y1) {
  Log("DrawRect(" + Ints({x0, y0, x1, y1}) + ")");
  V_3DRasterDevice::DrawRect(x0, y0, x1, y1);
}

void RecordingRasterDevice::FillRect(int x0, int y0, int x1, int y1) {
  Log("FillRect(" + Ints({x0, y0, x1, y1}) + ")");
}

void RecordingRasterDevice::DrawTexturedRect(int x0, int y0, int x1, int y1, float u0, float v0,
                                             float u1, float v1) {
  Log("DrawTexturedRect(" + Ints({x0, y0, x1, y1}) + "," + Floats({u0, v0, u1, v1}) + ")");
}

void RecordingRasterDevice::MoveTo(int x, int y) {
  Log("MoveTo(" + Ints({x, y}) + ")");
  V_3DRasterDevice::MoveTo(x, y);
}

void RecordingRasterDevice::MoveTo(float x, float y) {
  // The "f" suffix tells this overload apart from the int one in the log: "MoveTo(1.5f,2f)" versus
  // "MoveTo(1,2)". The position is set here directly instead of in the base device.
  Log("MoveTo(" + FormatFloat(x) + "f," + FormatFloat(y) + "f)");
  positionX = velto::scorer::ClampToInt(x);
  positionY = velto::scorer::ClampToInt(y);
}

void RecordingRasterDevice::GetPosition(int* x, int* y) {
  Log("GetPosition()");
  V_3DRasterDevice::GetPosition(x, y);
}

void RecordingRasterDevice::SetColor(const V_Color& c) {
  Log("SetColor(" + Rgb(c) + ")");
  color_ = c;
}

void RecordingRasterDevice::SetFillColor(const V_Color& c) {
  Log("SetFillColor(" + Rgb(c) + ")");
  fillColor_ = c;
}

void RecordingRasterDevice::SetAlpha(float alpha) {
  Log("SetAlpha(" + FormatFloat(alpha) + ")");
  alpha_ = alpha;
}

float RecordingRasterDevice::GetAlpha() {
  Log("GetAlpha()");
  return alpha_;
}

void RecordingRasterDevice::SetFont(V_Font* f) {
  // A font is logged by its quoted Id().
  Log(std::string("SetFont(") + (f ? QuoteText(f->Id()) : "NULL") + ")");
  V_3DRasterDevice::SetFont(f);
}

V_Font* RecordingRasterDevice::GetFont() {
  Log("GetFont()");
  return font;
}

void RecordingRasterDevice::SetTextFlags(int flags) {
  Log("SetTextFlags(" + Ints({flags}) + ")");
  textFlags = flags;
}

int RecordingRasterDevice::GetTextFlags() {
  Log("GetTextFlags()");
  return textFlags;
}

void RecordingRasterDevice::SetTextValue(int value) {
  Log("SetTextValue(" + Ints({value}) + ")");
  textValue = value;
}

int RecordingRasterDevice::GetTextValue() {
  Log("GetTextValue()");
  return textValue;
}

void RecordingRasterDevice::SetTextShadowOffset(int dx, int dy) {
  Log("SetTextShadowOffset(" + Ints({dx, dy}) + ")");
  V_3DRasterDevice::SetTextShadowOffset(dx, dy);
}

void RecordingRasterDevice::GetTextShadowOffset(int* dx, int* dy) {
  Log("GetTextShadowOffset()");
  V_3DRasterDevice::GetTextShadowOffset(dx, dy);
}

void RecordingRasterDevice::SetTextScale(float sx, float sy) {
  Log("SetTextScale(" + Floats({sx, sy}) + ")");
  V_3DRasterDevice::SetTextScale(sx, sy);
}

void RecordingRasterDevice::GetTextScale(float* sx, float* sy) {
  Log("GetTextScale()");
  V_3DRasterDevice::GetTextScale(sx, sy);
}

void RecordingRasterDevice::SetFourValues(int a, int b, int c, int d) {
  Log("SetFourValues(" + Ints({a, b, c, d}) + ")");
  V_3DRasterDevice::SetFourValues(a, b, c, d);
}

void RecordingRasterDevice::GetFourValues(int* a, int* b, int* c, int* d) {
  Log("GetFourValues()");
  V_3DRasterDevice::GetFourValues(a, b, c, d);
}

void RecordingRasterDevice::SetTextColor(const V_Color& c) {
  Log("SetTextColor(" + Rgb(c) + ")");
  textColor_ = c;
}

void RecordingRasterDevice::SetTextAlpha(float alpha) {
  Log("SetTextAlpha(" + FormatFloat(alpha) + ")");
  textAlpha_ = alpha;
}

V_Color RecordingRasterDevice::GetTextColor() {
  Log("GetTextColor()");
  return textColor_;
}

void RecordingRasterDevice::DrawChar(V_Font::V_CharData cell, float sx, float sy, int flags) {
  Log("DrawChar(" + Floats({cell.u, cell.v, cell.w, cell.h, sx, sy}) + "," + Ints({flags}) + ")");
  // Advances the pen by the cell width times 256 times sx: w = 0.03125 and sx = 1 gives 8. The sum
  // is taken in double before ClampToInt, so adding to positionX cannot overflow int.
  positionX = velto::scorer::ClampToInt(static_cast<double>(positionX) +
                                        velto::scorer::ClampToInt(cell.w * 256.0f * sx));
}

int RecordingRasterDevice::DrawText(const char* text) {
  Log("DrawText(" + QuoteText(text) + ")");
  // The result is whatever the base device's DrawText returns.
  return V_3DRasterDevice::DrawText(text);
}

void RecordingRasterDevice::DrawBitmap(uint32_t handle, int w, int h) {
  // Only logged; nothing is drawn and no state changes.
  Log("DrawBitmap(" + Ints({handle, w, h}) + ")");
}

}  // namespace velto::testing
