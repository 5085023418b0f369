// Internal to the object exporter: a node's object converted for one step,
// freed afterwards when the conversion made it anew.
#pragma once

#include "platform/maxsdk/maxsdk.h"

// The node's triangle mesh at time 0; tri is null when the node's object
// does not convert to one.
class ConvertedMesh {
public:
  explicit ConvertedMesh(INode* node);
  ~ConvertedMesh();
  ConvertedMesh(const ConvertedMesh&) = delete;
  ConvertedMesh& operator=(const ConvertedMesh&) = delete;

  Object* original;
  TriObject* tri;
};

// The node's omni light at time 0; light is null when it is none.
class ConvertedLight {
public:
  explicit ConvertedLight(INode* node);
  ~ConvertedLight();
  ConvertedLight(const ConvertedLight&) = delete;
  ConvertedLight& operator=(const ConvertedLight&) = delete;

  Object* original;
  LightObject* light;
};
