#include "core/resource/Resource.h"
#include "scripting/LuaApi.h"

namespace torvo {

// The enum `ResourceType` and the table `resource`: scripts load files as resources (waiting for
// the loader, or not) and build shader paths.
void lua_expose_usertypes_Resource(binding::StateView state) {
  using resource::ResourceType;
  state.enumeration("ResourceType", {{"Invalid", ResourceType::Invalid},
                                     {"Atlas", ResourceType::Atlas},
                                     {"Audio", ResourceType::Audio},
                                     {"Font", ResourceType::Font},
                                     {"Shader", ResourceType::Shader},
                                     {"Spine", ResourceType::Spine},
                                     {"Texture", ResourceType::Texture},
                                     {"Ldtk", ResourceType::Ldtk},
                                     {"Raw", ResourceType::Raw}});
  state.table("resource")
      .fn("load", [](ResourceType type, std::string_view path) { return resource::loadAndWait(type, path); })
      .fn("loadAsync", [](ResourceType type, std::string_view path) { return resource::loadAsync(type, path); })
      .fn("getShaderPath", [](std::string_view name) { return resource::getShaderPath(name); });
}

}  // namespace torvo
