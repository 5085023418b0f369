// Internal to the module Vhudxc: module functions made from table rows.
//
// A row names the function's format and what it calls; the argument
// conversion and the result follow from the C++ types:
//
//   Method<"sf:V_Widget_SetAlpha", V_Widget, &V_Widget::SetAlpha>
//   Function<"siif:Draw", &Draw>
//   Delete<"s:delete_V_Widget", V_Widget>
//
// Arguments by parameter type: int, unsigned and enumerations from "i",
// float "f", unsigned long "l", char "c", const char* "s", const V_Name&
// "s" (a name made of the text), PyObject* "O", and a pointer to a class of
// the module "s", a pointer string of that class (or one the type mappings
// accept). "NULL" is refused with the argument TypeError, except for a
// Nullable<T> parameter (a constructor's parent) and for fonts (a text
// widget may be left without one). The object of a Method is argument 1, of
// the row's class (so the error names the row's class, not the member's).
// Optional arguments left out are 0, or "" for a text.
//
// Results by type: void None; integers and enumerations an int; float a
// float; unsigned long an int; const char* a str (Latin-1); a pointer to a
// class of the module its pointer string ("NULL" for null).
#pragma once

#include "base/script/args.h"
#include "base/script/binding.h"
#include "base/script/latin1.h"
#include "scorer/barwidget.h"
#include "scorer/bitmapwidget.h"
#include "scorer/gridwidget.h"
#include "scorer/textwidget.h"

#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

