// Text widgets (textwidget.h).
#include "scorer/textwidget.h"

#include "base/DEBUG/message.h"
#include "scorer/fontserver_internal.h"
#include "scorer/rasterdevice.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace velto::scorer {

// Every constructed text widget is registered here by its constructor and removed by its
// destructor.
std::vector<V_TextWidget*>& LiveTextWidgets() {
  // Never destroyed: a widget held by some other static may go after it.
  static auto* all = new std::vector<V_TextWidget*>;
  return *all;
}

}  // namespace velto::scorer

// The font is requested only when a server is given, so it may be null. SplitLines then overwrites
// the base's 0 x 0 size with the text's size, because AutoSize starts at 1.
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
  velto::scorer::LiveTextWidgets().push_back(this);
  if (fontServer) fontServer->AddUser(this);
  SplitLines();
#ifdef VELTO_EARLIER_HUD
  mout << vararg("Creating TextWidget '%s' with text '%s'\n", Id().String(), text.String());
#endif
}

V_TextWidget::~V_TextWidget() {
#ifdef VELTO_EARLIER_HUD
  mout << vararg("Destroying TextWidget '%s' with text '%s'\n", Id().String(), text.String());
#endif
  auto& live = velto::scorer::LiveTextWidgets();
  // The constructor's push_back ensures this widget is in the list, so find never returns end
  // here.
  live.erase(std::find(live.begin(), live.end(), this));
  if (!fontServer) return;
  fontServer->RemoveUser(this);
  // A widget whose font could not be had has nothing to give back.
  if (font) fontServer->DestroyBFont(font);
}

// After this, LineWidth returns 0, no text is drawn, and the destructor returns nothing to a
// server.
void V_TextWidget::ForgetFontServer() {
  fontServer = nullptr;
  font = nullptr;
}

int V_TextWidget::LineWidth(const V_Name& line) const { return font ? font->GetTextWidth(line) : 0; }

// Example: "ab\n\ncd" gives the lines "ab", "" and "cd". A trailing line feed adds a final empty
// line, and an empty text still gives one empty line.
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
#ifndef VELTO_EARLIER_HUD
  // In the later build a widget without AutoSize keeps its size. Only the lines are rebuilt.
  if (!AutoSize) return;
#endif
  int widest = 0;
  for (uint32_t i = 0; i < lines.nelements; ++i) {
    const int w = LineWidth(*lines[i]);
    if (w > widest) widest = w;
  }
#ifdef VELTO_EARLIER_HUD
  const int lineHeight = font ? font->GetHeight('H') : 0;
#else
  const int lineHeight = font ? font->GetHeight() : 0;
#endif
  // The product is taken in 64 bits, so a large line count times the line height cannot overflow
  // int before the conversion.
  const auto block =
      static_cast<V_WidgetSize>(static_cast<int64_t>(lines.nelements) * lineHeight);
  // Vertical text swaps the axes: the line stack spans the width and the widest line spans the
  // height.
  if (orientation == V_TEXT_Vertical) {
    width = block;
    height = static_cast<V_WidgetSize>(widest);
  } else {
    width = static_cast<V_WidgetSize>(widest);
    height = block;
  }
  // The recorded text size is the base that GetSize scales.
  initWidth = width;
  initHeight = height;
}

// Direct resizing is always refused. The size changes only through the text, the font or the
// orientation.
unsigned V_TextWidget::SetSize(V_WidgetSize, V_WidgetSize) { return 0; }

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

// An unchanged orientation skips the re-split and re-measure.
void V_TextWidget::SetOrientation(V_Orientation o) {
  if (o == orientation) return;
  orientation = o;
  SplitLines();
}

void V_TextWidget::DrawVerticalText(int, int, float) {
  mout << "V_TextWidget::DrawVerticalText() -> Not implemented\n.";
}
