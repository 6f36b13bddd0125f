#include "core/image/Atlases.h"
#include "scripting/LuaApi.h"

namespace torvo {

void lua_expose_usertypes_Atlas(binding::StateView state) {
  state.usertype<AtlasMeta>("AtlasMeta")
      .readonly("bounds", &AtlasMeta::bounds)
      .readonly("center", &AtlasMeta::center)
      .readonly("pivot", &AtlasMeta::pivot);
  state.usertype<AtlasRegion>("AtlasRegion")
      .readonly("key", &AtlasRegion::key)
      .readonly("source", &AtlasRegion::source)
      .readonly("textureHandle", &AtlasRegion::textureHandle)
      .readonly("textureRect", &AtlasRegion::textureRect)
      .readonly("illumRect", &AtlasRegion::illumRect)
      .fn("hasMeta", &AtlasRegion::hasMeta)
      .fn("getMeta", &AtlasRegion::getMeta)
      .fn("getMetaTextureRect", &AtlasRegion::getMetaTextureRect);
  // Regions never move, so the region a script keeps stays the registry's own; an id that was
  // never handed out gives nil.
  state.table("atlases")
      .fn("get", [](HashedString key) { return atlases::get(key); })
      .fn("tryGet", [](HashedString key) { return atlases::tryGet(key); })
      .fn("getRegion", [](uint16_t id) { return atlases::find(id); });
}

}  // namespace torvo
