// A colour with a name and a value, and its stream form.
#pragma once

#include "base/color.h"
#include "base/datafile.h"
#include "base/name.h"

class V_NamedColor : public V_NamedObj {
public:
  // An empty name, black; Value is not set.
  V_NamedColor() = default;
  V_NamedColor(V_Color color, float value, const V_Name& name)
      : V_NamedObj(name), Color(color), Value(value) {}
  ~V_NamedColor() override;

  V_Color Color;
  float Value;
};

// Stream form: the name (uint32 length and the characters), the colour
// (r, g, b bytes), Value (a float).
V_ODataFile& operator<<(V_ODataFile& f, const V_NamedColor& c);
V_IDataFile& operator>>(V_IDataFile& f, V_NamedColor& c);
