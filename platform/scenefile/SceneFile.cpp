/*
 * Loads scene files in two stages. Prepare reads and parses the text without touching an engine,
 * and can report the sounds the scene will need. Build then creates the objects, sets their
 * component fields and checks the result, in that order, because a field may refer to an object
 * that comes later in the file. The build keeps pointers into the parsed documents, so these must
 * outlive it. The first error ends the build, and the root list then tells the caller what to
 * remove.
 */
#include "platform/scenefile/SceneFile.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

namespace yw {

bool ReadTextFile(const std::string& path, std::string& out, std::string& error) {
  // A folder, a device or a FIFO would read as nothing, for ever or never.
  std::error_code ec;
  // The error_code form reports failure without throwing. A missing path passes this test and is
  // reported by the failed open below.
  const auto status = std::filesystem::status(path, ec);
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    error = path + ": not a regular file";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot be read";
    return false;
  }
  out.clear();
  char chunk[1 << 16];
  // The last, partly filled chunk sets the stream's fail state but still has a count above zero,
  // so it is appended; the next read counts zero and ends the loop. An oversized file stops the
  // loop at most one chunk past the limit.
  while (out.size() <= kMaxTextFileBytes && in.read(chunk, sizeof chunk).gcount() > 0)
    out.append(chunk, static_cast<size_t>(in.gcount()));
  if (out.size() > kMaxTextFileBytes) {
    out.clear();
    error = path + ": larger than " + std::to_string(kMaxTextFileBytes >> 20) + " MiB";
    return false;
  }
  return true;
}

namespace {

// What Prepare hands to Build. Templates sit behind unique_ptr so that a pointer to a document
// stays good when the map is moved or grows.
struct PreparedSceneFile : PreparedScene {
  std::string name;
  std::string file;
  Json doc;
  // Template files read while preparing (the ones that parsed), by name.
  std::map<std::string, std::unique_ptr<Json>> templates;
};

// Applied before a name becomes part of a file path. The test for ".." looks anywhere in the name,
// so "a..b" is refused too.
bool GoodTemplateName(const std::string& name) {
  return !name.empty() && name.find("..") == std::string::npos &&
         name.find('/') == std::string::npos;
}

// Walks a prepared scene for the sound files it names: the Sound fields of
// its components, in its objects, its inline templates and the template
// files they use (read here, once each, and kept for the build). What does
// not parse is left for the build to report.
class SoundScan {
 public:
  // Keeps references to its arguments, which must outlive Run.
  SoundScan(const std::string& assets, const SceneFileLoader::SoundFieldMap& fields,
            PreparedSceneFile& scene)
      : assets_(assets), fields_(fields), scene_(scene) {}

  std::vector<std::string> Run() {
    const Json& doc = scene_.doc;
    if (!doc.is_object()) return {};
    if (auto t = doc.find("templates"); t != doc.end() && t->is_object())
      for (auto& [name, def] : t->items()) {
        inline_[name] = &def;
        Object(def, 0);
      }
    if (auto o = doc.find("objects"); o != doc.end() && o->is_array())
      for (const Json& j : *o) Object(j, 0);
    // The set removes duplicates, so a sound used by many objects is listed once, in sorted order.
    return std::vector<std::string>(sounds_.begin(), sounds_.end());
  }

 private:
  // Bounds the recursion. Children and template uses each add a level, and what lies deeper is
  // skipped without an error.
  static constexpr int kMaxDepth = 64;

  void Object(const Json& j, int depth) {
    if (!j.is_object() || depth > kMaxDepth) return;
    if (auto t = j.find("template"); t != j.end() && t->is_string())
      Template(t->get<std::string>(), depth + 1);
    if (auto c = j.find("components"); c != j.end() && c->is_array())
      for (const Json& comp : *c) Component(comp, depth);
    if (auto ch = j.find("children"); ch != j.end() && ch->is_array())
      for (const Json& child : *ch) Object(child, depth + 1);
  }

