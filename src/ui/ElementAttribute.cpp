/*
 * Moves attribute values between elements and their Lua model tables, and keeps an atlas
 * attribute's region id in step with its key. The readers check the Lua type first and leave the
 * output untouched on a mismatch, so a bad field costs a warning and not the current value. Atlas
 * attributes are saved as the numeric id, which is validated on loading.
 */
#include "ui/ElementAttribute.h"

#include "base/log/Log.h"
#include "core/image/Atlases.h"
#include "ui/Element.h"

namespace torvo {
namespace ui {
namespace {

template <class T>
bool readUserdata(const binding::Object& field, const char* key, T& out) {
  // The first test only says userdata; is<T> tells one bound type from another, such as Color from
  // Vector.
  if (field.type() == LUA_TUSERDATA && field.is<T>()) {
    out = field.as<T>();
    return true;
  }
  LOG_WARN << "Model field \"" << key << "\" is not a " << T::typeName() << "; ignored";
  return false;
}

}  // namespace

bool readModelValue(const binding::Object& field, const char* key, std::string& out) {
  const int type = field.type();
  // A number is accepted as well and read in its text form.
  if (type == LUA_TSTRING || type == LUA_TNUMBER) {
    out = field.as<std::string>();
    return true;
  }
  LOG_WARN << "Model field \"" << key << "\" is not a string; ignored";
  return false;
}

bool readModelValue(const binding::Object& field, const char* key, Color& out) { return readUserdata(field, key, out); }
bool readModelValue(const binding::Object& field, const char* key, PixelRect& out) { return readUserdata(field, key, out); }
bool readModelValue(const binding::Object& field, const char* key, Vector& out) { return readUserdata(field, key, out); }

void writeModelValue(const binding::Object& model, const char* key, const std::string& value) { setModelField(model, key, value); }
void writeModelValue(const binding::Object& model, const char* key, const Color& value) { setModelField(model, key, value); }
void writeModelValue(const binding::Object& model, const char* key, const PixelRect& value) { setModelField(model, key, value); }
void writeModelValue(const binding::Object& model, const char* key, const Vector& value) { setModelField(model, key, value); }

}  // namespace ui

// Leaves `customized` alone, so a value picked by the cascade is not written to the model.
void AtlasElementAttribute::set(const std::string& key) {
  value = key;
  atlas = atlases::get(HashString(key));
}

void AtlasElementAttribute::customize(const std::string& key) {
  customValue = value = key;
  atlas = atlases::get(HashString(key));
  customized = true;
}

void AtlasElementAttribute::saveToModel(const char* key, const binding::Object& model) const {
  if (customized) ui::setModelField(model, key, static_cast<double>(atlas));
}

void AtlasElementAttribute::loadFromModel(const char* key, const binding::Object& model) {
  const binding::Object field = ui::modelField(model, key);
  // An absent field is normal, since only customized attributes are saved, so it passes without a
  // warning.
  if (field.type() == LUA_TNIL || field.empty()) return;
  if (field.type() != LUA_TNUMBER) {
    LOG_WARN << "Model field \"" << key << "\" is not an atlas region id; ignored";
    return;
  }
  // Region ids are registration indices of the session that saved them: only one that names a
  // region now is taken.
  const int64_t id = binding::detail::toInteger(field.as<double>());
  // Checked in 64 bits before narrowing: 65536 cast to uint16_t would become 0 and could pass for
  // region 0.
  if (id < 0 || id >= atlases::None || atlases::find(static_cast<uint16_t>(id)) == nullptr) {
    LOG_WARN << "Model field \"" << key << "\" names no atlas region (" << id << "); ignored";
    return;
  }
  setAtlas(static_cast<uint16_t>(id));
}

}  // namespace torvo
