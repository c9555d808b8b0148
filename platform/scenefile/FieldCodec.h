#pragma once
// How a field type reads from and writes to JSON, and how it is copied into a
// template copy. Modules add specialisations for their own value types.
#include <cfloat>
#include <climits>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Math.h"

namespace yw {

using Json = nlohmann::json;

// Resolves object paths while a scene loads, or for the runner.
class TypeRegistry;
class RefResolver {
 public:
  virtual ~RefResolver() = default;
  // The object a reference text names, or null (error says why).
  virtual SceneObject* ResolveObject(const std::string& path, std::string& error) const = 0;
  // The registry values may name types and operations of (click handlers);
  // null where none is at hand.
  virtual const TypeRegistry* registry() const { return nullptr; }
  // The assets folder files named in values are read from (animation
  // controllers); null where none is at hand.
  virtual const std::string* assetsDir() const { return nullptr; }
};

// Path text of an object for reports; null for none.
Json ObjectRefJson(const SceneObject* o);

template <class T, class Enable = void>
struct FieldCodec;  // kind(), ToJson, FromJson (returns "" or an error), Copy, IsEmpty

template <>
struct FieldCodec<int> {
  static std::string kind() { return "int"; }
  static Json ToJson(const int& v) { return v; }
  static std::string FromJson(int& v, const Json& j, const RefResolver&) {
    // Non-negative integers parse as unsigned; one above LLONG_MAX must not wrap.
    if (j.is_number_unsigned() && j.get<unsigned long long>() > INT_MAX)
      return "integer out of range";
    if (j.is_number_integer()) {
      const auto x = j.get<long long>();
      if (x < INT_MIN || x > INT_MAX) return "integer out of range";
      v = static_cast<int>(x);
      return {};
    }
    if (j.is_number_float()) {
      const double d = j.get<double>();
      if (d != std::floor(d)) return "expected an integer, got " + j.dump();
      if (d < INT_MIN || d > INT_MAX) return "integer out of range";
      v = static_cast<int>(d);
      return {};
    }
    return "expected an integer, got " + j.dump();
  }
  static void Copy(const int& s, int& d, const CloneMap&) { d = s; }
};

template <>
struct FieldCodec<float> {
  static std::string kind() { return "float"; }
  static Json ToJson(const float& v) { return std::isfinite(v) ? Json(v) : Json(nullptr); }
  static std::string FromJson(float& v, const Json& j, const RefResolver&) {
    if (!j.is_number()) return "expected a number, got " + j.dump();
    const double d = j.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) return "number out of range";
    v = static_cast<float>(d);
    return {};
  }
  static void Copy(const float& s, float& d, const CloneMap&) { d = s; }
};

template <>
struct FieldCodec<double> {
  static std::string kind() { return "double"; }
  static Json ToJson(const double& v) { return std::isfinite(v) ? Json(v) : Json(nullptr); }
  static std::string FromJson(double& v, const Json& j, const RefResolver&) {
    if (!j.is_number()) return "expected a number, got " + j.dump();
    v = j.get<double>();
    if (!std::isfinite(v)) return "number out of range";
    return {};
  }
  static void Copy(const double& s, double& d, const CloneMap&) { d = s; }
};

template <>
struct FieldCodec<bool> {
  static std::string kind() { return "bool"; }
  static Json ToJson(const bool& v) { return v; }
  static std::string FromJson(bool& v, const Json& j, const RefResolver&) {
    if (j.is_boolean()) {
      v = j.get<bool>();
      return {};
    }
    if (j.is_number_unsigned() && j.get<unsigned long long>() <= 1) {
      v = j.get<unsigned long long>() == 1;
      return {};
    }
    return "expected true or false, got " + j.dump();
  }
  static void Copy(const bool& s, bool& d, const CloneMap&) { d = s; }
};

template <>
struct FieldCodec<std::string> {
  static std::string kind() { return "string"; }
  static Json ToJson(const std::string& v) { return v; }
  static std::string FromJson(std::string& v, const Json& j, const RefResolver&) {
    if (!j.is_string()) return "expected a text, got " + j.dump();
    v = j.get<std::string>();
    return {};
  }
  static void Copy(const std::string& s, std::string& d, const CloneMap&) { d = s; }
};

std::string ReadFloats(const Json& j, float* out, size_t n, size_t minN);

template <>
struct FieldCodec<Vec3> {
  static std::string kind() { return "vec3"; }
  static Json ToJson(const Vec3& v) { return Json::array({v.x, v.y, v.z}); }
  static std::string FromJson(Vec3& v, const Json& j, const RefResolver&) {
    float f[3];
    auto e = ReadFloats(j, f, 3, 3);
    if (e.empty()) v = Vec3(f[0], f[1], f[2]);
    return e;
  }
  static void Copy(const Vec3& s, Vec3& d, const CloneMap&) { d = s; }
};