  void Component(const Json& c, int depth) {
    if (!c.is_object()) return;
    const std::vector<std::string>* sounds = nullptr;
    // An unknown type, or one without sound fields, leaves sounds null; its values are still
    // searched for template references.
    if (auto t = c.find("type"); t != c.end() && t->is_string())
      if (auto f = fields_.find(t->get<std::string>()); f != fields_.end()) sounds = &f->second;
    for (auto& [key, value] : c.items()) {
      const bool sound = sounds && std::find(sounds->begin(), sounds->end(), key) != sounds->end();
      auto text = [&](const Json& v) {
        if (!v.is_string()) return;
        const std::string& s = v.get_ref<const std::string&>();
        if (sound && !s.empty()) sounds_.insert(s);
        // Any text may refer to a template, not just a sound field. The prefix has 9 characters,
        // so "template:Bee" yields "Bee".
        if (s.rfind("template:", 0) == 0) Template(s.substr(9), depth + 1);
      };
      // Looks one level into arrays, which covers lists of sounds or references.
      if (value.is_array())
        for (const Json& v : value) text(v);
      else
        text(value);
    }
  }

  void Template(const std::string& name, int depth) {
    // The name is marked before its contents are walked, so templates that refer to each other end
    // here instead of looping. A name that fails to load is marked as well and not tried again.
    if (depth > kMaxDepth || !seen_.insert(name).second) return;
    if (inline_.count(name)) return;  // walked with the scene's own templates
    if (!GoodTemplateName(name)) return;
    std::string text, error;
    if (!ReadTextFile(assets_ + "/templates/" + name + ".json", text, error)) return;
    auto doc = std::make_unique<Json>();
    if (!ParseJsonText(text, *doc, error)) return;
    const Json& def = *doc;
    // Stored before the walk, which may add further templates. The reference def stays valid
    // because moving the unique_ptr does not move the document.
    scene_.templates[name] = std::move(doc);
    Object(def, depth);
  }

  const std::string& assets_;
  const SceneFileLoader::SoundFieldMap& fields_;
  PreparedSceneFile& scene_;
  std::map<std::string, const Json*> inline_;
  std::set<std::string> seen_;
  std::set<std::string> sounds_;
};

// A component whose fields are still to be set. The json pointer leads into the scene's or a
// template's document, and file names the one to blame in an error.
struct PendingFields {
  SceneObject* object;
  Component* component;
  const TypeInfo* type;
  const Json* json;
  SceneObject* base;  // template root for relative paths, or null
  std::string file;
};

// One build of one scene: creates staged objects, then sets fields.
class Builder : public RefResolver {
 public:
  // The scene document is held by reference, while the template documents are taken over.
  Builder(Engine& e, const TypeRegistry& r, std::string assets, std::string file, const Json& doc,
          std::map<std::string, std::unique_ptr<Json>> templates)
      : engine_(e),
        reg_(r),
        assets_(std::move(assets)),
        file_(std::move(file)),
        doc_(doc),
        templateDocs_(std::move(templates)) {}

  // Three passes: create objects, set fields, check components. On failure roots also receives the
  // unfinished roots, so the caller must clean up from it even when this returns false.
  bool Run(std::vector<SceneObject*>& roots, std::string& error) {
    roots_ = &roots;
    if (!TopLevel()) return Refuse(error);
    // Indexed before the first object is built, since BuildObject looks templates up by name.
    if (doc_.contains("templates"))
      for (auto& [k, v] : doc_["templates"].items()) inlineTemplates_[k] = &v;
    if (doc_.contains("objects")) {
      const Json& objs = doc_["objects"];
      for (const auto& o : objs) {
        SceneObject* made = BuildObject(o, nullptr, nullptr, file_, 0);
        // The unfinished root is not in roots yet; Refuse adds it from made_.
        if (!made) break;
        roots.push_back(made);
      }
    }
    if (!error_.empty()) return Refuse(error);
    // Fields, in creation order, once every object exists.
    for (size_t i = 0; i < pending_.size(); ++i)
      if (!SetFields(pending_[i])) break;
    // Waits until all fields are set, so validators see complete components, those of templates
    // loaded on the way included.
    if (error_.empty())
      for (auto& p : pending_)
        if (!Check(p)) break;
    if (!error_.empty()) return Refuse(error);
    return true;
  }

  const TypeRegistry* registry() const override { return &reg_; }
  const std::string* assetsDir() const override { return &assets_; }

  // Understands four forms: "template:Bee" is a template kept for copying, "/Yard/Tree" starts at
  // the scene's roots, "Tree" starts at the template's root when the field belongs to a template,
  // and otherwise at the scene's roots. Inside a template, an empty path or "." means its root.
  SceneObject* ResolveObject(const std::string& path, std::string& error) const override {
    if (path.rfind("template:", 0) == 0) {
      // The resolver interface is const, but resolving a template may create objects and queue
      // fields.
      auto* self = const_cast<Builder*>(this);
      SceneObject* t = self->Template(path.substr(9), error);
      return t;
    }
    SceneObject* found = nullptr;
    if (!path.empty() && path[0] == '/') {
      found = FromRoots(path.substr(1));
    } else if (base_) {
      found = (path.empty() || path == ".") ? base_ : base_->FindChild(path);
    } else {
      found = FromRoots(path);
    }
    if (!found) error = "no object at \"" + path + "\"";
    return found;
  }

