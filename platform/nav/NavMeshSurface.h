#pragma once
// Asks for a navigation mesh for its scene: built from the scene's static
// colliders before the first frame, or read from the baked file it names
// (assets/navmesh/NAME.navmesh). One surface per scene; removing it drops
// the mesh. See NavigationWorld.h for what counts as a static collider.
#include "platform/scenefile/TypeRegistry.h"

namespace yw {

struct NavMeshBuildSettings;

class NavMeshSurface : public Component {
 public:
  static constexpr const char* kTypeName = "NavMeshSurface";
  static void Register(TypeRegistry& r);

  float cellSize = 0.2f;
  float cellHeight = 0.1f;
  float agentHeight = 1.8f;
  float agentRadius = 0.4f;
  float agentMaxClimb = 0.4f;
  float agentMaxSlope = 45;
  int layerMask = -1;     // collider layers that take part (bits 0..31)
  std::string bakedFile;  // a name under assets/navmesh/ ("" = build)

  // The settings above, as the mesh build takes them.
  NavMeshBuildSettings buildSettings() const;

  void OnShown() override;
  void Start() override;
  void OnRemoved() override;
};

}  // namespace yw
