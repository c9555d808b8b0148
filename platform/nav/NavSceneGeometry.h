#pragma once
// The triangles a navigation mesh is built from: the scene's static
// colliders turned into closed, outward-facing triangle soups.
#include <cstdint>
#include <vector>

#include "platform/core/Math.h"
#include "platform/physics/Collider.h"

namespace yw {

class Engine;

struct NavTriangles {
  std::vector<Vec3> vertices;
  std::vector<int> indices;  // three per triangle
  size_t colliders = 0;      // how many colliders went in
};

// Appends the surface of one collider volume (boxes exactly; spheres,
// capsules and cylinders as 12-sided solids).
void AppendGeometry(const ColliderGeometry& g, NavTriangles& out);

// Every shown, switched-on, non-trigger collider on a layer in layerMask,
// except those on or under an object that moves by itself (a NavMeshAgent or
// a CharacterBody on it or on a parent).
NavTriangles CollectStaticColliders(const Engine& engine, uint32_t layerMask);

}  // namespace yw