 private:
  // The top level: an object with "objects" (an array), "templates" (an
  // object of templates by name) and "name".
  bool TopLevel() {
    if (!doc_.is_object())
      return Fail(file_, "", "",
                  "the top level must be a JSON object, not " + std::string(doc_.type_name()));
    // All three keys are optional, so a misspelt one must be an error; otherwise it would quietly
    // give a scene without its objects.
    for (auto& [k, v] : doc_.items())
      if (k != "objects" && k != "templates" && k != "name")
        return Fail(file_, "", "",
                    "unknown top-level key \"" + k +
                        "\" (a scene file holds \"objects\", \"templates\" and "
                        "\"name\")");
    if (doc_.contains("templates") && !doc_["templates"].is_object())
      return Fail(file_, "", "templates", "expected an object of templates by name");
    if (doc_.contains("objects") && !doc_["objects"].is_array())
      return Fail(file_, "", "objects", "expected an array of objects");
    if (doc_.contains("name") && !doc_["name"].is_string())
      return Fail(file_, "", "name", "expected a text");
    return true;
  }

  SceneObject* FromRoots(const std::string& path) const {
    const size_t slash = path.find('/');
    const std::string first = path.substr(0, slash);
    // Root names may repeat. For "Yard/Tree" each root called "Yard" is tried until one has a
    // "Tree" below it; without a slash the first match is returned.
    for (auto* r : *roots_) {
      if (r->name() != first) continue;
      if (slash == std::string::npos) return r;
      if (auto* o = r->FindChild(path.substr(slash + 1))) return o;
    }
    return nullptr;
  }

  // A refused file hands back every root it made, those of a half-built object
  // included, so the engine removes them all.
  bool Refuse(std::string& error) {
    for (auto* o : made_)
      if (std::find(roots_->begin(), roots_->end(), o) == roots_->end()) roots_->push_back(o);
    error = error_;
    return false;
  }

  bool Fail(const std::string& file, const std::string& objPath, const std::string& field,
            const std::string& msg) {
    // Keeps the first error, since later ones tend to follow from it. Empty parts are left out,
    // giving for example "a.json: Yard/Tree: Shape.kind: message". The result is false in every
    // case, so callers can return it directly.
    if (error_.empty()) {
      error_ = file;
      if (!objPath.empty()) error_ += ": " + objPath;
      if (!field.empty()) error_ += ": " + field;
      error_ += ": " + msg;
    }
    return false;
  }

  // Loads (once) and parks a template under the hidden "__templates" root.
  SceneObject* Template(const std::string& name, std::string& error) {
    // Repeated references to one name share a single parked object.
    if (auto it = parked_.find(name); it != parked_.end()) return it->second;
    const Json* def = nullptr;
    std::string file;
    if (!LoadTemplate(name, def, file, error)) return nullptr;
    // Created on first need. Being hidden, it keeps the templates below it out of sight; being in
    // roots, it is handed to the caller with the scene.
    if (!holder_) {
      holder_ = engine_.CreateObject("__templates", nullptr, false);
      holder_->SetShown(false);
      roots_->push_back(holder_);
    }
    expanding_.push_back(name);
    // The new components join pending_, and Run's loop sets their fields later. The pointer
    // returned here may therefore lead to a template whose fields are not set yet.
    SceneObject* t = BuildObject(*def, holder_, nullptr, file, 0, true);
    expanding_.pop_back();
    if (!t) {
      error = error_;
      return nullptr;
    }
    // No field is resolved during BuildObject, so a template that refers to itself finds this
    // entry when its fields are set.
    parked_[name] = t;
    return t;
  }

