// The scripting module Vhudxc: the widget library for scripts.
//
// Widgets, fonts and font servers cross as pointer strings; hosts and
// scripts also exchange widgets as plain numbers (V_Widget_GetPointer and
// the Create...FromPtr functions). Objects a script makes with a new_
// function are the script's to delete with the matching delete_ function;
// a deleted widget leaves the frames that hold it, a deleted bar its stacked
// bar, and a deleted font server leaves its text widgets without a font, so
// no library object keeps a dangling pointer. A widget that a draw or
// size-changed function deletes is deleted when the library's walk of the
// tree ends (DeleteWidget), so the walk never reads it freed.
//
// Most functions are rows of the table at the end (bind.h); the ones below
// have defaults other than 0, several output values or text forms.
//
// Compiled twice: with VELTO_EARLIER_HUD it is the earlier module (lib/1999)
// over the earlier library: whole-pixel sizes, focus and list functions,
// fewer text and frame functions, 34 constants and 90 type mappings.
#include "base/DEBUG/message.h"
#include "base/script/module.h"
#include "scorer/module/bind.h"

#include <string>

namespace {

using namespace velto::hud;
using W = V_Widget;

// --- functions with their own shape -------------------------------------------

template <class T>
bool Object(const char* text, int index, const char* function, T** object,
            NullObject null = NullObject::kRefused) {
  // Looks up the class's pointer-string tag in Tag<T>. index is the argument number that an error
  // names. "NULL" is refused unless the caller passes NullObject::kAccepted.
  return ObjectArgument(text, index, function, Tag<T>::value, object, null);
}

// Starts from a new reference to None and hands each value, in the order given, to
// AppendOutputValue. It stops with null at the first append that fails.
PyObject* Values(std::initializer_list<PyObject*> values) {
  PyObject* result = Py_NewRef(Py_None);
  for (PyObject* v : values) {
    result = AppendOutputValue(result, v);
    if (!result) return nullptr;
  }
  return result;
}

// The three components come back in the order r, g, b.
PyObject* Rgb(int r, int g, int b) {
  return Values({PyLong_FromLong(r), PyLong_FromLong(g), PyLong_FromLong(b)});
}

// The colour getters of four classes: (r, g, b).
template <Fmt F, class Class, void (Class::*Get)(int*, int*, int*) const>
PyObject* GetRgb(PyObject*, PyObject* args) {
  // The format is built from the template's text once per instantiation. Each of the four getters
  // therefore has its own argument-error name.
  static constexpr ArgFormat<const char*> kFormat(FmtHolder<F>::value.text);
  const char* text;
  Class* object;
  if (!ParseArgs(args, kFormat, &text) || !Object(text, 1, kFormat.name(), &object)) return nullptr;
  // The components start at 0, so a component the getter does not write comes back as 0.
  int r = 0, g = 0, b = 0;
  (object->*Get)(&r, &g, &b);
  return Rgb(r, g, b);
}

// Unlike the other getters, "NULL" is accepted here and gives a text instead of a TypeError.
PyObject* FontStr(PyObject*, PyObject* args) {
  static constexpr ArgFormat<const char*> kFormat("s:V_Font___str__");
  const char* text;
  V_Font* font;
  if (!ParseArgs(args, kFormat, &text) ||
      !Object(text, 1, kFormat.name(), &font, NullObject::kAccepted))
    return nullptr;
  // Built to the length of the name (a fixed buffer once overflowed).
  if (!font) return Latin1ToStr("NULL Font");
  // A font named Big gives "[ Font Big]", with no space before the closing bracket.
  return Latin1ToStr("[ Font " + std::string(font->Id().String()) + "]");
}

#ifndef VELTO_EARLIER_HUD
// "NULL" is refused. The font's address comes back as a plain unsigned number.
PyObject* FontPointer(PyObject*, PyObject* args) {
  static constexpr ArgFormat<const char*> kFormat("s:V_Font_GetPointer");
  const char* text;
  V_Font* font;
  if (!ParseArgs(args, kFormat, &text) || !Object(text, 1, kFormat.name(), &font)) return nullptr;
  return PyLong_FromUnsignedLong(reinterpret_cast<unsigned long>(font));
}
#endif

// A file and a size left out become "VeltoFile" and 1.0, not the "" and 0 that Initial would give.
// That is why this function is not a table row.
PyObject* CreateBFont(PyObject*, PyObject* args) {
  static constexpr ArgFormat<const char*, const char*, const char*, float> kFormat(
      "ss|sf:V_FontServer_CreateBFont");
  const char* text;
  const char* name;
  const char* file = "VeltoFile";
  float size = 1.0f;
  V_FontServer* server;
  if (!ParseArgs(args, kFormat, &text, &name, &file, &size) ||
      !Object(text, 1, kFormat.name(), &server))
    return nullptr;
  // A font the server cannot make is null, and it comes back as "NULL".
  return NewPointerString(server->CreateBFont(V_Name(name), V_Name(file), size),
                          Tag<V_Font>::value);
}

// A server releases only its own fonts: the library finds the font by its
// name, so another server's font of the same name would release (and could
// delete) this server's font while a text widget still draws with it.
unsigned DestroyBFont(V_FontServer* server, V_Font* font) {
  // Two servers each hold a font named A. Server 2 is passed server 1's A, finds its own A under
  // that name, sees a different pointer and refuses. A null font skips the check and goes to the
  // server's own DestroyBFont.
  if (font && server->FindByName(font->Id()) != font) {
    mout << "V_FontServer::DestroyBFont() -> Error: trying to destroy a font not created here.\n";
    return 0;
  }
  return server->DestroyBFont(font);
}

// The widget text forms: "[ Widget NAME]", the name, and the text widget's.
template <Fmt F, class Class, std::string (*Form)(Class&)>
PyObject* WidgetText(PyObject*, PyObject* args) {
  // All three text forms share this shape. "NULL" is accepted for each and gives "NULL Widget",
  // the text widget's form included.
  static constexpr ArgFormat<const char*> kFormat(FmtHolder<F>::value.text);
  const char* text;
  Class* widget;
  if (!ParseArgs(args, kFormat, &text) ||
      !Object(text, 1, kFormat.name(), &widget, NullObject::kAccepted))
    return nullptr;
  if (!widget) return Latin1ToStr("NULL Widget");
  return Latin1ToStr(Form(*widget));
}

std::string WidgetForm(V_Widget& w) { return "[ Widget " + std::string(w.Id().String()) + "]"; }
std::string NameForm(V_Widget& w) { return w.Id().String(); }
// A text widget named score that shows 12 gives "[ Text Widget 'score' with text '12']".
std::string TextForm(V_TextWidget& w) {
  return "[ Text Widget '" + std::string(w.Id().String()) + "' with text '" + w.GetTextData() +
         "']";
}

// Result picks the output type from V_WidgetSize. Each size comes back as a float in the build
// whose SetSize row reads floats ("sff"), and as an int in the build whose row reads ints ("sii").
PyObject* GetSize(PyObject*, PyObject* args) {
  static constexpr ArgFormat<const char*> kFormat("s:V_Widget_GetSize");
  const char* text;
  V_Widget* widget;
  if (!ParseArgs(args, kFormat, &text) || !Object(text, 1, kFormat.name(), &widget)) return nullptr;
  V_WidgetSize w = 0, h = 0;
  widget->GetSize(w, h);
  return Values({Result<V_WidgetSize>(w), Result<V_WidgetSize>(h)});
}

#ifndef VELTO_EARLIER_HUD
// Positions are whole pixels in this build and come back as two ints.
PyObject* GetPosition(PyObject*, PyObject* args) {
  static constexpr ArgFormat<const char*> kFormat("s:V_Widget_GetPosition");
  const char* text;
  V_Widget* widget;
  if (!ParseArgs(args, kFormat, &text) || !Object(text, 1, kFormat.name(), &widget)) return nullptr;
  int x = 0, y = 0;
  widget->GetPosition(x, y);
  return Values({PyLong_FromLong(x), PyLong_FromLong(y)});
}
#endif

// A callable, or no function at all (None and anything else not callable).
template <Fmt F, void (V_Widget::*Set)(PyObject*)>
PyObject* SetCallback(PyObject*, PyObject* args) {
  // A function left out is not possible here: the format has no optional part, so the script
  // passes None to clear the callback.
  static constexpr ArgFormat<const char*, PyObject*> kFormat(FmtHolder<F>::value.text);
  const char* text;
  PyObject* function;
  V_Widget* widget;
  if (!ParseArgs(args, kFormat, &text, &function) || !Object(text, 1, kFormat.name(), &widget))
    return nullptr;
  (widget->*Set)(PyCallable_Check(function) ? function : nullptr);
  Py_RETURN_NONE;
}

PyObject* AddLabel(PyObject*, PyObject* args) {
  static constexpr ArgFormat<const char*, const char*, float, float, int, int, int, int, int, int>
      kFormat("ssff|iiiiii:V_Widget_AddLabel");
  const char* text;
  const char* labelText;
  float x, y;
  // These defaults put a label left of the widget and centred vertically, measured from the right
  // and the top and anchored right and top. An argument left out takes them instead of 0.
  int hp = W::V_LAB_Left, vp = W::V_LAB_VCenter, hi = W::V_FR_AbsoluteRight, ha = W::V_FR_Right,
      vi = W::V_FR_AbsoluteTop, va = W::V_FR_Top;
  V_Widget* widget;
  V_Widget* label;
  // Both the widget and the label refuse "NULL"; an error names argument 1 or argument 2.
  if (!ParseArgs(args, kFormat, &text, &labelText, &x, &y, &hp, &vp, &hi, &ha, &vi, &va) ||
      !Object(text, 1, kFormat.name(), &widget) || !Object(labelText, 2, kFormat.name(), &label))
    return nullptr;
  // The six ints reach the enumerations as they are; no value is checked here.
  widget->AddLabel(label, x, y, static_cast<W::LabelHPos>(hp), static_cast<W::LabelVPos>(vp),
                   static_cast<W::PosHIndicator>(hi), static_cast<W::PosHAnchor>(ha),
                   static_cast<W::PosVIndicator>(vi), static_cast<W::PosVAnchor>(va));
  Py_RETURN_NONE;
}

PyObject* SetHasFocus(PyObject*, PyObject* args) {
  static constexpr ArgFormat<const char*, int> kFormat("s|i:V_Widget_SetHasFocus");
  const char* text;
  // The flag is optional and defaults to 1, so V_Widget_SetHasFocus(w) gives the widget the focus.
  int flag = 1;
  V_Widget* widget;
  if (!ParseArgs(args, kFormat, &text, &flag) || !Object(text, 1, kFormat.name(), &widget))
    return nullptr;
  return PyLong_FromUnsignedLong(widget->SetHasFocus(static_cast<unsigned>(flag)));
}

PyObject* RemoveWidget(PyObject*, PyObject* args) {
  static constexpr ArgFormat<const char*, const char*, int> kFormat(
      "ss|i:V_FrameWidget_RemoveWidget");
  const char* text;
  const char* name;
  // del defaults to 1. According to the frame, the slot record goes either way and the child
  // itself is never deleted.
  int del = 1;
  V_FrameWidget* frame;
  if (!ParseArgs(args, kFormat, &text, &name, &del) || !Object(text, 1, kFormat.name(), &frame))
    return nullptr;
  return PyLong_FromUnsignedLong(frame->RemoveWidget(name, static_cast<unsigned>(del)));
}

#ifndef VELTO_EARLIER_HUD
PyObject* RemoveWidgetIdx(PyObject*, PyObject* args) {
  static constexpr ArgFormat<const char*, int, int> kFormat(
      "si|i:V_FrameWidget_RemoveWidget_Idx");
  const char* text;
  int index;
  int del = 1;
  V_FrameWidget* frame;
  if (!ParseArgs(args, kFormat, &text, &index, &del) || !Object(text, 1, kFormat.name(), &frame))
    return nullptr;
  // The index is passed on unchanged; the frame decides what an index outside its slots gives.
  return PyLong_FromUnsignedLong(frame->RemoveWidget_Idx(index, static_cast<unsigned>(del)));
}
#endif

#ifndef VELTO_EARLIER_HUD
PyObject* GetWidgetPosition(PyObject*, PyObject* args) {
  static constexpr ArgFormat<const char*, const char*> kFormat(
      "ss:V_FrameWidget_GetWidgetPosition");
  const char* text;
  const char* name;
  V_FrameWidget* frame;
  if (!ParseArgs(args, kFormat, &text, &name) || !Object(text, 1, kFormat.name(), &frame))
    return nullptr;
  // x and y start at 0.0, so a value that GetWidgetPosition does not write comes back as 0.0.
  double x = 0.0, y = 0.0;
  const unsigned found = frame->GetWidgetPosition(name, x, y);
  // The script receives the found flag first, then x and y as floats.
  return Values({PyLong_FromUnsignedLong(found), PyFloat_FromDouble(x), PyFloat_FromDouble(y)});
}
#endif

PyObject* NewTextWidget(PyObject*, PyObject* args) {
  static constexpr ArgFormat<const char*, const char*, const char*, const char*, const char*,
                             const char*, float>
      kFormat("sssss|sf:new_V_TextWidget");
  // Six texts are read: the parent, the name, the text, the font server, the font name and the
  // optional font file.
  const char* parentText;
  const char* name;
  const char* text;
  const char* serverText;
  const char* fontName;
  const char* fontFile = "VeltoFile";
  float size = 1.0f;
  V_Widget* parent;
  V_FontServer* server;
  // The parent accepts "NULL", and the font server (argument 4) does not. The optional font file
  // and size default to "VeltoFile" and 1.0.
  if (!ParseArgs(args, kFormat, &parentText, &name, &text, &serverText, &fontName, &fontFile,
                 &size) ||
      !Object(parentText, 1, kFormat.name(), &parent, NullObject::kAccepted) ||
      !Object(serverText, 4, kFormat.name(), &server))
    return nullptr;
  auto* widget =
      new V_TextWidget(parent, name, V_Name(text), server, V_Name(fontName), V_Name(fontFile), size);
  // If the pointer string cannot be made, the new widget is deleted at once so that nothing is
  // left unreachable, and null is returned.
  PyObject* result = NewPointerString(widget, Tag<V_TextWidget>::value);
  if (!result) delete widget;
  return result;
}

#ifdef VELTO_EARLIER_HUD
// The earlier form takes two "_int_p" strings naming where the limits go. A
// script cannot be trusted with addresses: nothing is written through them,
// and the limits come back as the result, as in the later form.
PyObject* GetLimits(PyObject*, PyObject* args) {
  // Three texts are read: the bar and the two places that the earlier shape named.
  static constexpr ArgFormat<const char*, const char*, const char*> kFormat(
      "sss:V_BarWidget_GetLimits");
  const char* text;
  const char* lowerText;
  const char* upperText;
  V_BarWidget* bar;
  int* unused;
  // Both address checks write into the same unused variable, which is never read. The two strings
  // are only checked for their form.
  if (!ParseArgs(args, kFormat, &text, &lowerText, &upperText) ||
      !Object(text, 1, kFormat.name(), &bar) ||
      !ObjectArgument(lowerText, 2, kFormat.name(), "_int_p", &unused, NullObject::kAccepted) ||
      !ObjectArgument(upperText, 3, kFormat.name(), "_int_p", &unused, NullObject::kAccepted))
    return nullptr;
  // The limits start at 0, so a limit that the bar does not write comes back as 0.
  int lower = 0, upper = 0;
  bar->GetLimits(lower, upper);
  return Values({PyLong_FromLong(lower), PyLong_FromLong(upper)});
}
#else
// The later shape takes the bar alone and returns the two limits, lower first.
PyObject* GetLimits(PyObject*, PyObject* args) {
  static constexpr ArgFormat<const char*> kFormat("s:V_BarWidget_GetLimits");
  const char* text;
  V_BarWidget* bar;
  if (!ParseArgs(args, kFormat, &text) || !Object(text, 1, kFormat.name(), &bar)) return nullptr;
  int lower = 0, upper = 0;
  bar->GetLimits(lower, upper);
  return Values({PyLong_FromLong(lower), PyLong_FromLong(upper)});
}
#endif

// --- the table -----------------------------------------------------------------

#define ROW(name, handler) {name, handler, METH_VARARGS, nullptr}

using Parent = Nullable<V_Widget>;

// Each row pairs the name a script calls with its handler. In a format, the letters before the
// colon are the arguments and those after "|" are optional; the text after the colon names the
// function in argument errors. A leading + turns each captureless lambda into a plain function
// pointer, which Function takes as its template argument. The last row is the all-null entry that
// ends the table.
PyMethodDef kFunctions[] = {
    ROW("Draw", (Function<"siif:Draw", +[](V_Widget* w, int x, int y, float t) { Draw(w, x, y, t); }>)),
    ROW("CreateNULLWidget", (Function<":CreateNULLWidget", &CreateNULLWidget>)),
#ifndef VELTO_EARLIER_HUD
    ROW("CreateWidgetFromPtr", (Function<"l:CreateWidgetFromPtr", &CreateWidgetFromPtr>)),
#endif
#ifndef VELTO_EARLIER_HUD
    ROW("CreateRectWidgetFromPtr", (Function<"l:CreateRectWidgetFromPtr", &CreateRectWidgetFromPtr>)),
#endif
#ifndef VELTO_EARLIER_HUD
    ROW("CreateFrameWidgetFromPtr", (Function<"l:CreateFrameWidgetFromPtr", &CreateFrameWidgetFromPtr>)),
#endif
#ifndef VELTO_EARLIER_HUD
    ROW("CreateTextWidgetFromPtr", (Function<"l:CreateTextWidgetFromPtr", &CreateTextWidgetFromPtr>)),
#endif
    ROW("V_Font_GetFirst", (Method<"s:V_Font_GetFirst", V_Font, &V_Font::GetFirst>)),
    ROW("V_Font_GetLast", (Method<"s:V_Font_GetLast", V_Font, &V_Font::GetLast>)),
    ROW("V_Font_GetTextWidth", (Method<"ss:V_Font_GetTextWidth", V_Font, &V_Font::GetTextWidth>)),
    ROW("V_Font_GetHeight", (Method<"sc:V_Font_GetHeight", V_Font,
                                    static_cast<int (V_Font::*)(char) const>(&V_Font::GetHeight)>)),
    ROW("V_Font___str__", FontStr),
#ifndef VELTO_EARLIER_HUD
    ROW("V_Font_GetPointer", FontPointer),
#endif
    ROW("new_V_FontServer", (Function<":new_V_FontServer", +[]() { return new V_FontServer; }>)),
    ROW("delete_V_FontServer", (Delete<"s:delete_V_FontServer", V_FontServer>)),
    ROW("V_FontServer_CreateBFont", CreateBFont),
    ROW("V_FontServer_GetBFont", (Method<"ss:V_FontServer_GetBFont", V_FontServer, &V_FontServer::GetBFont>)),
    ROW("V_FontServer_DestroyBFont", (Function<"ss:V_FontServer_DestroyBFont", &DestroyBFont>)),
    ROW("new_V_Widget", (Function<"ssii:new_V_Widget", +[](Parent p, const char* n, int w, int h) {
          // Parent reads "NULL" as a null parent. The other widget rows below that take p do the
          // same.
          return new V_Widget(p.p, n, w, h, -1, -1);
        }>)),
    ROW("delete_V_Widget", (Delete<"s:delete_V_Widget", V_Widget>)),
#ifdef VELTO_EARLIER_HUD
    ROW("V_Widget_SetSize", (Method<"sii:V_Widget_SetSize", V_Widget, &V_Widget::SetSize>)),
#else
    ROW("V_Widget_SetSize", (Method<"sff:V_Widget_SetSize", V_Widget, &V_Widget::SetSize>)),
#endif
    ROW("V_Widget_GetSize", GetSize),
#ifndef VELTO_EARLIER_HUD
    ROW("V_Widget_SetAutoScale", (Method<"si:V_Widget_SetAutoScale", V_Widget, &V_Widget::SetAutoScale>)),
#endif
#ifndef VELTO_EARLIER_HUD
    ROW("V_Widget_GetAutoScale", (Method<"s:V_Widget_GetAutoScale", V_Widget, &V_Widget::GetAutoScale>)),
#endif
    ROW("V_Widget___str__", (WidgetText<"s:V_Widget___str__", V_Widget, &WidgetForm>)),
    ROW("V_Widget_Name", (WidgetText<"s:V_Widget_Name", V_Widget, &NameForm>)),
#ifndef VELTO_EARLIER_HUD
    ROW("V_Widget_GetPosition", GetPosition),
#endif
    ROW("V_Widget_SetDrawFunc", (SetCallback<"sO:V_Widget_SetDrawFunc", &V_Widget::SetDrawFunc>)),
    ROW("V_Widget_DefDraw", (Method<"siif:V_Widget_DefDraw", V_Widget, &V_Widget::DefDraw>)),
    ROW("V_Widget_SetSizeChangedFunc", (SetCallback<"sO:V_Widget_SetSizeChangedFunc", &V_Widget::SetSizeChangedFunc>)),
    ROW("V_Widget_DefSizeChanged", (Function<"sii:V_Widget_DefSizeChanged", +[](V_Widget* w, int sx, int sy) {
          // The two sizes are read as ints and cast to V_WidgetSize. In each build a script
          // therefore passes whole numbers here, even where the call itself takes float ratios.
          w->DefSizeChanged(static_cast<V_WidgetSize>(sx), static_cast<V_WidgetSize>(sy));
        }>)),
    ROW("V_Widget_SetData", (Method<"sO:V_Widget_SetData", V_Widget, &V_Widget::SetData>)),
    ROW("V_Widget_GetPointer", (Method<"s:V_Widget_GetPointer", V_Widget, &V_Widget::GetPointer>)),
    ROW("V_Widget_SetColor", (Method<"siii:V_Widget_SetColor", V_Widget,
                                     static_cast<void (V_Widget::*)(int, int, int)>(&V_Widget::SetColor)>)),
    ROW("V_Widget_GetColor", (GetRgb<"s:V_Widget_GetColor", V_Widget, &V_Widget::GetColor>)),
    ROW("V_Widget_SetAlpha", (Method<"sf:V_Widget_SetAlpha", V_Widget, &V_Widget::SetAlpha>)),
    ROW("V_Widget_GetAlpha", (Method<"s:V_Widget_GetAlpha", V_Widget, &V_Widget::GetAlpha>)),
    ROW("V_Widget_MultiplyAlpha", (Method<"sf:V_Widget_MultiplyAlpha", V_Widget, &V_Widget::MultiplyAlpha>)),
    ROW("V_Widget_AddAlpha", (Method<"sf:V_Widget_AddAlpha", V_Widget, &V_Widget::AddAlpha>)),
    ROW("V_Widget_AddLabel", AddLabel),
#ifndef VELTO_EARLIER_HUD
    ROW("V_Widget_RecalcLabelLayout", (Method<"sii:V_Widget_RecalcLabelLayout", V_Widget, &V_Widget::RecalcLabelLayout>)),
#endif
    ROW("V_Widget_ProcessCommand", (Method<"ss:V_Widget_ProcessCommand", V_Widget, &V_Widget::ProcessCommand>)),
    ROW("V_Widget_SetVisible", (Method<"si:V_Widget_SetVisible", V_Widget, &V_Widget::SetVisible>)),
    ROW("V_Widget_GetVisible", (Method<"s:V_Widget_GetVisible", V_Widget, &V_Widget::GetVisible>)),
#ifndef VELTO_EARLIER_HUD
    ROW("V_Widget_SetClipDraw", (Method<"si:V_Widget_SetClipDraw", V_Widget, &V_Widget::SetClipDraw>)),
#endif
#ifndef VELTO_EARLIER_HUD
    ROW("V_Widget_GetClipDraw", (Method<"s:V_Widget_GetClipDraw", V_Widget, &V_Widget::GetClipDraw>)),
#endif
    ROW("V_Widget_SetClipChildren", (Method<"si:V_Widget_SetClipChildren", V_Widget, &V_Widget::SetClipChildren>)),
    ROW("V_Widget_GetClipChildren", (Method<"s:V_Widget_GetClipChildren", V_Widget, &V_Widget::GetClipChildren>)),
    ROW("V_Widget_GetHasFocus", (Method<"s:V_Widget_GetHasFocus", V_Widget, &V_Widget::GetHasFocus>)),
    ROW("V_Widget_SetHasFocus", SetHasFocus),
    ROW("V_Widget_AcceptsFocus", (Method<"s:V_Widget_AcceptsFocus", V_Widget, &V_Widget::AcceptsFocus>)),
    ROW("new_V_RectWidget", (Function<"ssii:new_V_RectWidget", +[](Parent p, const char* n, int w, int h) {
          // Goes through the rectangle's own constructor, so the result carries the rectangle tag
          // and can be passed where a rectangle or a widget is expected.
          return new V_RectWidget(p.p, n, w, h);
        }>)),
    ROW("delete_V_RectWidget", (Delete<"s:delete_V_RectWidget", V_RectWidget>)),
    ROW("V_RectWidget_SetSize", (Function<"sii:V_RectWidget_SetSize", +[](V_RectWidget* r, int w, int h) {
          // Sizes are read as ints in both builds and converted. The result is SetSize's value as
          // an int.
          return r->SetSize(static_cast<V_WidgetSize>(w), static_cast<V_WidgetSize>(h));
        }>)),
    ROW("V_RectWidget_SetBitmap", (Method<"ss:V_RectWidget_SetBitmap", V_RectWidget, &V_RectWidget::SetBitmap>)),
    ROW("V_RectWidget_SetBitmapIndex", (Method<"sl:V_RectWidget_SetBitmapIndex", V_RectWidget, &V_RectWidget::SetBitmapIndex>)),
    ROW("V_RectWidget_SetBitmapCoords", (Method<"sffff:V_RectWidget_SetBitmapCoords", V_RectWidget, &V_RectWidget::SetBitmapCoords>)),
    ROW("V_RectWidget_SetBorderColor", (Method<"siii:V_RectWidget_SetBorderColor", V_RectWidget,
                                               static_cast<void (V_RectWidget::*)(int, int, int)>(&V_RectWidget::SetBorderColor)>)),
    ROW("V_RectWidget_GetBorderColor", (GetRgb<"s:V_RectWidget_GetBorderColor", V_RectWidget, &V_RectWidget::GetBorderColor>)),
    ROW("V_RectWidget_SetBorder", (Method<"si:V_RectWidget_SetBorder", V_RectWidget, &V_RectWidget::SetBorder>)),
    ROW("V_RectWidget_GetBorder", (Method<"s:V_RectWidget_GetBorder", V_RectWidget, &V_RectWidget::GetBorder>)),
    ROW("V_RectWidget_SetSolid", (Method<"si:V_RectWidget_SetSolid", V_RectWidget, &V_RectWidget::SetSolid>)),
    ROW("V_RectWidget_GetSolid", (Method<"s:V_RectWidget_GetSolid", V_RectWidget, &V_RectWidget::GetSolid>)),
    ROW("new_V_FrameWidget", (Function<"ssii:new_V_FrameWidget", +[](Parent p, const char* n, int w, int h) {
          // A frame made here holds no children. According to its header, deleting it frees its
          // slot records but not the widgets added to it.
          return new V_FrameWidget(p.p, n, w, h);
        }>)),
    ROW("delete_V_FrameWidget", (Delete<"s:delete_V_FrameWidget", V_FrameWidget>)),
    ROW("V_FrameWidget_SetSize", (Function<"sii:V_FrameWidget_SetSize", +[](V_FrameWidget* f, int w, int h) {
          // According to the frame's header, the result is 0 when the size given is the current
          // one and 1 otherwise.
          return f->SetSize(static_cast<V_WidgetSize>(w), static_cast<V_WidgetSize>(h));
        }>)),
    ROW("V_FrameWidget_AddWidget", (Function<"ssff|iiii:V_FrameWidget_AddWidget",
        +[](V_FrameWidget* f, V_Widget* w, float x, float y, W::PosHIndicator hi, W::PosHAnchor ha,
            W::PosVIndicator vi, W::PosVAnchor va) { f->AddWidget(w, x, y, hi, ha, vi, va); }>)),
    ROW("V_FrameWidget_RemoveWidget", RemoveWidget),
#ifndef VELTO_EARLIER_HUD
    ROW("V_FrameWidget_RemoveWidget_Idx", RemoveWidgetIdx),
#endif
#ifndef VELTO_EARLIER_HUD
    ROW("V_FrameWidget_nWidgets", (Method<"s:V_FrameWidget_nWidgets", V_FrameWidget, &V_FrameWidget::nWidgets>)),
#endif
    ROW("V_FrameWidget_GetWidget", (Method<"ss:V_FrameWidget_GetWidget", V_FrameWidget, &V_FrameWidget::GetWidget>)),
#ifndef VELTO_EARLIER_HUD
    ROW("V_FrameWidget_GetWidget_Idx", (Method<"si:V_FrameWidget_GetWidget_Idx", V_FrameWidget, &V_FrameWidget::GetWidget_Idx>)),
#endif
    ROW("V_FrameWidget_MoveWidgetTo", (Method<"ssff:V_FrameWidget_MoveWidgetTo", V_FrameWidget, &V_FrameWidget::MoveWidgetTo>)),
#ifndef VELTO_EARLIER_HUD
    ROW("V_FrameWidget_MoveWidgetTo_Idx", (Method<"siff:V_FrameWidget_MoveWidgetTo_Idx", V_FrameWidget, &V_FrameWidget::MoveWidgetTo_Idx>)),
#endif
#ifndef VELTO_EARLIER_HUD
    ROW("V_FrameWidget_MoveWidgetRel", (Method<"ssff:V_FrameWidget_MoveWidgetRel", V_FrameWidget, &V_FrameWidget::MoveWidgetRel>)),
#endif
#ifndef VELTO_EARLIER_HUD
    ROW("V_FrameWidget_MoveWidgetRel_Idx", (Method<"siff:V_FrameWidget_MoveWidgetRel_Idx", V_FrameWidget, &V_FrameWidget::MoveWidgetRel_Idx>)),
#endif
    ROW("V_FrameWidget_RecalcLayout", (Method<"s:V_FrameWidget_RecalcLayout", V_FrameWidget, &V_FrameWidget::RecalcLayout>)),
#ifndef VELTO_EARLIER_HUD
    ROW("V_FrameWidget_GetWidgetPosition", GetWidgetPosition),
#endif
    ROW("new_V_GridWidget", (Function<"ssiiii:new_V_GridWidget", +[](Parent p, const char* n, int rx, int ry, int w, int h) {
          // Goes through Create, so a grid whose cells could not be made is already freed and
          // comes back as "NULL" instead of a grid with no cells.
          return V_GridWidget::Create(p.p, n, rx, ry, w, h);
        }>)),
    ROW("delete_V_GridWidget", (Delete<"s:delete_V_GridWidget", V_GridWidget>)),
    ROW("V_GridWidget_AddWidget", (Method<"ssiiffiiii:V_GridWidget_AddWidget", V_GridWidget, &V_GridWidget::AddWidget>)),
    ROW("V_GridWidget_GetWidget", (Method<"siis:V_GridWidget_GetWidget", V_GridWidget, &V_GridWidget::GetWidget>)),
    ROW("V_GridWidget_DefSizeChanged", (Function<"sii:V_GridWidget_DefSizeChanged", +[](V_GridWidget* g, int sx, int sy) {
          // According to the grid's header, the later build does nothing here. The earlier one
          // gives every cell the size divided by the counts, unless the size is the grid's own.
          g->DefSizeChanged(static_cast<V_WidgetSize>(sx), static_cast<V_WidgetSize>(sy));
        }>)),
    ROW("new_V_TextWidget", NewTextWidget),
    ROW("delete_V_TextWidget", (Delete<"s:delete_V_TextWidget", V_TextWidget>)),
    ROW("V_TextWidget_SetText", (Method<"ss:V_TextWidget_SetText", V_TextWidget, &V_TextWidget::SetText>)),
    ROW("V_TextWidget_GetTextData", (Method<"s:V_TextWidget_GetTextData", V_TextWidget, &V_TextWidget::GetTextData>)),
    ROW("V_TextWidget_SetFont", (Method<"ss:V_TextWidget_SetFont", V_TextWidget, &V_TextWidget::SetFont>)),
    ROW("V_TextWidget_SetOrientation", (Method<"si:V_TextWidget_SetOrientation", V_TextWidget, &V_TextWidget::SetOrientation>)),
    ROW("V_TextWidget_GetOrientation", (Method<"s:V_TextWidget_GetOrientation", V_TextWidget, &V_TextWidget::GetOrientation>)),
#ifndef VELTO_EARLIER_HUD
    ROW("V_TextWidget_SetTextOriginX", (Method<"si:V_TextWidget_SetTextOriginX", V_TextWidget, &V_TextWidget::SetTextOriginX>)),
#endif
#ifndef VELTO_EARLIER_HUD
    ROW("V_TextWidget_GetTextOriginX", (Method<"s:V_TextWidget_GetTextOriginX", V_TextWidget, &V_TextWidget::GetTextOriginX>)),
#endif
#ifndef VELTO_EARLIER_HUD
    ROW("V_TextWidget_SetTextOriginY", (Method<"si:V_TextWidget_SetTextOriginY", V_TextWidget, &V_TextWidget::SetTextOriginY>)),
#endif
#ifndef VELTO_EARLIER_HUD
    ROW("V_TextWidget_GetTextOriginY", (Method<"s:V_TextWidget_GetTextOriginY", V_TextWidget, &V_TextWidget::GetTextOriginY>)),
#endif
#ifndef VELTO_EARLIER_HUD
    ROW("V_TextWidget_SetAutoSize", (Method<"si:V_TextWidget_SetAutoSize", V_TextWidget, &V_TextWidget::SetAutoSize>)),
#endif
#ifndef VELTO_EARLIER_HUD
    ROW("V_TextWidget_GetAutoSize", (Method<"s:V_TextWidget_GetAutoSize", V_TextWidget, &V_TextWidget::GetAutoSize>)),
#endif
#ifndef VELTO_EARLIER_HUD
    ROW("V_TextWidget_SetBackgroundColor", (Method<"siii:V_TextWidget_SetBackgroundColor", V_TextWidget,
                                                   static_cast<void (V_TextWidget::*)(int, int, int)>(&V_TextWidget::SetBackgroundColor)>)),
#endif
#ifndef VELTO_EARLIER_HUD
    ROW("V_TextWidget_GetBackgroundColor", (GetRgb<"s:V_TextWidget_GetBackgroundColor", V_TextWidget, &V_TextWidget::GetBackgroundColor>)),
#endif
#ifndef VELTO_EARLIER_HUD
    ROW("V_TextWidget_SetBackgroundAlpha", (Method<"sf:V_TextWidget_SetBackgroundAlpha", V_TextWidget, &V_TextWidget::SetBackgroundAlpha>)),
#endif
#ifndef VELTO_EARLIER_HUD
    ROW("V_TextWidget_GetBackgroundAlpha", (Method<"s:V_TextWidget_GetBackgroundAlpha", V_TextWidget, &V_TextWidget::GetBackgroundAlpha>)),
#endif
#ifndef VELTO_EARLIER_HUD
    ROW("V_TextWidget_SetJustification", (Method<"si:V_TextWidget_SetJustification", V_TextWidget, &V_TextWidget::SetJustification>)),
#endif
#ifndef VELTO_EARLIER_HUD
    ROW("V_TextWidget_GetJustification", (Method<"s:V_TextWidget_GetJustification", V_TextWidget, &V_TextWidget::GetJustification>)),
#endif
    ROW("V_TextWidget___str__", (WidgetText<"s:V_TextWidget___str__", V_TextWidget, &TextForm>)),
    ROW("new_V_BarWidget", (Function<"ssii:new_V_BarWidget", +[](Parent p, const char* n, int w, int h) {
          // The bar takes the same four arguments as the other widgets; limits and value are set
          // afterwards by their own rows.
          return new V_BarWidget(p.p, n, w, h);
        }>)),
    ROW("delete_V_BarWidget", (Delete<"s:delete_V_BarWidget", V_BarWidget>)),
    ROW("V_BarWidget_SetLimits", (Method<"sii:V_BarWidget_SetLimits", V_BarWidget, &V_BarWidget::SetLimits>)),
    ROW("V_BarWidget_GetLimits", GetLimits),
    ROW("V_BarWidget_SetValue", (Method<"si:V_BarWidget_SetValue", V_BarWidget, &V_BarWidget::SetValue>)),
    ROW("V_BarWidget_GetValue", (Method<"s:V_BarWidget_GetValue", V_BarWidget, &V_BarWidget::GetValue>)),
    ROW("V_BarWidget_SetPosition", (Method<"si:V_BarWidget_SetPosition", V_BarWidget,
                                           static_cast<unsigned (V_BarWidget::*)(int)>(&V_BarWidget::SetPosition)>)),
    ROW("V_BarWidget_GetPosition", (Method<"s:V_BarWidget_GetPosition", V_BarWidget,
                                           static_cast<int (V_BarWidget::*)()>(&V_BarWidget::GetPosition)>)),
    ROW("V_BarWidget_SetPositionPercentage", (Method<"sf:V_BarWidget_SetPositionPercentage", V_BarWidget, &V_BarWidget::SetPositionPercentage>)),
    ROW("V_BarWidget_GetPositionPercentage", (Method<"s:V_BarWidget_GetPositionPercentage", V_BarWidget, &V_BarWidget::GetPositionPercentage>)),
    ROW("V_BarWidget_SetBackgroundColor", (Method<"siii:V_BarWidget_SetBackgroundColor", V_BarWidget,
                                                  static_cast<void (V_BarWidget::*)(int, int, int)>(&V_BarWidget::SetBackgroundColor)>)),
    ROW("V_BarWidget_GetBackgroundColor", (GetRgb<"s:V_BarWidget_GetBackgroundColor", V_BarWidget, &V_BarWidget::GetBackgroundColor>)),
    ROW("V_BarWidget_SetBackgroundAlpha", (Method<"sf:V_BarWidget_SetBackgroundAlpha", V_BarWidget, &V_BarWidget::SetBackgroundAlpha>)),
    ROW("V_BarWidget_GetBackgroundAlpha", (Method<"s:V_BarWidget_GetBackgroundAlpha", V_BarWidget, &V_BarWidget::GetBackgroundAlpha>)),
    ROW("V_BarWidget_SetOrientation", (Method<"si:V_BarWidget_SetOrientation", V_BarWidget, &V_BarWidget::SetOrientation>)),
    ROW("V_BarWidget_GetOrientation", (Method<"s:V_BarWidget_GetOrientation", V_BarWidget, &V_BarWidget::GetOrientation>)),
    ROW("V_BarWidget_SetMovementMode", (Method<"si:V_BarWidget_SetMovementMode", V_BarWidget, &V_BarWidget::SetMovementMode>)),
    ROW("V_BarWidget_GetMovementMode", (Method<"s:V_BarWidget_GetMovementMode", V_BarWidget, &V_BarWidget::GetMovementMode>)),
    ROW("new_V_BitmapWidget", (Function<"ssiis|s:new_V_BitmapWidget",
        +[](Parent p, const char* n, int w, int h, const char* bitmap, const char* file) {
          // The bitmap file is optional. Left out, it is the empty text that Initial gives, passed
          // on as a V_Name.
          return new V_BitmapWidget(p.p, n, w, h, V_Name(bitmap), V_Name(file));
        }>)),
    ROW("delete_V_BitmapWidget", (Delete<"s:delete_V_BitmapWidget", V_BitmapWidget>)),
    ROW("V_BitmapWidget_SetSize", (Function<"sii:V_BitmapWidget_SetSize", +[](V_BitmapWidget* b, int w, int h) {
          // Sizes are read as ints and converted, as in the other SetSize rows.
          return b->SetSize(static_cast<V_WidgetSize>(w), static_cast<V_WidgetSize>(h));
        }>)),
    ROW("V_BitmapWidget_SetBitmap", (Method<"ss:V_BitmapWidget_SetBitmap", V_BitmapWidget, &V_BitmapWidget::SetBitmap>)),
    ROW("new_V_StackBarWidget", (Function<"ssii:new_V_StackBarWidget", +[](Parent p, const char* n, int w, int h) {
          // The stacked bar starts empty; bars are added by name with V_StackBarWidget_AddBar.
          return new V_StackBarWidget(p.p, n, w, h);
        }>)),
    ROW("delete_V_StackBarWidget", (Delete<"s:delete_V_StackBarWidget", V_StackBarWidget>)),
    ROW("V_StackBarWidget_AddBar", (Method<"ss:V_StackBarWidget_AddBar", V_StackBarWidget, &V_StackBarWidget::AddBar>)),
    ROW("V_StackBarWidget_GetBar", (Method<"ss:V_StackBarWidget_GetBar", V_StackBarWidget, &V_StackBarWidget::GetBar>)),
    ROW("V_StackBarWidget_GetnBars", (Method<"s:V_StackBarWidget_GetnBars", V_StackBarWidget, &V_StackBarWidget::GetnBars>)),
    ROW("V_StackBarWidget_SetPosition", (Method<"si:V_StackBarWidget_SetPosition", V_StackBarWidget,
                                                static_cast<unsigned (V_StackBarWidget::*)(int)>(&V_StackBarWidget::SetPosition)>)),
    ROW("V_StackBarWidget_GetPosition", (Method<"s:V_StackBarWidget_GetPosition", V_StackBarWidget,
                                                static_cast<int (V_StackBarWidget::*)() const>(&V_StackBarWidget::GetPosition)>)),
    ROW("V_StackBarWidget_SetPositionPercentage", (Method<"sf:V_StackBarWidget_SetPositionPercentage", V_StackBarWidget, &V_StackBarWidget::SetPositionPercentage>)),
    ROW("V_StackBarWidget_GetPositionPercentage", (Method<"s:V_StackBarWidget_GetPositionPercentage", V_StackBarWidget, &V_StackBarWidget::GetPositionPercentage>)),
    ROW("V_StackBarWidget_AddValue", (Method<"si:V_StackBarWidget_AddValue", V_StackBarWidget, &V_StackBarWidget::AddValue>)),
    ROW("V_StackBarWidget_SetOrientation", (Method<"si:V_StackBarWidget_SetOrientation", V_StackBarWidget, &V_StackBarWidget::SetOrientation>)),
    ROW("V_StackBarWidget_GetOrientation", (Method<"s:V_StackBarWidget_GetOrientation", V_StackBarWidget, &V_StackBarWidget::GetOrientation>)),
    ROW("V_StackBarWidget_SetMovementMode", (Method<"si:V_StackBarWidget_SetMovementMode", V_StackBarWidget, &V_StackBarWidget::SetMovementMode>)),
    ROW("V_StackBarWidget_GetMovementMode", (Method<"s:V_StackBarWidget_GetMovementMode", V_StackBarWidget, &V_StackBarWidget::GetMovementMode>)),
    ROW("V_StackBarWidget_SetSize", (Function<"sii:V_StackBarWidget_SetSize", +[](V_StackBarWidget* s, int w, int h) {
          // Sizes are read as ints and converted. The result is SetSize's value as an int.
          return s->SetSize(static_cast<V_WidgetSize>(w), static_cast<V_WidgetSize>(h));
        }>)),
    ROW("V_StackBarWidget_Draw", (Method<"siif:V_StackBarWidget_Draw", V_StackBarWidget, &V_StackBarWidget::Draw>)),
#ifdef VELTO_EARLIER_HUD
    ROW("V_FrameWidget_SetFocus", (Method<"ss:V_FrameWidget_SetFocus", V_FrameWidget,
                                          static_cast<unsigned (V_FrameWidget::*)(const char*)>(&V_FrameWidget::SetFocus)>)),
    ROW("V_FrameWidget_GetFocus", (Method<"s:V_FrameWidget_GetFocus", V_FrameWidget, &V_FrameWidget::GetFocus>)),
    ROW("V_FrameWidget_NextFocus", (Method<"s:V_FrameWidget_NextFocus", V_FrameWidget, &V_FrameWidget::NextFocus>)),
    ROW("V_FrameWidget_PrevFocus", (Method<"s:V_FrameWidget_PrevFocus", V_FrameWidget, &V_FrameWidget::PrevFocus>)),
    ROW("new_V_ListWidget", (Function<"ss:new_V_ListWidget", +[](Parent p, const char* n) {
          // Lists exist only in the earlier build, as do the focus rows above them. The later
          // build maps no V_ListWidget tag.
          return new V_ListWidget(p.p, n);
        }>)),
    ROW("delete_V_ListWidget", (Delete<"s:delete_V_ListWidget", V_ListWidget>)),
    ROW("V_ListWidget_AddWidget", (Function<"ss:V_ListWidget_AddWidget", +[](V_ListWidget* l, V_Widget* w) {
          // The frame's answer is dropped: the row returns None whether or not the widget was
          // added.
          l->AddWidget(w);
        }>)),
    ROW("V_ListWidget_SetOrientation", (Method<"si:V_ListWidget_SetOrientation", V_ListWidget, &V_ListWidget::SetOrientation>)),
    ROW("V_ListWidget_GetOrientation", (Method<"s:V_ListWidget_GetOrientation", V_ListWidget, &V_ListWidget::GetOrientation>)),
#endif
    {nullptr, nullptr, 0, nullptr},
};

#undef ROW

#ifdef VELTO_EARLIER_HUD
// The counts include the all-null entry that ends the table. Adding or removing a row without
// changing the count stops the build.
static_assert(sizeof(kFunctions) / sizeof(kFunctions[0]) == 119 + 1);
#else
static_assert(sizeof(kFunctions) / sizeof(kFunctions[0]) == 140 + 1);
#endif

// A size of -1 keeps the module's state in globals: the module does not support being loaded into
// several sub-interpreters.
PyModuleDef kModule = {PyModuleDef_HEAD_INIT, "Vhudxc", nullptr, -1, kFunctions,
                       nullptr,               nullptr,  nullptr, nullptr};

// A module constant: the script name, made of the class and the member, and its int value.
struct Constant {
  const char* name;
  int value;
};

// Every value is exported as a plain int under the class-prefixed name, for example
// V_Widget_V_FR_Top. Scripts pass these names where the rows read enumerations with "i".
constexpr Constant kConstants[] = {
    {"V_Widget_V_LAB_Left", W::V_LAB_Left},
    {"V_Widget_V_LAB_Right", W::V_LAB_Right},
    {"V_Widget_V_LAB_HCenter", W::V_LAB_HCenter},
    {"V_Widget_V_LAB_Top", W::V_LAB_Top},
    {"V_Widget_V_LAB_Bottom", W::V_LAB_Bottom},
    {"V_Widget_V_LAB_VCenter", W::V_LAB_VCenter},
    {"V_Widget_V_FR_AbsoluteLeft", W::V_FR_AbsoluteLeft},
    {"V_Widget_V_FR_AbsoluteRight", W::V_FR_AbsoluteRight},
    {"V_Widget_V_FR_HRelative", W::V_FR_HRelative},
    {"V_Widget_V_FR_AbsoluteTop", W::V_FR_AbsoluteTop},
    {"V_Widget_V_FR_AbsoluteBottom", W::V_FR_AbsoluteBottom},
    {"V_Widget_V_FR_VRelative", W::V_FR_VRelative},
    {"V_Widget_V_FR_Left", W::V_FR_Left},
    {"V_Widget_V_FR_Right", W::V_FR_Right},
    {"V_Widget_V_FR_HCenter", W::V_FR_HCenter},
    {"V_Widget_V_FR_Top", W::V_FR_Top},
    {"V_Widget_V_FR_Bottom", W::V_FR_Bottom},
    {"V_Widget_V_FR_VCenter", W::V_FR_VCenter},
    {"V_TextWidget_V_TEXT_Horizontal", V_TextWidget::V_TEXT_Horizontal},
    {"V_TextWidget_V_TEXT_Vertical", V_TextWidget::V_TEXT_Vertical},
    {"V_TextWidget_V_TEXT_Left", V_TextWidget::V_TEXT_Left},
    {"V_TextWidget_V_TEXT_HCenter", V_TextWidget::V_TEXT_HCenter},
    {"V_TextWidget_V_TEXT_Right", V_TextWidget::V_TEXT_Right},
    {"V_TextWidget_V_TEXT_Top", V_TextWidget::V_TEXT_Top},
    {"V_TextWidget_V_TEXT_VCenter", V_TextWidget::V_TEXT_VCenter},
    {"V_TextWidget_V_TEXT_Bottom", V_TextWidget::V_TEXT_Bottom},
    {"V_BarWidget_V_BAR_Horizontal", V_BarWidget::V_BAR_Horizontal},
    {"V_BarWidget_V_BAR_Vertical", V_BarWidget::V_BAR_Vertical},
    {"V_BarWidget_V_BAR_Both", V_BarWidget::V_BAR_Both},
    {"V_BarWidget_V_BAR_Fordward", V_BarWidget::V_BAR_Fordward},
    {"V_BarWidget_V_BAR_Backward", V_BarWidget::V_BAR_Backward},
    {"V_BarWidget_V_BAR_Expand", V_BarWidget::V_BAR_Expand},
#ifdef VELTO_EARLIER_HUD
    {"V_ListWidget_V_LIST_Horizontal", V_ListWidget::V_LIST_Horizontal},
    {"V_ListWidget_V_LIST_Vertical", V_ListWidget::V_LIST_Vertical},
#endif
};
#ifdef VELTO_EARLIER_HUD
// The earlier build adds the two list orientations to the 32 constants that both builds share.
static_assert(sizeof(kConstants) / sizeof(kConstants[0]) == 34);
#else
static_assert(sizeof(kConstants) / sizeof(kConstants[0]) == 32);
#endif

// A derived class's address as its base's (the same address: single
// inheritance), for the type mappings that convert.
template <class Base, class Derived>
void* Upcast(void* p) {
  // p must point to a Derived, the class that the mapping's accepted tag names. Both casts are
  // static, so the address comes out as the base's address.
  return static_cast<Base*>(static_cast<Derived*>(p));
}

// One pairing of the type table: a pointer string tagged accepted is taken where expected is asked
// for. cast converts the address and is null where both tags name the same class.
struct Mapping {
  const char* expected;
  const char* accepted;
  CastFunction cast;
};

// The type table keeps these texts: they are literals.
const Mapping kMappings[] = {
    {"_V_Widget", "_class_V_Widget", nullptr},
    {"_class_V_Widget", "_V_Widget", nullptr},
    {"_V_RectWidget", "_class_V_RectWidget", nullptr},
    {"_class_V_RectWidget", "_V_RectWidget", nullptr},
    {"_V_FrameWidget", "_class_V_FrameWidget", nullptr},
    {"_class_V_FrameWidget", "_V_FrameWidget", nullptr},
    {"_V_GridWidget", "_class_V_GridWidget", nullptr},
    {"_class_V_GridWidget", "_V_GridWidget", nullptr},
    {"_V_TextWidget", "_class_V_TextWidget", nullptr},
    {"_class_V_TextWidget", "_V_TextWidget", nullptr},
    {"_V_BarWidget", "_class_V_BarWidget", nullptr},
    {"_class_V_BarWidget", "_V_BarWidget", nullptr},
    {"_V_BitmapWidget", "_class_V_BitmapWidget", nullptr},
    {"_class_V_BitmapWidget", "_V_BitmapWidget", nullptr},
    {"_V_StackBarWidget", "_class_V_StackBarWidget", nullptr},
    {"_class_V_StackBarWidget", "_V_StackBarWidget", nullptr},
    {"_V_Font", "_class_V_Font", nullptr},
    {"_class_V_Font", "_V_Font", nullptr},
    {"_V_FontServer", "_class_V_FontServer", nullptr},
    {"_class_V_FontServer", "_V_FontServer", nullptr},
    {"_V_RectWidget", "_class_V_BarWidget", &Upcast<V_RectWidget, V_BarWidget>},
    {"_V_RectWidget", "_V_BarWidget", &Upcast<V_RectWidget, V_BarWidget>},
    {"_V_RectWidget", "_class_V_TextWidget", &Upcast<V_RectWidget, V_TextWidget>},
    {"_V_RectWidget", "_V_TextWidget", &Upcast<V_RectWidget, V_TextWidget>},
    {"_V_RectWidget", "_class_V_GridWidget", &Upcast<V_RectWidget, V_GridWidget>},
    {"_V_RectWidget", "_V_GridWidget", &Upcast<V_RectWidget, V_GridWidget>},
    {"_V_RectWidget", "_class_V_FrameWidget", &Upcast<V_RectWidget, V_FrameWidget>},
    {"_V_RectWidget", "_V_FrameWidget", &Upcast<V_RectWidget, V_FrameWidget>},
    {"_class_V_RectWidget", "_class_V_BarWidget", &Upcast<V_RectWidget, V_BarWidget>},
    {"_class_V_RectWidget", "_V_BarWidget", &Upcast<V_RectWidget, V_BarWidget>},
    {"_class_V_RectWidget", "_class_V_TextWidget", &Upcast<V_RectWidget, V_TextWidget>},
    {"_class_V_RectWidget", "_V_TextWidget", &Upcast<V_RectWidget, V_TextWidget>},
    {"_class_V_RectWidget", "_class_V_GridWidget", &Upcast<V_RectWidget, V_GridWidget>},
    {"_class_V_RectWidget", "_V_GridWidget", &Upcast<V_RectWidget, V_GridWidget>},
    {"_class_V_RectWidget", "_class_V_FrameWidget", &Upcast<V_RectWidget, V_FrameWidget>},
    {"_class_V_RectWidget", "_V_FrameWidget", &Upcast<V_RectWidget, V_FrameWidget>},
    {"_class_V_Widget", "_class_V_StackBarWidget", &Upcast<V_Widget, V_StackBarWidget>},
    {"_class_V_Widget", "_V_StackBarWidget", &Upcast<V_Widget, V_StackBarWidget>},
    {"_class_V_Widget", "_class_V_BitmapWidget", &Upcast<V_Widget, V_BitmapWidget>},
    {"_class_V_Widget", "_V_BitmapWidget", &Upcast<V_Widget, V_BitmapWidget>},
    {"_class_V_Widget", "_class_V_BarWidget", &Upcast<V_Widget, V_BarWidget>},
    {"_class_V_Widget", "_V_BarWidget", &Upcast<V_Widget, V_BarWidget>},
    {"_class_V_Widget", "_class_V_TextWidget", &Upcast<V_Widget, V_TextWidget>},
    {"_class_V_Widget", "_V_TextWidget", &Upcast<V_Widget, V_TextWidget>},
    {"_class_V_Widget", "_class_V_GridWidget", &Upcast<V_Widget, V_GridWidget>},
    {"_class_V_Widget", "_V_GridWidget", &Upcast<V_Widget, V_GridWidget>},
    {"_class_V_Widget", "_class_V_FrameWidget", &Upcast<V_Widget, V_FrameWidget>},
    {"_class_V_Widget", "_V_FrameWidget", &Upcast<V_Widget, V_FrameWidget>},
    {"_class_V_Widget", "_class_V_RectWidget", &Upcast<V_Widget, V_RectWidget>},
    {"_class_V_Widget", "_V_RectWidget", &Upcast<V_Widget, V_RectWidget>},
    {"_V_Widget", "_class_V_StackBarWidget", &Upcast<V_Widget, V_StackBarWidget>},
    {"_V_Widget", "_V_StackBarWidget", &Upcast<V_Widget, V_StackBarWidget>},
    {"_V_Widget", "_class_V_BitmapWidget", &Upcast<V_Widget, V_BitmapWidget>},
    {"_V_Widget", "_V_BitmapWidget", &Upcast<V_Widget, V_BitmapWidget>},
    {"_V_Widget", "_class_V_BarWidget", &Upcast<V_Widget, V_BarWidget>},
    {"_V_Widget", "_V_BarWidget", &Upcast<V_Widget, V_BarWidget>},
    {"_V_Widget", "_class_V_TextWidget", &Upcast<V_Widget, V_TextWidget>},
    {"_V_Widget", "_V_TextWidget", &Upcast<V_Widget, V_TextWidget>},
    {"_V_Widget", "_class_V_GridWidget", &Upcast<V_Widget, V_GridWidget>},
    {"_V_Widget", "_V_GridWidget", &Upcast<V_Widget, V_GridWidget>},
    {"_V_Widget", "_class_V_FrameWidget", &Upcast<V_Widget, V_FrameWidget>},
    {"_V_Widget", "_V_FrameWidget", &Upcast<V_Widget, V_FrameWidget>},
    {"_V_Widget", "_class_V_RectWidget", &Upcast<V_Widget, V_RectWidget>},
    {"_V_Widget", "_V_RectWidget", &Upcast<V_Widget, V_RectWidget>},
    {"_long", "_signed_long", nullptr},
    {"_long", "_unsigned_long", nullptr},
    {"_int", "_signed_int", nullptr},
    {"_int", "_unsigned_int", nullptr},
    {"_short", "_signed_short", nullptr},
    {"_short", "_unsigned_short", nullptr},
    {"_signed_long", "_long", nullptr},
    {"_unsigned_long", "_long", nullptr},
    {"_signed_int", "_int", nullptr},
    {"_unsigned_int", "_int", nullptr},
    {"_signed_short", "_short", nullptr},
    {"_unsigned_short", "_short", nullptr},
#ifdef VELTO_EARLIER_HUD
    {"_V_ListWidget", "_class_V_ListWidget", nullptr},
    {"_class_V_ListWidget", "_V_ListWidget", nullptr},
    {"_V_Widget", "_V_ListWidget", &Upcast<V_Widget, V_ListWidget>},
    {"_V_Widget", "_class_V_ListWidget", &Upcast<V_Widget, V_ListWidget>},
    {"_class_V_Widget", "_V_ListWidget", &Upcast<V_Widget, V_ListWidget>},
    {"_class_V_Widget", "_class_V_ListWidget", &Upcast<V_Widget, V_ListWidget>},
    {"_V_RectWidget", "_V_ListWidget", &Upcast<V_RectWidget, V_ListWidget>},
    {"_V_RectWidget", "_class_V_ListWidget", &Upcast<V_RectWidget, V_ListWidget>},
    {"_class_V_RectWidget", "_V_ListWidget", &Upcast<V_RectWidget, V_ListWidget>},
    {"_class_V_RectWidget", "_class_V_ListWidget", &Upcast<V_RectWidget, V_ListWidget>},
    {"_V_FrameWidget", "_V_ListWidget", &Upcast<V_FrameWidget, V_ListWidget>},
    {"_V_FrameWidget", "_class_V_ListWidget", &Upcast<V_FrameWidget, V_ListWidget>},
    {"_class_V_FrameWidget", "_V_ListWidget", &Upcast<V_FrameWidget, V_ListWidget>},
    {"_class_V_FrameWidget", "_class_V_ListWidget", &Upcast<V_FrameWidget, V_ListWidget>},
#endif
};
#ifdef VELTO_EARLIER_HUD
// The earlier build adds fourteen list mappings to the 76 that both builds share.
static_assert(sizeof(kMappings) / sizeof(kMappings[0]) == 90);
#else
static_assert(sizeof(kMappings) / sizeof(kMappings[0]) == 76);
#endif

// The static flag keeps the mappings from being registered twice when the module's init runs
// again.
void RegisterEquivalences() {
  static bool registered = false;
  if (registered) return;
  // The flag is set before the loop, so a second call returns at once even while the first is
  // still registering.
  registered = true;
  for (const Mapping& m : kMappings) RegisterTypeMapping(m.expected, m.accepted, m.cast);
}

}  // namespace

// The constants are added before the mappings are registered. A failed constant therefore leaves
// no mapping registered, and a later attempt still registers them all.
PyMODINIT_FUNC PyInit_Vhudxc() {
  PyObject* module = CreateBindingModule(&kModule);
  if (!module) return nullptr;
  for (const Constant& c : kConstants) {
    if (PyModule_AddIntConstant(module, c.name, c.value) != 0) {
      // The module is dropped, and null is returned with the error that PyModule_AddIntConstant
      // set.
      Py_DECREF(module);
      return nullptr;
    }
  }
  RegisterEquivalences();
  return module;
}

// A C-linkage entry point under the init name without the Py prefix. It hands the module's name
// and PyInit_Vhudxc to InitModuleForHost.
extern "C" Py_EXPORTED_SYMBOL void initVhudxc() { InitModuleForHost("Vhudxc", PyInit_Vhudxc); }
