// Nodes, the scene walk and the plug-in interfaces' out-of-line parts.
#include "platform/maxsdk/maxsdk.h"

INode::INode(const char* n)
    : name(n ? n : ""), parent(nullptr), material(nullptr), nonZeroEvaluations(0) {}

INode::~INode() = default;

// Only nonzero times are counted, so evaluating at time 0 never raises NonZeroEvaluations;
// GetNodeTM(320) followed by GetObjTMAfterWSM(160) counts 2.
void INode::NoteTime(Ticks t) {
  if (t != 0) ++nonZeroEvaluations;
}

Matrix3 INode::GetNodeTM(Ticks t) {
  NoteTime(t);
  // A transform function, once set, takes precedence over the fixed nodeTM; SetNodeTM clears it so
  // the fixed matrix applies again.
  return nodeTMAt ? nodeTMAt(t) : nodeTM;
}

Matrix3 INode::GetObjTMAfterWSM(Ticks t) {
  // Row-vector order: the object offset applies first, then the node transform, e.g. scale 2 then
  // translate x by 1 takes (1,0,0) to (3,0,0).
  return objectOffset * GetNodeTM(t);
}

WorldState INode::EvalWorldState(Ticks t, BOOL) {
  NoteTime(t);
  return WorldState(object.get());
}

INode* INode::GetChildNode(int i) {
  // An index outside 0..NumberOfChildren()-1 yields nullptr rather than a bad element.
  return i >= 0 && i < NumberOfChildren() ? children[i].get() : nullptr;
}

INode* INode::AddChild(std::unique_ptr<INode> child) {
  // The node takes ownership of the child and becomes its parent before storing it, so the
  // returned pointer stays owned by this node.
  child->parent = this;
  children.push_back(std::move(child));
  return children.back().get();
}

void INode::SetNodeTM(const Matrix3& tm) {
  nodeTM = tm;
  nodeTMAt = nullptr;
}

void INode::SetNodeTMFunction(std::function<Matrix3(Ticks)> tm, Interval animated) {
  // nodeTM itself is left as it was; it is used again only after SetNodeTM clears the function.
  nodeTMAt = std::move(tm);
  animationRange = animated;
}

Object* INode::SetObject(std::unique_ptr<Object> o) {
  object = std::move(o);
  return object.get();
}

ITreeEnumProc::~ITreeEnumProc() = default;

IScene::IScene() : root("") {}
IScene::~IScene() = default;

INode* IScene::AddNode(const char* name, INode* parent) {
  return (parent ? parent : &root)->AddChild(std::make_unique<INode>(name));
}

// Pre-order over the children of node, never node itself; kWalkStop at any depth returns 1 up
// through every level and ends the walk, while kWalkSkipChildren skips only that node's subtree
// and continues with its siblings.
int IScene::Walk(INode* node, ITreeEnumProc* proc) {
  for (int i = 0; i < node->NumberOfChildren(); ++i) {
    INode* child = node->GetChildNode(i);
    const int r = proc->Visit(child);
    if (r == kWalkStop) return 1;
    if (r != kWalkSkipChildren && Walk(child, proc)) return 1;
  }
  return 0;
}

// The root is never passed to Visit; the walk starts with its children.
int IScene::EnumTree(ITreeEnumProc* proc) { return Walk(&root, proc); }

Interface::~Interface() = default;
SceneExport::~SceneExport() = default;
ClassDesc::~ClassDesc() = default;