  // Looks first among the scene's inline templates, then among documents already read, then on
  // disk. On success def points to the definition and file names its source for error reports.
  bool LoadTemplate(const std::string& name, const Json*& def, std::string& file,
                    std::string& error) {
    if (auto it = inlineTemplates_.find(name); it != inlineTemplates_.end()) {
      def = it->second;
      file = file_;
      return true;
    }
    if (!GoodTemplateName(name)) {
      error = "bad template name \"" + name + "\"";
      return false;
    }
    file = assets_ + "/templates/" + name + ".json";
    if (auto it = templateDocs_.find(name); it != templateDocs_.end()) {
      def = it->second.get();
      return true;
    }
    std::string text, err;
    if (!ReadTextFile(file, text, err)) {
      error = "template \"" + name + "\": " + err;
      return false;
    }
    auto doc = std::make_unique<Json>();
    if (!ParseJsonText(text, *doc, err)) {
      error = file + ": " + err;
      return false;
    }
    // Taken before the move; the document keeps its address on the heap, and objects built from it
    // go on pointing there.
    def = doc.get();
    templateDocs_[name] = std::move(doc);
    return true;
  }

  static bool IsVec3(const Json& j, Vec3& out, std::string& err) {
    NullRefs none;
    err = FieldCodec<Vec3>::FromJson(out, j, none);
    return err.empty();
  }
  // Fills the codec's resolver argument for plain numbers and vectors, whose reading does not look
  // up objects.
  struct NullRefs : RefResolver {
    SceneObject* ResolveObject(const std::string&, std::string&) const override { return nullptr; }
  };

