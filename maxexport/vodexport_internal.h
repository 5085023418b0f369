// Internal to the object exporter: a node's object converted for one step,
// freed afterwards when the conversion made it anew.
#pragma once

#include "platform/maxsdk/maxsdk.h"

class ConvertedObject {
public:
  // The node's object at time 0 converted to the class id; nothing when the
  // node has no object or it does not convert.
  ConvertedObject(INode* node, Class_ID id);
  ~ConvertedObject();
  ConvertedObject(const ConvertedObject&) = delete;
  ConvertedObject& operator=(const ConvertedObject&) = delete;

  // The converted object as T; null when there is none or it is no T.
  template <class T>
  T* As() const {
    return dynamic_cast<T*>(converted);
  }

private:
  Object* original;
  Object* converted;
};