template <>
struct FieldCodec<Vec2> {
  static std::string kind() { return "vec2"; }
  static Json ToJson(const Vec2& v) { return Json::array({v.x, v.y}); }
  static std::string FromJson(Vec2& v, const Json& j, const RefResolver&) {
    float f[2];
    auto e = ReadFloats(j, f, 2, 2);
    if (e.empty()) v = Vec2(f[0], f[1]);
    return e;
  }
  static void Copy(const Vec2& s, Vec2& d, const CloneMap&) { d = s; }
};

// Colours: [r, g, b], [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
template <>
struct FieldCodec<Color> {
  static std::string kind() { return "color"; }
  static Json ToJson(const Color& c) { return Json::array({c.r, c.g, c.b, c.a}); }
  static std::string FromJson(Color& c, const Json& j, const RefResolver&);
  static void Copy(const Color& s, Color& d, const CloneMap&) { d = s; }
};

template <class E>
struct FieldCodec<std::vector<E>> {
  static std::string kind() { return FieldCodec<E>::kind() + "[]"; }
  static Json ToJson(const std::vector<E>& v) {
    Json a = Json::array();
    for (const auto& e : v) a.push_back(FieldCodec<E>::ToJson(e));
    return a;
  }
  static std::string FromJson(std::vector<E>& v, const Json& j, const RefResolver& r) {
    if (!j.is_array()) return "expected an array, got " + j.dump().substr(0, 60);
    std::vector<E> out(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      auto e = FieldCodec<E>::FromJson(out[i], j[i], r);
      if (!e.empty()) return "entry " + std::to_string(i) + ": " + e;
    }
    v = std::move(out);
    return {};
  }
  static void Copy(const std::vector<E>& s, std::vector<E>& d, const CloneMap& m) {
    d.resize(s.size());
    for (size_t i = 0; i < s.size(); ++i) FieldCodec<E>::Copy(s[i], d[i], m);
  }
};

// A reference to a scene object: its path text, or null.
template <>
struct FieldCodec<Handle<SceneObject>> {
  static std::string kind() { return "object"; }
  static Json ToJson(const Handle<SceneObject>& h) { return ObjectRefJson(h.get()); }
  static std::string FromJson(Handle<SceneObject>& h, const Json& j, const RefResolver& r) {
    if (j.is_null()) {
      h.reset();
      return {};
    }
    if (!j.is_string()) return "expected an object path, got " + j.dump();
    std::string err;
    SceneObject* o = r.ResolveObject(j.get<std::string>(), err);
    if (!o) return err.empty() ? "no object at \"" + j.get<std::string>() + "\"" : err;
    h = Handle<SceneObject>(o);
    return {};
  }
  static void Copy(const Handle<SceneObject>& s, Handle<SceneObject>& d, const CloneMap& m) {
    auto it = m.objects.find(s.get());
    d = it == m.objects.end() ? s : Handle<SceneObject>(it->second);
  }
  static bool IsEmpty(const Handle<SceneObject>& h) { return !h; }
};

// A reference to a component: the path of its object; the first component of
// the field's type on that object is taken.
template <class T>
struct FieldCodec<Handle<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
  static std::string kind() { return "component"; }
  static Json ToJson(const Handle<T>& h) { return h ? ObjectRefJson(&h->object()) : Json(nullptr); }
  static std::string FromJson(Handle<T>& h, const Json& j, const RefResolver& r) {
    if (j.is_null()) {
      h.reset();
      return {};
    }
    if (!j.is_string()) return "expected an object path, got " + j.dump();
    std::string err;
    SceneObject* o = r.ResolveObject(j.get<std::string>(), err);
    if (!o) return err.empty() ? "no object at \"" + j.get<std::string>() + "\"" : err;
    T* c = o->GetComponent<T>();
    if (!c) return "object \"" + o->Path() + "\" has no component of the required type";
    h = Handle<T>(c);
    return {};
  }
  static void Copy(const Handle<T>& s, Handle<T>& d, const CloneMap& m) {
    auto it = m.components.find(s.get());
    d = it == m.components.end() ? s : Handle<T>(static_cast<T*>(it->second));
  }
  static bool IsEmpty(const Handle<T>& h) { return !h; }
};

template <class T, class = void>
struct HasIsEmpty : std::false_type {};
template <class T>
struct HasIsEmpty<T, std::void_t<decltype(FieldCodec<T>::IsEmpty(std::declval<const T&>()))>>
    : std::true_type {};

}  // namespace yw