  // Builds one entry with its subtree and queues its components; null means Fail has recorded the
  // reason. An entry with a template first builds that template in place, then applies its own
  // keys on top. base is where relative paths in the fields start, and templateRoot makes the new
  // object that starting point.
  SceneObject* BuildObject(const Json& j, SceneObject* parent, SceneObject* base,
                           const std::string& file, int templateDepth, bool templateRoot = false) {
    const std::string where = parent ? parent->Path() + "/?" : "?";
    if (!j.is_object()) {
      Fail(file, where, "", "an object entry must be a JSON object");
      return nullptr;
    }
    static const char* kKeys[] = {"name",     "tag",      "layer",     "shown",
                                  "position", "rotation", "scale",     "components",
                                  "children", "template", "persistent"};
    for (auto& [k, v] : j.items()) {
      bool known = false;
      for (auto* kk : kKeys) known |= k == kk;
      if (!known) {
        Fail(file, where, "", "unknown key \"" + k + "\"");
        return nullptr;
      }
    }
    SceneObject* o = nullptr;
    SceneObject* myBase = base;
    if (j.contains("template")) {
      if (!j["template"].is_string()) {
        Fail(file, where, "template", "expected a template name");
        return nullptr;
      }
      // Also stops a template that includes itself. Plain children pass the depth on unchanged, so
      // ordinary nesting does not count.
      if (templateDepth > 16) {
        Fail(file, where, "template", "templates nested more than 16 deep");
        return nullptr;
      }
      const Json* def = nullptr;
      std::string tfile, err;
      if (!LoadTemplate(j["template"].get<std::string>(), def, tfile, err)) {
        Fail(file, where, "template", err);
        return nullptr;
      }
      expanding_.push_back(j["template"].get<std::string>());
      // The null base and the flag give the template its own root for relative paths, while myBase
      // keeps the including file's base for what is added below.
      o = BuildObject(*def, parent, nullptr, tfile, templateDepth + 1, true);
      expanding_.pop_back();
      if (!o) return nullptr;
      // Overrides below apply with the including file's paths.
    } else {
      // An entry that uses a template may omit its name and keep the one from the template.
      if (!j.contains("name") || !j["name"].is_string() || j["name"].get<std::string>().empty()) {
        Fail(file, where, "name", "every object needs a non-empty name");
        return nullptr;
      }
      // Template uses reach this branch through the recursion, so copied objects count too. The
      // total runs over the whole load and stops a few templates that multiply each other.
      if (++objectsMade_ > kMaxObjectsPerLoad) {
        Fail(file, where, "",
             "more than " + std::to_string(kMaxObjectsPerLoad) + " objects in one scene load" +
                 (expanding_.empty() ? ""
                                     : " (while copying template \"" + expanding_.back() + "\")"));
        return nullptr;
      }
      o = engine_.CreateObject(j["name"].get<std::string>(), parent, false);
      // Children are removed with their root, so recording roots is enough for Refuse.
      if (!parent) made_.push_back(o);
      // Inside a template, relative paths start at the template's root.
      if (templateRoot) myBase = o;
    }
    const std::string path = o->Path();
    if (j.contains("name")) {
      if (!j["name"].is_string()) return Fail(file, path, "name", "expected a text"), nullptr;
      o->SetName(j["name"].get<std::string>());
    }
    if (j.contains("tag")) {
      if (!j["tag"].is_string()) return Fail(file, path, "tag", "expected a text"), nullptr;
      o->SetTag(j["tag"].get<std::string>());
    }
    if (j.contains("layer")) {
      int layer = 0;
      NullRefs none;
      auto e = FieldCodec<int>::FromJson(layer, j["layer"], none);
      if (e.empty() && (layer < 0 || layer > 31)) e = "layer must be 0..31";
      if (!e.empty()) return Fail(file, path, "layer", e), nullptr;
      o->SetLayer(layer);
    }
    if (j.contains("shown")) {
      if (!j["shown"].is_boolean())
        return Fail(file, path, "shown", "expected true or false"), nullptr;
      o->SetShown(j["shown"].get<bool>());
    }
    if (j.contains("persistent")) {
      if (!j["persistent"].is_boolean())
        return Fail(file, path, "persistent", "expected true or false"), nullptr;
      // Scene changes keep whole trees: a child cannot outlive its scene on its own.
      // A template kept for copying stays with its scene (copies choose for themselves).
      if (j["persistent"].get<bool>() && o->parent() && o->parent() != holder_)
        return Fail(file, path, "persistent", "only a root object can be persistent"), nullptr;
      // A parked template has the holder as its parent, so its flag is accepted but has no effect
      // here.
      if (j["persistent"].get<bool>() && !o->parent()) engine_.DontDestroyOnLoad(o);
    }
    Vec3 v;
    std::string err;
    if (j.contains("position")) {
      if (!IsVec3(j["position"], v, err)) return Fail(file, path, "position", err), nullptr;
      o->SetLocalPosition(v);
    }
    if (j.contains("rotation")) {
      if (!IsVec3(j["rotation"], v, err)) return Fail(file, path, "rotation", err), nullptr;
      o->SetLocalEulerAngles(v);
    }
    if (j.contains("scale")) {
      if (!IsVec3(j["scale"], v, err)) return Fail(file, path, "scale", err), nullptr;
      o->SetLocalScale(v);
    }
    if (j.contains("components")) {
      const Json& cs = j["components"];
      if (!cs.is_array()) return Fail(file, path, "components", "expected an array"), nullptr;
      // Components listed beside a template are added to those it brought; they do not replace
      // them.
      for (const auto& c : cs) {
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
          return Fail(file, path, "components", "each component needs a \"type\" text"), nullptr;
        const std::string type = c["type"].get<std::string>();
        const TypeInfo* info = reg_.Find(type);
        if (!info) return Fail(file, path, type, "unknown component type"), nullptr;
        for (auto& [k, val] : c.items()) {
          if (k == "type" || k == "enabled") continue;
          // Refused here so that SetFields can use the looked-up field without a null test.
          if (!info->field(k)) return Fail(file, path, type + "." + k, "unknown field"), nullptr;
        }
        if (c.contains("enabled") && !c["enabled"].is_boolean())
          return Fail(file, path, type + ".enabled", "expected true or false"), nullptr;
        Component* comp = o->AddComponent(info->create(), type);
        if (c.contains("enabled") && !c["enabled"].get<bool>()) comp->SetEnabled(false);
        // Fields wait until every object exists. The enabled flag refers to nothing else and was
        // applied at once.
        pending_.push_back(PendingFields{o, comp, info, &c, myBase, file});
      }
    }
    if (j.contains("children")) {
      const Json& ch = j["children"];
      if (!ch.is_array()) return Fail(file, path, "children", "expected an array"), nullptr;
      for (const auto& c : ch)
        if (!BuildObject(c, o, myBase, file, templateDepth)) return nullptr;
    }
    return o;
  }

  bool SetFields(PendingFields p) {  // by value: templates it pulls in grow pending_
    // ResolveObject reads base_ while a field is being set, so it must match the component at
    // hand.
    base_ = p.base;
    for (auto& [k, val] : p.json->items()) {
      if (k == "type" || k == "enabled") continue;
      const FieldInfo* f = p.type->field(k);
      std::string e = f->set(*p.component, val, *this);
      if (!e.empty()) return Fail(p.file, p.object->Path(), p.type->name + "." + k, e);
      // Catches a failure recorded while loading a template even if the setter itself returned no
      // error.
      if (!error_.empty()) return false;  // a template it pulled in was broken
    }
    base_ = nullptr;
    return true;
  }

