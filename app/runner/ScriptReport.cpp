/*
 * Judges a script's expectations and builds its JSON snapshots. CompareValues stands alone and
 * recurses through arrays. SessionReport gathers the engine's state, passing each store value
 * through StoredJson and each watched object that exists through ObjectReport. Nothing here
 * changes the game or keeps state between calls.
 */
#include "app/runner/ScriptReport.h"

#include <algorithm>
#include <cmath>

#include "app/session/GameSession.h"
#include "platform/core/Utf8.h"
#include "platform/scenefile/TypeRegistry.h"

namespace yw {

bool CompareValues(const Json& a, const std::string& op, const Json& x, double tol) {
  if (a.is_array() && x.is_array()) {
    if (op != "==" && op != "~=" && op != "!=") return false;
    bool same = a.size() == x.size();
    // "!=" compares elements with "==" and negates the whole result, so [1,2] != [1,3] holds
    // though the first elements match.
    for (size_t i = 0; same && i < a.size(); ++i)
      same = CompareValues(a[i], op == "!=" ? "==" : op, x[i], tol);
    return op == "!=" ? !same : same;
  }
  if (a.is_number() && x.is_number()) {
    const double av = a.get<double>(), xv = x.get<double>();
    // The slack grows with the larger magnitude but never drops below 1e-5: around 1000 it is
    // about 0.01, so 1000.005 == 1000 holds. "<" and ">" ignore it, so 1000.005 > 1000 holds as
    // well.
    const double eps = 1e-5 * std::max({1.0, std::fabs(av), std::fabs(xv)});
    if (op == "==") return std::fabs(av - xv) <= eps;
    if (op == "!=") return std::fabs(av - xv) > eps;
    if (op == "<") return av < xv;
    if (op == "<=") return av <= xv + eps;
    if (op == ">") return av > xv;
    if (op == ">=") return av >= xv - eps;
    if (op == "~=") return std::fabs(av - xv) <= tol;
    return false;
  }
  // Works one way only: a number compared with an expected text is not converted and falls through
  // to plain JSON equality.
  if (a.is_string() && !x.is_string()) return CompareValues(a, op, Json(x.dump()), tol);
  if (op == "==" || op == "~=") return a == x;
  if (op == "!=") return a != x;
  return false;
}

Json StoredJson(const StoreValue& v) {
  // Text is handled before the visit, which would pass its bytes on unescaped.
  if (const auto* s = std::get_if<std::string>(&v)) return EscapeInvalidUtf8(*s);
  return std::visit([](const auto& x) { return Json(x); }, v);
}

Json ObjectReport(const TypeRegistry& registry, const SceneObject& o) {
  Json j;
  j["shown"] = o.shownInHierarchy();
  const Vec3 p = o.position();
  j["position"] = {p.x, p.y, p.z};
  j["tag"] = o.tag();
  Json comps = Json::object();
  Json labels = Json::object();
  for (const auto& c : o.components()) {
    if (c->removed()) continue;
    const TypeInfo* t = registry.Find(c->typeName());
    if (!t) continue;
    Json f = Json::object();
    for (const auto& fi : t->fields) {
      f[fi.name] = fi.get(*c);
      // The designer's texts for the setting, where it has any.
      if (fi.label.empty() && fi.hint.empty() && fi.header.empty()) continue;
      // Indexing creates the entry, so this comes after the check for empty texts; otherwise
      // components without any would appear under "labels".
      Json& l = labels[c->typeName()][fi.name];
      if (!fi.label.empty()) l["label"] = fi.label;
      if (!fi.hint.empty()) l["hint"] = fi.hint;
      if (!fi.header.empty()) l["header"] = fi.header;
    }
    comps[c->typeName()] = f;
  }
  j["components"] = comps;
  if (!labels.empty()) j["labels"] = labels;
  return j;
}

Json SessionReport(GameSession& session,
                   const std::vector<std::pair<std::string, const SceneObject*>>& watched) {
  // The session must have been started: engine() and store() dereference pointers that are null
  // before Start and after Shutdown.
  Engine& e = session.engine();
  Json j;
  j["frame"] = e.time().frameCount;
  j["time"] = e.time().time;
  j["scene"] = e.activeScene();
  Json store = Json::object();
  for (const auto& [k, v] : session.store().Entries()) store[EscapeInvalidUtf8(k)] = StoredJson(v);
  j["store"] = store;
  Json w = Json::object();
  for (const auto& [path, o] : watched)
    w[path] = o ? ObjectReport(e.registry(), *o) : Json(nullptr);
  j["watched"] = w;
  return j;
}

}  // namespace yw
