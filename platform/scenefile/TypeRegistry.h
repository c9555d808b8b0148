#pragma once
// The component registry, one per engine (engine.registry()). Each component
// type registers its factory, its fields and its callable operations once;
// scene loading, template copies, the runner's set/expect/call/report, button
// click handlers and the game's own calls by name all read it.
//
//   void SleepPlayer::Register(TypeRegistry& r) {
//     r.Add<SleepPlayer>()
//         .Inherit<Widget>()                      // only for a registered base
//         .Field("Score", &SleepPlayer::Score)
//         .Field("TextLevel", &SleepPlayer::TextLevel, Required)
//         .Op("SetNumLevel", &SleepPlayer::SetNumLevel)
//         .Validate([](const SleepPlayer& s) { return std::string(); });
//   }
//
// Calling by name goes through Call only:
//   engine().registry().Call(object, "SaveAndLoadGame", "OnSaveGame");
//
// A type registered twice or inheriting a base not registered before it is a
// registration error: it is logged at once and errors() keeps it, so the game
// refuses to start (GameSession::Start) instead of running half-registered.
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/scenefile/FieldCodec.h"

namespace yw {

// Required: a reference the scene must fill. Sound: a text (or list of texts)
// naming sound files, decoded when the scene loads.
enum FieldFlags : unsigned { NoFlags = 0, Required = 1, Sound = 2 };

struct FieldInfo {
  std::string name;
  std::string kind;
  bool required = false;
  bool sound = false;
  std::function<Json(const Component&)> get;
  // "" on success, otherwise what was wrong with the value.
  std::function<std::string(Component&, const Json&, const RefResolver&)> set;
  std::function<void(const Component&, Component&, const CloneMap&)> copy;
  std::function<bool(const Component&)> isEmpty;  // references only
  // What a designer sees for the field: its label, a hint, and the header of
  // the group it starts ("" when none). Reports show them.
  std::string label, hint, header;
};

struct OperationInfo {
  std::string name;
  size_t argCount = 0;
  // Calls with the argument (a value, or an array for several); "" or an error.
  std::function<std::string(Component&, const Json&)> call;
  // Reads the argument without calling: "" or what is wrong with it (load-time checks).
  std::function<std::string(const Json&)> check;
};

struct TypeInfo {
  std::string name;
  int framePlace = kNoFramePlace;  // see DeclareFrameOrder
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldInfo> fields;
  std::vector<OperationInfo> operations;
  // Load-time check of the whole component: "" or "Field: what is wrong".
  std::vector<std::function<std::string(const Component&)>> validators;
  const FieldInfo* field(const std::string& n) const;
  const OperationInfo* operation(const std::string& n) const;
};

class TypeRegistry;

template <class T>
class TypeBuilder {
 public:
  TypeBuilder(TypeRegistry& r, TypeInfo& info) : reg_(r), info_(info) {}

  template <class M>
  TypeBuilder& Field(const std::string& name, M T::*member, unsigned flags = NoFlags) {
    FieldInfo f;
    f.name = name;
    f.kind = FieldCodec<M>::kind();
    f.required = (flags & Required) != 0;
    f.sound = (flags & Sound) != 0;
    f.get = [member](const Component& c) {
      return FieldCodec<M>::ToJson(static_cast<const T&>(c).*member);
    };
    f.set = [member](Component& c, const Json& j, const RefResolver& r) {
      return FieldCodec<M>::FromJson(static_cast<T&>(c).*member, j, r);
    };
    f.copy = [member](const Component& s, Component& d, const CloneMap& m) {
      FieldCodec<M>::Copy(static_cast<const T&>(s).*member, static_cast<T&>(d).*member, m);
    };
    if constexpr (HasIsEmpty<M>::value)
      f.isEmpty = [member](const Component& c) {
        return FieldCodec<M>::IsEmpty(static_cast<const T&>(c).*member);
      };
    Replace(std::move(f));
    return *this;
  }

