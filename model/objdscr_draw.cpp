// Drawing a model: its front faces as flat triangles, with an optional drop
// shadow, fitted into a screen rectangle.
#include "base/DEBUG/message.h"
#include "model/objdscr.h"
#include "model/objdscr_internal.h"
#include "scorer/rasterdevice.h"

#include <algorithm>
#include <cfloat>
#include <new>

// Process-wide buffer shared by every Draw call. It is replaced rather than resized, so its old
// contents are dropped; that is harmless because Draw writes every entry before reading it.
V_Vector* V_draw_vertices = nullptr;
uint32_t V_draw_vertices_capacity = 0;

namespace {

constexpr double kQuarterTurn = 1.570796326795;
constexpr double kDepthMargin = 100.0;
constexpr double kShadowOffset = 2.0;
constexpr double kShadowAlpha = 0.4;
constexpr float kFaceGrey = 0.5f;

// Room for n transformed vertices; false (with a message) when there is none.
bool ReserveDrawVertices(uint32_t n) {
  if (V_draw_vertices_capacity >= n) return true;
  delete[] V_draw_vertices;
  V_draw_vertices = new (std::nothrow) V_Vector[n];
  // Capacity drops to 0 when allocation fails, so the next call does not trust the size of a
  // buffer that has been deleted.
  if (!V_draw_vertices) {
    V_draw_vertices_capacity = 0;
    mout << "V_ObjDscr::Draw() -> Warning, can\xB4t allocate vertices. Omiting\n";
    return false;
  }
  V_draw_vertices_capacity = n;
  return true;
}

}  // namespace

void V_ObjDscr::Draw(V_3DRasterDevice* device, float x0, float y0, float x1, float y1,
                     float scale, int shadow) {
  // An inverted rectangle draws nothing; the device is not touched, not even by BeginDraw.
  if (x0 > x1 || y0 > y1) return;
  if (!ReserveDrawVertices(Vertices.count)) return;

  // The view: the inverse of the anchor "Inv", else a quarter turn about x.
  V_Matrix view;
  if (const V_ObjAnchor* eye = Anchors.FindByName("Inv")) {
    eye->Frame.InverseRigid(view);
  } else {
    view = V_Matrix(V_Vector(1, 0, 0), kQuarterTurn);
  }

  V_Vector* t = V_draw_vertices;
  double maxX = -DBL_MAX, maxY = -DBL_MAX;
  // The x and y bounds drive the fit; only the smallest depth is kept, to shift z later.
  double minX = DBL_MAX, minY = DBL_MAX, minZ = DBL_MAX;
  for (uint32_t v = 0; v < Vertices.count; ++v) {
    t[v] = Rotate(Vertices[v].Position, view);
    maxX = std::max(maxX, t[v].x);
    maxY = std::max(maxY, t[v].y);
    minX = std::min(minX, t[v].x);
    minY = std::min(minY, t[v].y);
    minZ = std::min(minZ, t[v].z);
  }

  // A nonzero scale is used as given; 0 fits the model by the tighter axis. For example, a 200 x
  // 100 rectangle and a model 50 wide and 20 tall give min(100/20, 200/50) = 4.
  const double s =
      scale != 0.0f ? scale : std::min((y1 - y0) / (maxY - minY), (x1 - x0) / (maxX - minX));
  // Centres the scaled box in the rectangle: with x0 = 0, x1 = 200, minX = -10, maxX = 40 and s =
  // 4, cx = (200 - 120)/2 = 40, so x runs from 0 to 200.
  const double cx = ((x0 + x1) - (minX + maxX) * s) * 0.5;
  const double cy = ((y0 + y1) - (minY + maxY) * s) * 0.5;
  // Depths are sent as z - zOff, so the nearest vertex gets depth 100 and every other vertex gets
  // more.
  const double zOff = minZ - kDepthMargin;

  auto faces = [&](auto draw) {
    for (uint32_t i = 0; i < Faces.count; ++i) {
      const V_ObjFace& face = Faces[i];
      const V_Vector& a = t[face.V0];
      const V_Vector& b = t[face.V1];
      const V_Vector& c = t[face.V2];
      // A zero-area face has a cross product with z equal to 0 and is skipped too.
      if (!((b - a).Cross(c - a).z < 0.0)) continue;  // faces away from the viewer
      draw(face, a, b, c);
    }
  };
  auto triangle = [&](const V_ObjFace& face, const V_Vector& a, const V_Vector& b,
                      const V_Vector& c, double offset, float grey) {
    // The offset moves x and y by the same amount but leaves z alone, so a shadow triangle has the
    // same depths as its face.
    auto x = [&](const V_Vector& p) { return static_cast<float>(p.x * s + cx + offset); };
    auto y = [&](const V_Vector& p) { return static_cast<float>(p.y * s + cy + offset); };
    auto z = [&](const V_Vector& p) { return static_cast<float>(p.z - zOff); };
    device->DrawTriangle(x(a), y(a), z(a), x(b), y(b), z(b), x(c), y(c), z(c), grey, grey, grey,
                         &face.TexMapping);
  };

  device->BeginDraw();
  // The shadow pass runs first, at 0.4 of the device's alpha, and the saved alpha is put back
  // before the faces are drawn over it.
  if (shadow) {
    device->SetRenderMode(V_RENDER_Shadow);
    const float alpha = device->GetAlpha();
    device->SetAlpha(static_cast<float>(alpha * kShadowAlpha));
    faces([&](const V_ObjFace& face, const V_Vector& a, const V_Vector& b, const V_Vector& c) {
      device->SetTexture(face.TexMapping.Texture);
      triangle(face, a, b, c, kShadowOffset, 0.0f);
    });
    device->SetAlpha(alpha);
  }
  // The faces keep whatever texture was selected before.
  device->SetRenderMode(V_RENDER_Textured);
  // This is the second pass over the same faces, unshifted and mid grey. BeginDraw and EndDraw
  // bracket both passes.
  faces([&](const V_ObjFace& face, const V_Vector& a, const V_Vector& b, const V_Vector& c) {
    triangle(face, a, b, c, 0.0, kFaceGrey);
  });
  device->EndDraw();
}
