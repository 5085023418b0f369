// Text widgets (textwidget.h).
#include "scorer/textwidget.h"

#include "base/DEBUG/message.h"
#include "scorer/rasterdevice.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
constexpr float kEpsilon = 0.000001f;
}  // namespace

V_TextWidget::V_TextWidget(V_Widget* parentWidget, const char* name, const V_Name& textValue,
                           V_FontServer* server, const V_Name& fontName,
                           const V_Name& fontFormat, float size)
    : V_RectWidget(parentWidget, name, 0, 0),
      text(textValue),
      lines(16, 1),
      font(server ? server->GetOrCreateBFont(fontName, fontFormat, size) : nullptr),
      fontServer(server),
      orientation(V_TEXT_Horizontal),
      justification(V_TEXT_HCenter),
      vJustification(V_TEXT_Top),
      backgroundColor(0, 0, 0),
      backgroundAlpha(0.0f),
      AutoSize(1),
      originX(0),
      originY(0) {
  if (fontServer) fontServer->AddUser(this);
  SplitLines();
}

V_TextWidget::~V_TextWidget() {
  if (!fontServer) return;
  fontServer->RemoveUser(this);
  // A widget whose font could not be had has nothing to give back.
  if (font) fontServer->DestroyBFont(font);
}

void V_TextWidget::ForgetFontServer() {
  fontServer = nullptr;
  font = nullptr;
}

int V_TextWidget::LineWidth(const V_Name& line) const { return font ? font->GetTextWidth(line) : 0; }

void V_TextWidget::SplitLines() {
  lines.DeleteAll(1);
  const char* start = text.String();
  for (;;) {
    const char* end = std::strchr(start, '\n');
    const size_t n = end ? static_cast<size_t>(end - start) : std::strlen(start);
    V_Name* line = new V_Name(static_cast<unsigned int>(n));
    std::memcpy(line->String(), start, n);
    lines.Add(line);
    if (!end) break;
    start = end + 1;
  }
  if (!AutoSize) return;
  int widest = 0;
  for (uint32_t i = 0; i < lines.nelements; ++i) {
    const int w = LineWidth(*lines[i]);
    if (w > widest) widest = w;
  }
  const int lineHeight = font ? font->GetHeight() : 0;
  const float block = static_cast<float>(static_cast<int64_t>(lines.nelements) * lineHeight);
  if (orientation == V_TEXT_Vertical) {
    width = block;
    height = static_cast<float>(widest);
  } else {
    width = static_cast<float>(widest);
    height = block;
  }
  initWidth = width;
  initHeight = height;
}

unsigned V_TextWidget::SetSize(float, float) { return 0; }

unsigned V_TextWidget::GetSize(float& w, float& h) const {
  w = initWidth * scaleX;
  h = initHeight * scaleY;
  return 1;
}

void V_TextWidget::DefSizeChanged(float sx, float sy) {
  if (sx < kEpsilon || sy < kEpsilon) return;
  if (std::fabs(sx - 1.0f) < kEpsilon && std::fabs(sy - 1.0f) < kEpsilon) return;
  SplitLines();
  V_Widget::DefSizeChanged(sx, sy);
}

void V_TextWidget::SetText(const V_Name& value) {
  text = value;
  SplitLines();
}

V_Name V_TextWidget::GetText() { return text; }
const char* V_TextWidget::GetTextData() { return text.String(); }

V_Font* V_TextWidget::SetFont(V_Font* newFont) {
  V_Font* previous = font;
  font = newFont;
  SplitLines();
  return previous;
}

void V_TextWidget::SetOrientation(V_Orientation o) {
  if (o == orientation) return;
  orientation = o;
  SplitLines();
}

void V_TextWidget::SetBackgroundColor(const V_Color& c) { backgroundColor = c; }

void V_TextWidget::SetBackgroundColor(int r, int g, int b) {
  backgroundColor = V_Color(static_cast<unsigned char>(r), static_cast<unsigned char>(g),
                            static_cast<unsigned char>(b));
}

void V_TextWidget::GetBackgroundColor(int* r, int* g, int* b) const {
  *r = backgroundColor.r;
  *g = backgroundColor.g;
  *b = backgroundColor.b;
}