  // Required references are tested before the validators run, and the first failure ends the
  // check.
  bool Check(const PendingFields& p) {
    for (const auto& f : p.type->fields)
      if (f.required && f.isEmpty && f.isEmpty(*p.component))
        return Fail(p.file, p.object->Path(), p.type->name + "." + f.name,
                    "required reference is empty");
    for (const auto& v : p.type->validators) {
      const std::string e = v(*p.component);
      if (!e.empty()) {
        // Validators answer "Field: what is wrong".
        const size_t colon = e.find(':');
        const std::string field = colon == std::string::npos ? "" : e.substr(0, colon);
        // Skips the colon and the space after it, so a validator must write both. In "kind: must
        // be 0 box" the colon is at 4, the field is "kind" and the message starts at 6.
        const std::string msg = colon == std::string::npos ? e : e.substr(colon + 2);
        return Fail(p.file, p.object->Path(), p.type->name + (field.empty() ? "" : "." + field),
                    msg);
      }
    }
    return true;
  }

  Engine& engine_;
  const TypeRegistry& reg_;
  std::string assets_;
  std::string file_;
  const Json& doc_;
  std::vector<SceneObject*>* roots_ = nullptr;
  std::vector<PendingFields> pending_;
  std::vector<SceneObject*> made_;  // every root object made, in order
  std::map<std::string, const Json*> inlineTemplates_;
  std::map<std::string, std::unique_ptr<Json>> templateDocs_;
  // Templates built for copying, by name; those expanded in place are not entered here.
  std::map<std::string, SceneObject*> parked_;
  SceneObject* holder_ = nullptr;
  SceneObject* base_ = nullptr;
  // Counts across the scene and its templates for the limit per load.
  size_t objectsMade_ = 0;
  std::vector<std::string> expanding_;  // templates being copied, innermost last
  // Empty as long as the build is good; the passes in Run test it to decide whether to go on.
  std::string error_;
};

}  // namespace

SceneFileLoader::SceneFileLoader(std::string assetsDir) : assets_(std::move(assetsDir)) {}

std::string SceneFileLoader::ScenePath(const std::string& name) const {
  // A longer name ending in ".json" is taken as a path as it stands; "Garden" becomes
  // "scenes/Garden.json" under the assets folder.
  if (name.size() > 5 && name.substr(name.size() - 5) == ".json") return name;
  return assets_ + "/scenes/" + name + ".json";
}

// Returns null with a reason when the name, the reading or the parsing fails. Mistakes in the
// scene's contents are left to Build.
std::shared_ptr<PreparedScene> SceneFileLoader::Prepare(const std::string& name,
                                                        std::string& error) const {
  const bool isPath = name.size() > 5 && name.substr(name.size() - 5) == ".json";
  // A plain name becomes part of a path, so it may not be empty or hold "/" or "..". A ".json"
  // path skips this test.
  if (!isPath && (name.empty() || name.find('/') != std::string::npos ||
                  name.find("..") != std::string::npos)) {
    error = "bad scene name \"" + name + "\"";
    return nullptr;
  }
  auto p = std::make_shared<PreparedSceneFile>();
  p->file = ScenePath(name);
  std::string text;
  if (!ReadTextFile(p->file, text, error)) return nullptr;
  std::string err;
  if (!ParseJsonText(text, p->doc, err)) {
    // The parser knows just the text, so the file is added here; ReadTextFile already names it.
    error = p->file + ": " + err;
    return nullptr;
  }
  p->name = name;
  // Without a callback the scan is skipped, and Build reads the template files itself when it
  // needs them.
  if (preload_) {
    const std::vector<std::string> sounds = SoundScan(assets_, soundFields_, *p).Run();
    if (!sounds.empty()) preload_(sounds);
  }
  return p;
}

// Affects later calls to Prepare; an empty function turns the scan off.
void SceneFileLoader::SetSoundPreload(
    SoundFieldMap fields, std::function<void(const std::vector<std::string>&)> preload) {
  soundFields_ = std::move(fields);
  preload_ = std::move(preload);
}

bool SceneFileLoader::Build(Engine& engine, PreparedScene& scene, std::vector<SceneObject*>& roots,
                            std::string& error) const {
  // The cast is unchecked, so the scene must come from Prepare.
  auto& p = static_cast<PreparedSceneFile&>(scene);
  // Moves the templates out of the prepared scene but leaves its document there, so the scene must
  // stay alive until Run returns.
  Builder b(engine, engine.registry(), assets_, p.file, p.doc, std::move(p.templates));
  return b.Run(roots, error);
}

}  // namespace yw
