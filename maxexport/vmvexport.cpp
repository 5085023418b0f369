/*
 * Exports a skeleton animation. Export resets the state, then finds the anim root node and checks
 * that it has exactly one child. It takes the animated time range and the frame step into range
 * and ticksPerFrame; SamplesPerNode reads both, so they are set before BuildRotationTracks.
 * SampleNodeTracks fills nodeSamples in pre-order, turns each child's samples into matrices
 * relative to its parent, and turns the top node's movement into positions relative to frame 0.
 * BuildRotationTracks then turns each sample array into a quaternion track.
 */
#include "maxexport/vmvexport.h"

#include "maxexport/exportfile.h"
#include "maxexport/ownedlist.h"
#include "maxexport/scenewalk.h"
#include "model/quaternion.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

const char kAnimRootPrefix[] = "Velto_AnimRoot_";

// Takes the union recursively: children with an empty range are skipped, and when this node's own
// range is empty, the first non-empty child range replaces it.
Interval AnimTimeRange(INode* node) {
  Interval r = node->GetTimeRange(0xA);
  for (int i = 0; i < node->NumberOfChildren(); ++i) {
    const Interval rc = AnimTimeRange(node->GetChildNode(i));
    if (rc.Empty()) continue;
    if (r.Empty()) {
      r = rc;
    } else {
      r.Set(std::min(r.Start(), rc.Start()), std::max(r.End(), rc.End()));
    }
  }
  return r;
}

// The span is taken in 64 bits so End − Start cannot overflow; for example, 0..4800 at 160 ticks
// per frame gives 30 + 1 = 31 samples.
int64_t SampleCount(const Interval& range, int ticksPerFrame) {
  const int64_t span = static_cast<int64_t>(range.End()) - range.Start();
  // A range that ends before it starts still gives its start.
  return span < 0 ? 1 : span / ticksPerFrame + 1;
}

VmvExport::VmvExport() : ticksPerFrame(0) {}

VmvExport::~VmvExport() = default;

void VmvExport::Reset() {
  // Assigning the base part clears the name.
  static_cast<V_NamedObj&>(animation) = V_NamedObj(V_Name(""));
  animation.DeleteAll(1);
  animation.Frames.Free();
  nodeSamples.DeleteAll(1);
}

int VmvExport::DoExport(const char* path, ExpInterface* ei, Interface*, BOOL) {
  RunExport(path, [&] { Export(path, ei); }, [this] { Reset(); });
  return 1;
}

void VmvExport::Export(const char* path, ExpInterface* ei) {
  Reset();
  AnimRootFinder finder(ei ? ei->theScene : nullptr);
  if (!finder.node) {
    ShowExportError("El objeto a exportar debe pertenecer al grupo: Velto_RootAnim_");
    return;
  }
  INode* root = finder.node;
  static_cast<V_NamedObj&>(animation) =
      V_NamedObj(V_Name(root->GetName() + std::strlen(kAnimRootPrefix)));
  if (root->NumberOfChildren() != 1) {
    ShowExportError("Solo el objeto raiz de colgar de: Velto_RootAnim_");
    return;
  }
  INode* first = root->GetChildNode(0);
  range = AnimTimeRange(root);
  ticksPerFrame = GetTicksPerFrame();
  if (ticksPerFrame <= 0) {
    ShowExportError("Ticks por fotograma no validos: " + std::to_string(ticksPerFrame));
    return;
  }
  const int64_t samples = SampleCount(range, ticksPerFrame);
  // A track stores its key count in 32 bits.
  if (samples > std::numeric_limits<uint32_t>::max()) {
    ShowExportError("Demasiados fotogramas para exportar: " + std::to_string(samples));
    return;
  }
  // Runs only after both checks, so SamplesPerNode sees a positive step and a count that fits 32
  // bits.
  BuildRotationTracks(first);
  WriteExportFile(path, [this](V_ODataFile& file) { file << animation; });
}

uint32_t VmvExport::SamplesPerNode() const {
  if (ticksPerFrame <= 0) return 1;
  const int64_t samples = SampleCount(range, ticksPerFrame);
  return static_cast<uint32_t>(std::min<int64_t>(samples, std::numeric_limits<uint32_t>::max()));
}

void VmvExport::SampleNodeTracks(INode* node, int parent) {
  const uint32_t n = SamplesPerNode();
  // Held until the list owns it: the block of n matrices may not be had.
  auto owned = std::make_unique<VmvSampleArray>();
  owned->SetSize(n, 0);
  VmvSampleArray* samples = owned.get();
  // This node is appended before its children, giving pre-order indices; k is passed down as their
  // parent index.
  const int k = static_cast<int>(AppendOwned(nodeSamples, std::move(owned)));
  for (uint32_t j = 0; j < n; ++j) {
    // Never past the range's end, so the sum fits the tick type.
    const Ticks t = static_cast<Ticks>(range.Start() + static_cast<int64_t>(j) * ticksPerFrame);
    V_Matrix& m = (*samples)[j];
    m = ToMatrix(node->GetNodeTM(t));
    m.NormalizeRows();
  }

  // The children read this node's samples while they are still world matrices.
  for (int i = 0; i < node->NumberOfChildren(); ++i) SampleNodeTracks(node->GetChildNode(i), k);

  if (parent != -1) {
    // The parent's samples are still world matrices: a node converts its
    // own only after all its children have used them.
    const VmvSampleArray& p = *nodeSamples[static_cast<uint32_t>(parent)];
    for (uint32_t j = 0; j < n; ++j) {
      V_Matrix inverse;
      // Multiplying by the inverse of the parent's matrix for the same frame j makes sample j
      // relative to the parent.
      p[j].InverseRigid(inverse);
      (*samples)[j] = (*samples)[j] * inverse;
    }
    return;
  }
  // The n check guards against an empty array. For example, a translation of (10,0,0) at frame 0
  // and (12,0,0) at frame 3 stores (2,0,0) for frame 3.
  const V_Vector origin = n ? (*samples)[0].GetTranslation() : V_Vector();
  animation.Frames.SetSize(n, 0);
  const V_Matrix identity;
  // The translation is read before the matrix is replaced with its rotation alone.
  for (uint32_t j = 0; j < n; ++j) {
    animation.Frames[j] = (*samples)[j].GetTranslation() - origin;
    (*samples)[j] = MultiplyRotations(identity, (*samples)[j]);
  }
}

void VmvExport::BuildRotationTracks(INode* first) {
  // Clearing first makes the indices start at 0, matching the parent indices that SampleNodeTracks
  // hands out.
  nodeSamples.DeleteAll(1);
  SampleNodeTracks(first, -1);
  for (uint32_t i = 0; i < nodeSamples.nelements; ++i) {
    const VmvSampleArray& samples = *nodeSamples[i];
    auto track = std::make_unique<V_AnimTrack>();
    track->SetSize(samples.count, 0);
    for (uint32_t j = 0; j < samples.count; ++j) {
      V_Quaternion q(samples[j]);
      // The nearer of q and -q to the previous key, so that blending
      // between keys takes the short way.
      if (j > 0 && (*track)[j - 1].DistanceSquared(-q) < (*track)[j - 1].DistanceSquared(q)) q = -q;
      (*track)[j] = q;
    }
    // The tracks follow nodeSamples' pre-order, so track i belongs to the i-th node sampled.
    AppendOwned(animation, std::move(track));
  }
}