namespace velto::hud {

using namespace velto::script;

// A format text as a template argument.
template <std::size_t N>
struct Fmt {
  char text[N];
  consteval Fmt(const char (&s)[N]) {  // NOLINT: implicit by design
    for (std::size_t i = 0; i < N; ++i) text[i] = s[i];
  }
};

template <class T> struct Tag;
#define VELTO_HUD_TAG(Class) \
  template <> struct Tag<Class> { static constexpr const char* value = "_" #Class "_p"; }
VELTO_HUD_TAG(V_Widget);
VELTO_HUD_TAG(V_RectWidget);
VELTO_HUD_TAG(V_FrameWidget);
VELTO_HUD_TAG(V_GridWidget);
VELTO_HUD_TAG(V_TextWidget);
VELTO_HUD_TAG(V_BarWidget);
VELTO_HUD_TAG(V_BitmapWidget);
VELTO_HUD_TAG(V_StackBarWidget);
VELTO_HUD_TAG(V_Font);
VELTO_HUD_TAG(V_FontServer);
VELTO_HUD_TAG(V_ListWidget);
#undef VELTO_HUD_TAG

template <class T> inline constexpr bool kNullable = false;
template <> inline constexpr bool kNullable<V_Font> = true;

// A pointer argument for which "NULL" means null.
template <class T>
struct Nullable {
  T* p;
};

template <class P, class = void>
struct Param;

template <class P>
struct Param<P, std::enable_if_t<std::is_enum_v<P>>> {
  using Out = int;
  using Stored = P;
  static bool Get(Out v, int, const char*, Stored& s) {
    s = static_cast<P>(v);
    return true;
  }
};

template <class P>
struct Plain {
  using Out = P;
  using Stored = P;
  static bool Get(Out v, int, const char*, Stored& s) {
    s = v;
    return true;
  }
};
template <> struct Param<int> : Plain<int> {};
template <> struct Param<float> : Plain<float> {};
template <> struct Param<char> : Plain<char> {};
template <> struct Param<PyObject*> : Plain<PyObject*> {};
template <> struct Param<const char*> : Plain<const char*> {};

template <>
struct Param<unsigned> {
  using Out = int;
  using Stored = unsigned;
  static bool Get(Out v, int, const char*, Stored& s) {
    s = static_cast<unsigned>(v);
    return true;
  }
};

template <>
struct Param<unsigned long> {
  using Out = long;
  using Stored = unsigned long;
  static bool Get(Out v, int, const char*, Stored& s) {
    s = static_cast<unsigned long>(v);
    return true;
  }
};

template <>
struct Param<const V_Name&> {
  using Out = const char*;
  using Stored = V_Name;
  static bool Get(Out v, int, const char*, Stored& s) {
    s = V_Name(v);
    return true;
  }
};

template <class T>
struct Param<T*, std::enable_if_t<std::is_class_v<T>>> {
  using Out = const char*;
  using Stored = T*;
  static bool Get(Out v, int index, const char* function, Stored& s) {
    return ObjectArgument(v, index, function, Tag<std::remove_const_t<T>>::value, &s,
                          kNullable<std::remove_const_t<T>> ? NullObject::kAccepted
                                                            : NullObject::kRefused);
  }
};

template <class T>
struct Param<Nullable<T>> {
  using Out = const char*;
  using Stored = Nullable<T>;
  static bool Get(Out v, int index, const char* function, Stored& s) {
    return ObjectArgument(v, index, function, Tag<T>::value, &s.p, NullObject::kAccepted);
  }
};

// The object of a Method: "NULL" is always refused.
template <class T>
struct Self {
  T* p;
};

template <class T>
struct Param<Self<T>> {
  using Out = const char*;
  using Stored = Self<T>;
  static bool Get(Out v, int index, const char* function, Stored& s) {
    return ObjectArgument(v, index, function, Tag<T>::value, &s.p, NullObject::kRefused);
  }
};

// Initial outputs: what an optional argument left out gives.
template <class Out> Out Initial() { return Out{}; }
template <> inline const char* Initial<const char*>() { return ""; }

template <class R>
PyObject* Result(R r) {
  if constexpr (std::is_same_v<R, float> || std::is_same_v<R, double>) {
    return PyFloat_FromDouble(static_cast<double>(r));
  } else if constexpr (std::is_same_v<R, const char*>) {
    return Latin1ToStr(r);
  } else if constexpr (std::is_pointer_v<R>) {
    return NewPointerString(r, Tag<std::remove_cv_t<std::remove_pointer_t<R>>>::value);
  } else if constexpr (std::is_same_v<R, unsigned long>) {
    return PyLong_FromUnsignedLong(r);
  } else if constexpr (std::is_same_v<R, unsigned>) {
    return PyLong_FromUnsignedLong(r);
  } else {
    return PyLong_FromLong(static_cast<long>(r));
  }
}

// Parses the tuple and converts every argument; false with the error set.
template <class... A, std::size_t... I>
bool Convert(PyObject* args, const ArgFormat<typename Param<A>::Out...>& format,
             std::tuple<typename Param<A>::Stored...>& stored, int first,
             std::index_sequence<I...>) {
  std::tuple<typename Param<A>::Out...> outs{Initial<typename Param<A>::Out>()...};
  if (!ParseArgs(args, format, &std::get<I>(outs)...)) return false;
  return (Param<A>::Get(std::get<I>(outs), first + static_cast<int>(I), format.name(),
                        std::get<I>(stored)) && ...);
}

template <class Fn, class... A, std::size_t... I>
PyObject* CallAndReturn(const Fn& call, std::tuple<typename Param<A>::Stored...>& stored,
                        std::index_sequence<I...>) {
  using R = decltype(call(std::get<I>(stored)...));
  // A script that the call ran may leave an error for the calling script to
  // raise (a runaway recursion, scriptcall.h): the call then raises it.
  if constexpr (std::is_void_v<R>) {
    call(std::get<I>(stored)...);
    if (PyErr_Occurred()) return nullptr;
    Py_RETURN_NONE;
  } else {
    R r = call(std::get<I>(stored)...);
    if (PyErr_Occurred()) return nullptr;
    return Result<R>(r);
  }
}

template <class F> struct FunctionTraits;
template <class R, class... A>
struct FunctionTraits<R (*)(A...)> {
  template <auto F, const auto& Text>
  static PyObject* Call(PyObject* args) {
    static constexpr ArgFormat<typename Param<A>::Out...> kFormat(Text.text);
    std::tuple<typename Param<A>::Stored...> stored;
    auto seq = std::index_sequence_for<A...>{};
    if (!Convert<A...>(args, kFormat, stored, 1, seq)) return nullptr;
    return CallAndReturn<decltype(F), A...>(F, stored, seq);
  }
};

template <class M> struct MemberTraits;
template <class R, class C, class... A>
struct MemberTraits<R (C::*)(A...)> {
  using Args = std::tuple<A...>;
};
template <class R, class C, class... A>
struct MemberTraits<R (C::*)(A...) const> {
  using Args = std::tuple<A...>;
};

template <class Class, auto M, const auto& Text, class... A>
PyObject* CallMember(PyObject* args) {
  static constexpr ArgFormat<const char*, typename Param<A>::Out...> kFormat(Text.text);
  std::tuple<Self<Class>, typename Param<A>::Stored...> stored;
  auto seq = std::index_sequence_for<Self<Class>, A...>{};
  if (!Convert<Self<Class>, A...>(args, kFormat, stored, 1, seq)) return nullptr;
  auto call = [](Self<Class> self, auto&... rest) { return (self.p->*M)(rest...); };
  return CallAndReturn<decltype(call), Self<Class>, A...>(call, stored, seq);
}

template <class Class, auto M, const auto& Text, class Tuple> struct MemberCaller;
template <class Class, auto M, const auto& Text, class... A>
struct MemberCaller<Class, M, Text, std::tuple<A...>> {
  static PyObject* Call(PyObject* args) { return CallMember<Class, M, Text, A...>(args); }
};

// Template-argument holders for the format texts.
template <Fmt F> struct FmtHolder {
  static constexpr auto value = F;
};

template <Fmt F, class Class, auto M>
PyObject* Method(PyObject*, PyObject* args) {
  return MemberCaller<Class, M, FmtHolder<F>::value,
                      typename MemberTraits<decltype(M)>::Args>::Call(args);
}

template <Fmt F, auto Fn>
PyObject* Function(PyObject*, PyObject* args) {
  constexpr auto pointer = +Fn;
  return FunctionTraits<std::remove_const_t<decltype(pointer)>>::template Call<pointer, FmtHolder<F>::value>(
      args);
}

// Deletes the object through its virtual destructor; nothing for "NULL". A
// widget goes through DeleteWidget, which waits for a drawing or layout walk
// that the calling script runs inside to end.
template <Fmt F, class Class>
PyObject* Delete(PyObject*, PyObject* args) {
  static constexpr ArgFormat<const char*> kFormat(FmtHolder<F>::value.text);
  const char* text;
  Class* object = nullptr;
  if (!ParseArgs(args, kFormat, &text) ||
      !ObjectArgument(text, 1, kFormat.name(), Tag<Class>::value, &object, NullObject::kAccepted))
    return nullptr;
  if constexpr (std::is_base_of_v<V_Widget, Class>) {
    DeleteWidget(object);
  } else {
    delete object;
  }
  Py_RETURN_NONE;
}

}  // namespace velto::hud
