#pragma once
// The navigation world: one navigation mesh per engine, its queries, and the
// agents that walk on it, backed by Recast/Detour (kept out of this header).
//
// Create one right after the Engine: `NavigationWorld nav(engine, bakeDir);`.
// It becomes the engine's navigation (engine.navigation()), which the engine
// updates once per frame, after the delayed calls and routines and before
// the late hooks; its destructor undoes that.
//
// The mesh:
// - A NavMeshSurface in a scene asks for a mesh; it is built before the
//   scene's first frame (at the surface's Start, or at the first query or
//   agent update before that) from the static colliders of the scene: every
//   shown, switched-on, non-trigger collider on a layer in the surface's mask,
//   except those on or under an object that moves by itself (one carrying a
//   NavMeshAgent or a CharacterBody). Walkable are the surfaces no steeper
//   than the surface's slope, with room for its agent height, eroded by its
//   agent radius. Or it is read from the baked file the surface names
//   (`bakeDir`/NAME.navmesh, written by SaveBaked).
// - Removing the surface (its scene going) drops the mesh.
//
// Every frame (Update): agents that are not on the mesh yet are placed on
// it (the nearest mesh point within their radius sideways and their height
// up and down); destinations asked for since the last frame are planned;
// the agents move (DetourCrowd: path following, acceleration, avoidance of
// one another) and their objects follow; an agent whose remaining distance
// is within its stopping distance stops there.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Math.h"

namespace yw {

class NavMeshAgent;
class NavMeshSurface;

constexpr int kAllNavAreas = -1;

struct NavMeshBuildSettings {
  float cellSize = 0.2f;       // horizontal voxel size
  float cellHeight = 0.1f;     // vertical voxel size
  float agentHeight = 1.8f;    // clearance an agent needs
  float agentRadius = 0.4f;    // distance kept from walls
  float agentMaxClimb = 0.4f;  // steps an agent walks up
  float agentMaxSlope = 45;    // degrees
  uint32_t layerMask = 0xffffffff;
};

struct NavMeshHit {
  Vec3 position{0};
  float distance = 0;
  bool hit = false;
};

class NavigationWorld : public NavigationSystem {
 public:
  explicit NavigationWorld(Engine& engine, std::string bakeDir = "");
  ~NavigationWorld() override;
  NavigationWorld(const NavigationWorld&) = delete;
  NavigationWorld& operator=(const NavigationWorld&) = delete;

  // The navigation world of an engine, or null.
  static NavigationWorld* Of(Engine& engine);
  static const NavigationWorld* Of(const Engine& engine);
  Engine& engine() const { return engine_; }

  // --- The mesh -------------------------------------------------------------
  // Builds from the scene's static colliders now; false (with the reason)
  // when nothing walkable was found. The old mesh is dropped either way.
  bool BuildFromScene(const NavMeshBuildSettings& s, std::string& error);
  // Builds from world-space triangles (three indices per triangle).
  bool BuildFromTriangles(const std::vector<Vec3>& vertices, const std::vector<int>& indices,
                          const NavMeshBuildSettings& s, std::string& error);
  // The baked file: written from the current mesh, read in place of a build.
  // A file that is missing, short or not a navigation mesh is refused.
  bool SaveBaked(const std::string& path, std::string& error) const;
  bool LoadBaked(const std::string& path, std::string& error);
  void ClearMesh();
  bool hasMesh() const;
  size_t polygonCount() const;
  const std::string& bakeDir() const { return bakeDir_; }
  // Milliseconds the last build took (for logs and benchmarks).
  double lastBuildMs() const { return lastBuildMs_; }

  // A surface asks for its mesh; it is built by EnsureMesh.
  void RequestBuild(NavMeshSurface* surface);
  void SurfaceGone(NavMeshSurface* surface);
  // Builds a requested mesh now, if one is waiting.
  void EnsureMesh();

  // --- Queries --------------------------------------------------------------
  // The nearest point of the mesh within maxDistance of p (a sphere), over the
  // areas in areaMask (one area, 0, today: any mask but 0 finds it).
  bool SamplePosition(const Vec3& p, float maxDistance, NavMeshHit& hit,
                      int areaMask = kAllNavAreas);
  // The mesh's polygons as triangles (three vertices each), for the overlay.
  std::vector<Vec3> DebugTriangles() const;

  // --- Agents ---------------------------------------------------------------
  void Add(NavMeshAgent* a);
  void Remove(NavMeshAgent* a);
  size_t agentCount() const { return agents_.size(); }
  // The length of the agent's path from where it stands to its end.
  float RemainingDistance(const NavMeshAgent& a) const;
  // Stops the agent where it stands (its path dropped).
  void ResetAgent(NavMeshAgent& a);
  void Update(float dt) override;

  struct Impl;  // Recast/Detour's side, private to NavigationWorld.cpp

 private:
  Engine& engine_;
  std::string bakeDir_;
  std::unique_ptr<Impl> impl_;
  std::vector<NavMeshAgent*> agents_;
  Handle<NavMeshSurface> surface_;  // the surface whose mesh this is (or will be)
  bool buildPending_ = false;
  double lastBuildMs_ = 0;
};

}  // namespace yw