  // A field read and written through accessors (for state kept private).
  template <class V>
  TypeBuilder& Property(const std::string& name, std::function<V(const T&)> getter,
                        std::function<void(T&, const V&)> setter) {
    FieldInfo f;
    f.name = name;
    f.kind = FieldCodec<V>::kind();
    f.get = [getter](const Component& c) {
      return FieldCodec<V>::ToJson(getter(static_cast<const T&>(c)));
    };
    f.set = [getter, setter](Component& c, const Json& j, const RefResolver& r) {
      V v = getter(static_cast<const T&>(c));
      auto e = FieldCodec<V>::FromJson(v, j, r);
      if (e.empty()) setter(static_cast<T&>(c), v);
      return e;
    };
    f.copy = [getter, setter](const Component& s, Component& d, const CloneMap&) {
      setter(static_cast<T&>(d), getter(static_cast<const T&>(s)));
    };
    Replace(std::move(f));
    return *this;
  }

  template <class... A>
  TypeBuilder& Op(const std::string& name, void (T::*fn)(A...)) {
    OperationInfo op;
    op.name = name;
    op.argCount = sizeof...(A);
    op.call = [fn](Component& c, const Json& arg) -> std::string {
      return Invoke<std::decay_t<A>...>(static_cast<T&>(c), fn, arg,
                                        std::index_sequence_for<A...>{});
    };
    op.check = [](const Json& arg) -> std::string {
      std::tuple<std::decay_t<A>...> values{};
      return ReadArgs<std::decay_t<A>...>(values, arg, std::index_sequence_for<A...>{});
    };
    for (auto& o : info_.operations)
      if (o.name == name) {
        o = std::move(op);
        return *this;
      }
    info_.operations.push_back(std::move(op));
    return *this;
  }

  // Everything registered for the base class (fields, operations, checks).
  // The base must be registered first; otherwise a registration error.
  template <class Base>
  TypeBuilder& Inherit() {
    static_assert(std::is_base_of_v<Base, T> && !std::is_same_v<Base, T>,
                  "Inherit<Base>: Base must be a base class of the registered type");
    return InheritFrom(Base::kTypeName);
  }

  // Designer texts of the field registered last: its label and hint, and the
  // header of the group of settings it starts.
  TypeBuilder& Label(const std::string& label, const std::string& hint = "") {
    if (!info_.fields.empty()) {
      last().label = label;
      last().hint = hint;
    }
    return *this;
  }
  TypeBuilder& Header(const std::string& header) {
    if (!info_.fields.empty()) last().header = header;
    return *this;
  }

  // The type's place among the per-frame hooks (lower first).
  TypeBuilder& FramePlace(int place) {
    info_.framePlace = place;
    return *this;
  }

  TypeBuilder& Validate(std::function<std::string(const T&)> check) {
    info_.validators.push_back(
        [check](const Component& c) { return check(static_cast<const T&>(c)); });
    return *this;
  }

