/*
 * Streams a named colour as its name, its colour and then its value, in the same order both ways.
 */
#include "model/namedcolor.h"

V_NamedColor::~V_NamedColor() = default;

V_ODataFile& operator<<(V_ODataFile& f, const V_NamedColor& c) {
  return f << static_cast<const V_NamedObj&>(c) << c.Color << c.Value;
}

V_IDataFile& operator>>(V_IDataFile& f, V_NamedColor& c) {
  return f >> static_cast<V_NamedObj&>(c) >> c.Color >> c.Value;
}
