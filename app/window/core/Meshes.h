#pragma once
// Triangle meshes of the primitive shapes, built once and drawn scaled. Every
// mesh is centred on the origin with unit extents: a box of 1 x 1 x 1, a
// sphere of diameter 1, a cylinder of diameter 1 and height 1 along Y, a
// plane of 1 x 1 in XZ facing +Y. A capsule's caps stay round, so its mesh
// depends on height / diameter and is built per ratio.
#include <cstdint>
#include <vector>

#include "platform/core/Math.h"

namespace yw {

struct MeshData {
  struct Vertex {
    Vec3 position;
    Vec3 normal;  // unit length, pointing out of the shape
  };
  std::vector<Vertex> vertices;
  // Triangles; the corners of each run so that (b - a) x (c - a) points out.
  std::vector<uint32_t> indices;
};

MeshData MakeBoxMesh();
MeshData MakeSphereMesh(int slices = 32, int stacks = 16);
MeshData MakeCylinderMesh(int slices = 32);
// Diameter 1, total height `heightOverDiameter` (at least 1: shorter is a sphere).
MeshData MakeCapsuleMesh(float heightOverDiameter, int slices = 24, int capStacks = 8);
MeshData MakePlaneMesh();

}  // namespace yw
