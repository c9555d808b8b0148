#pragma once
// What the script player compares and reports: expectation comparisons and
// the JSON a "report" line prints.
#include <string>
#include <utility>
#include <vector>

#include "platform/scenefile/FieldCodec.h"
#include "platform/store/SettingsStore.h"

namespace yw {

class GameSession;
class SceneObject;
class TypeRegistry;

// An expectation's comparison. OP is == != < <= > >= ~=; numbers compare with
// a small relative slack, ~= within `tol`; arrays element by element (==, ~=
// and != only); a text compared with a non-text value compares with that
// value's JSON text ("1" == 1).
bool CompareValues(const Json& actual, const std::string& op, const Json& expected, double tol);

// A stored value; text that is not UTF-8 (a store written by something else)
// shows escaped, as "\xFF".
Json StoredJson(const StoreValue& v);

// One object: shown, position, tag and every registered field of its components.
Json ObjectReport(const TypeRegistry& registry, const SceneObject& object);

// The frame, time, scene, whole store and the watched objects (null for a
// watched path that names nothing now).
Json SessionReport(GameSession& session,
                   const std::vector<std::pair<std::string, const SceneObject*>>& watched);

}  // namespace yw