 private:
  template <class... A, class F, size_t... I>
  static std::string Invoke(T& self, F fn, const Json& arg, std::index_sequence<I...> seq) {
    std::tuple<A...> values{};
    const std::string err = ReadArgs<A...>(values, arg, seq);
    if (!err.empty()) return err;
    (self.*fn)(std::get<I>(values)...);
    return {};
  }
  template <class... A, size_t... I>
  static std::string ReadArgs(std::tuple<A...>& values, const Json& arg,
                              std::index_sequence<I...>) {
    (void)values;
    (void)arg;
    std::string err;
    if constexpr (sizeof...(A) == 1) {
      err = FieldCodec<std::tuple_element_t<0, std::tuple<A...>>>::FromJson(std::get<0>(values),
                                                                            arg, NullResolver());
    } else if constexpr (sizeof...(A) > 1) {
      if (!arg.is_array() || arg.size() != sizeof...(A))
        return "expected " + std::to_string(sizeof...(A)) + " arguments as an array";
      ((err.empty()
            ? (err = FieldCodec<A>::FromJson(std::get<I>(values), arg[I], NullResolver()), 0)
            : 0),
       ...);
    }
    if (!err.empty()) return "argument: " + err;
    return {};
  }
  static const RefResolver& NullResolver();
  TypeBuilder& InheritFrom(const std::string& baseType);
  void Replace(FieldInfo f) {
    last_ = f.name;
    for (auto& x : info_.fields)
      if (x.name == f.name) {
        x = std::move(f);
        return;
      }
    info_.fields.push_back(std::move(f));
  }
  FieldInfo& last() {
    for (auto& x : info_.fields)
      if (x.name == last_) return x;
    return info_.fields.back();
  }
  std::string last_;
  TypeRegistry& reg_;
  TypeInfo& info_;
};

class TypeRegistry : public ComponentTypes {
 public:
  // Registers T under T::kTypeName (or `name` when given). A name taken
  // already is a registration error; the first registration stays.
  template <class T>
  TypeBuilder<T> Add(const std::string& name = T::kTypeName) {
    static_assert(std::is_base_of_v<Component, T>, "Add<T>: T must be a Component");
    auto [it, fresh] = types_.try_emplace(name);
    if (!fresh) {
      Fail("component type \"" + name + "\" is registered twice");
      scratch_ = TypeInfo();
      scratch_.name = name;
      return TypeBuilder<T>(*this, scratch_);
    }
    it->second.name = name;
    it->second.create = [] {
      auto c = std::make_unique<T>();
      c->SetTriggerHooks(TriggerHooksOf<T>());
      c->SetFrameHooks(FrameHooksOf<T>());
      return c;
    };
    return TypeBuilder<T>(*this, it->second);
  }
  const TypeInfo* Find(const std::string& name) const;
  std::vector<std::string> TypeNames() const;
  // The fields flagged Sound, by type name.
  std::unordered_map<std::string, std::vector<std::string>> SoundFields() const;
  // Registration errors so far (twice-registered names, missing bases).
  const std::vector<std::string>& errors() const { return errors_; }

  // Calls operation `op` of the component's registered type with `arg` (a
  // value, an array for several, null for none): "" or what went wrong.
  std::string Call(Component& target, const std::string& op, const Json& arg = Json()) const;
  // The first component of `type` on `object`, then Call. Errors name the type,
  // the operation and what was missing (no object, no such component).
  std::string Call(SceneObject* object, const std::string& type, const std::string& op,
                   const Json& arg = Json()) const;

  // The frame order: the listed types run their per-frame hooks in this
  // order (places 0, 1, 2...), every other type after them in creation order.
  // A name not registered is a registration error.
  void DeclareFrameOrder(const std::vector<std::string>& typeNames);
  int FramePlace(const std::string& typeName) const override;

  std::unique_ptr<Component> Create(const std::string& typeName) const override;
  void CopyFields(const Component& from, Component& to, const CloneMap& map) const override;

 private:
  template <class T>
  friend class TypeBuilder;
  void Fail(std::string error);
  std::unordered_map<std::string, TypeInfo> types_;
  std::vector<std::string> errors_;
  TypeInfo scratch_;  // what a refused registration writes into
};

template <class T>
TypeBuilder<T>& TypeBuilder<T>::InheritFrom(const std::string& baseType) {
  const TypeInfo* base = reg_.Find(baseType);
  if (!base) {
    reg_.Fail("component type \"" + info_.name + "\" inherits \"" + baseType +
              "\", which is not registered before it");
    return *this;
  }
  for (const auto& f : base->fields) Replace(f);
  for (const auto& o : base->operations) info_.operations.push_back(o);
  for (const auto& v : base->validators) info_.validators.push_back(v);
  return *this;
}

template <class T>
const RefResolver& TypeBuilder<T>::NullResolver() {
  struct None : RefResolver {
    SceneObject* ResolveObject(const std::string&, std::string& e) const override {
      e = "references cannot be passed as arguments";
      return nullptr;
    }
  };
  static None none;
  return none;
}

}  // namespace yw
