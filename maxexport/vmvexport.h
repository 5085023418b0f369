// The animation exporter: writes the hierarchy below a node named
// "Velto_AnimRoot_..." as a VMV file.
//
// DoExport finds the node (the last one the scene walk visits), which must
// have exactly one child, the hierarchy's top node. Every node of the
// hierarchy is sampled once per frame over the time range in which the found
// node or anything below it is animated, and becomes one rotation track (in
// pre-order): the top node's world rotation, every other node's rotation
// relative to its parent, consecutive keys on the same side of the
// quaternion sign. The top node's movement goes into the per-frame positions,
// relative to frame 0.
//
// Sample j is taken at range start + j × ticks per frame, counted in 64 bits,
// so no time overflows however wide the range. Errors (no node, not one
// child, a frame step of 0 or less, more frames than a track can hold, more
// frames than memory holds, a file that cannot be written) are shown in a
// message box captioned "Error"; DoExport gives the host 1 in every case. Every export starts from an empty
// animation. The renderer device global is not touched.
#pragma once

#include "base/ptrarray.h"
#include "maxexport/scenewalk.h"
#include "model/animation.h"
#include "model/matrix.h"
#include "model/valuearray.h"
#include "platform/maxsdk/maxsdk.h"

#include <cstdint>

// One node's matrices, one per frame.
class VmvSampleArray : public ValueArray<V_Matrix> {
public:
  VmvSampleArray() : ValueArray<V_Matrix>(1) {}
};

class VmvSampleList : public ObjPtrArray<VmvSampleArray> {
public:
  VmvSampleList() : ObjPtrArray<VmvSampleArray>(16, 1) {}
};

// The prefix that marks the animation's node.
extern const char kAnimRootPrefix[];  // "Velto_AnimRoot_"

// The animation's node: the last one whose name starts with "Velto_AnimRoot_".
class AnimRootFinder : public PrefixNodeFinder {
public:
  explicit AnimRootFinder(IScene* scene) : PrefixNodeFinder(scene, kAnimRootPrefix) {}
  int FindAnimRoot(INode* n) { return Visit(n); }
};

// The union of the animated ranges of node and all its descendants; empty
// when none is animated.
Interval AnimTimeRange(INode* node);

// How many samples a range takes at one per ticksPerFrame ticks (at least 1;
// an empty range gives 1). ticksPerFrame must be positive.
int64_t SampleCount(const Interval& range, int ticksPerFrame);

class VmvExport : public SceneExport {
public:
  VmvExport();
  ~VmvExport() override;
  VmvExport(const VmvExport&) = delete;
  VmvExport& operator=(const VmvExport&) = delete;

  // What the host shows of the exporter.
  int ExtCount() override { return 1; }
  const char* Ext(int n) override { return n == 0 ? "VMV" : ""; }
  const char* LongDesc() override { return "Velto Animation Descriptor File."; }
  const char* ShortDesc() override { return "Velto Animation File."; }
  const char* AuthorName() override { return "Velto tools"; }
  const char* MakerNotice() override { return "Velto engine tools, all rights reserved."; }
  const char* OtherMessage1() override { return ""; }
  const char* OtherMessage2() override { return ""; }
  unsigned int Version() override { return 100; }
  void ShowAbout(HWND) override {}
  // Only ei's scene is read; ip and suppressPrompts are not consulted (the
  // error boxes are shown whatever the host asks). Gives 1.
  int DoExport(const char* path, ExpInterface* ei, Interface* ip,
               BOOL suppressPrompts = FALSE) override;

  // Samples node and its subtree into nodeSamples; parent is the index of
  // the parent's samples, -1 for the top node.
  void SampleNodeTracks(INode* node, int parent);
  // Samples the hierarchy from first and turns it into the animation's tracks.
  void BuildRotationTracks(INode* first);

  VmvSampleList nodeSamples;
  Interval range;
  int ticksPerFrame;
  V_Animation animation;

private:
  // DoExport's work; a block that cannot be had ends it with std::bad_alloc.
  void Export(const char* path, ExpInterface* ei);
  // The animation and the samples as a new exporter has them.
  void Reset();
  // Samples per node for the current range and frame step: the start alone
  // without a positive step; at most what a track can count.
  uint32_t SamplesPerNode() const;
};