V_Color V_TextWidget::GetBackgroundColor() const { return backgroundColor; }
void V_TextWidget::SetBackgroundAlpha(float a) { backgroundAlpha = a; }
float V_TextWidget::GetBackgroundAlpha() const { return backgroundAlpha; }
void V_TextWidget::SetJustification(V_HJustification j) { justification = j; }
V_TextWidget::V_HJustification V_TextWidget::GetJustification() const { return justification; }

int V_TextWidget::GetXPos(int x, int lineWidth) {
  const float drawn = static_cast<float>(lineWidth) * scaleX;
  switch (justification) {
    case V_TEXT_Left: return x;
    case V_TEXT_HCenter: return static_cast<int>(static_cast<float>(x) + (width - drawn) * 0.5f);
    case V_TEXT_Right: return static_cast<int>(static_cast<float>(x) + width - drawn);
    default:
      // Placed as V_TEXT_Left.
      mout << "Error V_TextWidget::GetXPos() -> Undefined case.\n";
      return x;
  }
}

int V_TextWidget::GetYPos(int y, int textHeight) {
  return static_cast<int>(static_cast<float>(y) + (height - static_cast<float>(textHeight)) * 0.5f);
}

void V_TextWidget::DefDraw(int px, int py, float t) {
  if (!Visible) return;
  const V_Color keptColor = color;
  const float keptAlpha = alpha;
  color = backgroundColor;
  alpha = backgroundAlpha * alpha;
  V_RectWidget::DefDraw(px, py, t);
  color = keptColor;
  alpha = keptAlpha;
  switch (orientation) {
    case V_TEXT_Horizontal: DrawHorizontalText(px, py, t); break;
    case V_TEXT_Vertical: DrawVerticalText(px, py, t); break;
    default: mout << "Error V_TextWidget::Draw() -> Undefined case.\n";
  }
}

void V_TextWidget::DrawHorizontalText(int px, int py, float) {
  if (!font) return;
  int cx = 0, cy = 0, cw = 0, ch = 0;
  if (!AutoSize) {
    V_3D_raster_device->GetClipRect(&cx, &cy, &cw, &ch);
    V_3D_raster_device->SetClipRect(px, py, static_cast<int>(width), static_cast<int>(height));
  }
  const int top = GetYPos(py, static_cast<int>(height));
  V_3D_raster_device->SetFont(font);
  V_3D_raster_device->SetTextColor(color);
  V_3D_raster_device->SetTextAlpha(alpha);
  V_3D_raster_device->SetTextScale(scaleX, scaleY);
  V_3D_raster_device->SetTextFlags(7);
  const int lineHeight = static_cast<int>(static_cast<float>(font->GetHeight()) * scaleY);
  const int64_t count = lines.nelements;
  int64_t first = 0;
  int64_t end = count;
  if (!AutoSize) {
    // A line height of 0 shows no line; a negative origin leaves the rows
    // above the first line empty.
    const int64_t visible = lineHeight > 0 ? static_cast<int64_t>(height / lineHeight) : 0;
    first = originY;
    end = std::min<int64_t>(count, first + visible);
    if (first < 0) first = 0;
  }
  const int64_t rowBase = AutoSize ? 0 : originY;
  for (int64_t k = first; k < end; ++k) {
    const V_Name& line = *lines[static_cast<unsigned>(k)];
    const int lx = GetXPos(px, LineWidth(line));
    const int64_t ly = top + (k - rowBase) * lineHeight;
    V_3D_raster_device->MoveTo(static_cast<float>(lx), static_cast<float>(ly));
    V_3D_raster_device->DrawText(line.String());
  }
  if (!AutoSize) V_3D_raster_device->SetClipRect(cx, cy, cw, ch);
}

void V_TextWidget::DrawVerticalText(int, int, float) {
  mout << "V_TextWidget::DrawVerticalText() -> Not implemented\n.";
}

V_TextWidget* CreateTextWidgetFromPtr(unsigned long p) {
  return reinterpret_cast<V_TextWidget*>(p);
}
