// Parsing JSON text into a document, with errors that say where.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/scenefile/SceneFile.h"

namespace yw {

namespace {

// Builds the document from the parser's events and keeps track of where it is,
// so a value the parser refuses (a number beyond the double range) can be
// named by the object path and field of a scene or template file.
class DocumentBuilder : public nlohmann::json_sax<Json> {
 public:
  DocumentBuilder(const std::string& text, Json& root) : text_(text), root_(root) {}

  bool null() override { return Put(nullptr); }
  bool boolean(bool v) override { return Put(v); }
  bool number_integer(number_integer_t v) override { return Put(v); }
  bool number_unsigned(number_unsigned_t v) override { return Put(v); }
  bool number_float(number_float_t v, const string_t&) override { return Put(v); }
  bool string(string_t& v) override {
    // Remember names and component types: they make the path of an error.
    if (!frames_.empty() && !frames_.back().array) {
      Frame& f = frames_.back();
      if (f.key == "name") f.name = v;
      if (f.key == "type") f.type = v;
    }
    return Put(std::move(v));
  }
  bool binary(binary_t& v) override { return Put(Json::binary(std::move(v))); }
  bool start_object(std::size_t) override { return Open(Json::object(), false); }
  bool key(string_t& k) override {
    frames_.back().key = k;
    return true;
  }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override { return Open(Json::array(), true); }
  bool end_array() override { return Close(); }

  bool parse_error(std::size_t at, const std::string& token, const Json::exception& ex) override {
    if (ex.id == 406) {  // a number the double range cannot hold
      const auto end = text_.begin() + static_cast<std::ptrdiff_t>(std::min(at, text_.size()));
      const auto line = 1 + std::count(text_.begin(), end, '\n');
      error_ = Where() + "number " + token.substr(0, 40) + " is out of range (line " +
               std::to_string(line) + ")";
    } else {
      error_ = std::string("not valid JSON: ") + ex.what();
    }
    return false;
  }

  const std::string& error() const { return error_; }

 private:
  struct Frame {
    Json* value = nullptr;
    bool array = false;
    size_t count = 0;  // elements so far (arrays)
    std::string key;   // the key being read (objects)
    std::string name, type;
  };

  Json* Put(Json v) {
    if (frames_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    Frame& f = frames_.back();
    if (f.array) {
      ++f.count;
      f.value->push_back(std::move(v));
      return &f.value->back();
    }
    Json& slot = (*f.value)[f.key];
    slot = std::move(v);
    return &slot;
  }
  bool Open(Json v, bool array) {
    Json* at = Put(std::move(v));
    Frame f;
    f.value = at;
    f.array = array;
    frames_.push_back(std::move(f));
    return true;
  }
  bool Close() {
    frames_.pop_back();
    return true;
  }

  // "Yard/Tree: Shape.size[1]: " from the names seen so far; "?" for an object
  // whose name comes after the failing value.
  std::string Where() const {
    std::string path, field;
    const size_t last = frames_.size() - 1;
    for (size_t i = 0; i < frames_.size(); ++i) {
      const Frame& f = frames_[i];
      if (f.array) {
        if (!field.empty()) field += "[" + std::to_string(i == last ? f.count : f.count - 1) + "]";
        continue;
      }
      enum { kValue, kObject, kComponent } role = kValue;
      if (i == 0) {
        // A scene file's top level holds objects and templates; a template file is one object.
        if (f.key != "objects" && f.key != "templates") role = kObject;
      } else if (frames_[i - 1].array) {
        const std::string& list = i >= 2 ? frames_[i - 2].key : "";
        if (list == "objects" || list == "children") role = kObject;
        if (list == "components") role = kComponent;
      } else if (i == 1 && frames_[0].key == "templates") {
        continue;  // the scene's templates by name
      } else if (i == 2 && frames_[0].key == "templates") {
        role = kObject;
      }
      if (role == kObject) {
        std::string name = f.name;
        if (name.empty() && i == 2 && frames_[0].key == "templates") name = frames_[1].key;
        path += (path.empty() ? "" : "/") + (name.empty() ? std::string("?") : name);
        field = f.key;
      } else if (role == kComponent) {
        field = (f.type.empty() ? std::string("?") : f.type) + "." + f.key;
      } else {
        field += (field.empty() ? "" : ".") + f.key;
      }
    }
    std::string out;
    if (!path.empty()) out += path + ": ";
    if (!field.empty()) out += field + ": ";
    return out;
  }

  const std::string& text_;
  Json& root_;
  std::vector<Frame> frames_;
  std::string error_;
};

}  // namespace

bool ParseJsonText(const std::string& text, Json& out, std::string& error) {
  // Depth scan first: a deeply nested file must never reach the parser or the
  // destructor of a deep tree.
  int depth = 0, line = 1;
  bool inString = false, escape = false;
  for (char ch : text) {
    if (ch == '\n') ++line;
    if (inString) {
      if (escape)
        escape = false;
      else if (ch == '\\')
        escape = true;
      else if (ch == '"')
        inString = false;
      continue;
    }
    if (ch == '"') {
      inString = true;
    } else if (ch == '[' || ch == '{') {
      if (++depth > kMaxNesting) {
        error = "line " + std::to_string(line) + ": nested deeper than " +
                std::to_string(kMaxNesting) + " levels";
        return false;
      }
    } else if (ch == ']' || ch == '}') {
      --depth;
    }
  }
  Json doc;
  DocumentBuilder builder(text, doc);
  if (!Json::sax_parse(text, &builder) || !builder.error().empty()) {
    error = builder.error().empty() ? "not valid JSON" : builder.error();
    return false;
  }
  out = std::move(doc);
  return true;
}

}  // namespace yw
