/*
 * Registers the renderer's types, enums and functions with a Lua state, so that scripts can set up
 * materials, add layers and draw in them. A script gives addLayer a function, scriptCallback wraps
 * it, and the wrapper later hands that function the renderer, the layer and an area to draw with.
 * Calls that take no renderer find it through running() each time they are made, so registering
 * the types does not need a running renderer.
 */
#include "core/render/LightComponents.h"
#include "core/render/RenderComponent.h"
#include "core/render/TransformComponent.h"
#include "profiler/Profiler.h"
#include "scripting/LuaApi.h"
#include "scripting/Sol.h"
#include "system/render/Renderer.h"

#include <SDL2/SDL.h>

#include <stdexcept>

namespace torvo {
namespace {

// Looks the instance up afresh and keeps no pointer, so a binding can't hold on to a renderer that
// has gone. It throws instead of returning null, which is why the lambdas below use the result
// without a check.
Renderer& running() {
  Renderer* renderer = Renderer::instance();
  if (renderer == nullptr) throw std::runtime_error("the renderer is not running");
  return *renderer;
}

// A layer drawn by a Lua function, called protected: an error is logged and the frame goes on.
RenderCallback scriptCallback(binding::ProtectedFunction function) {
  // The Lua function is moved into the closure, so the callback owns it for as long as the
  // callback itself exists. Renderer and layer are handed on by address, because the script has to
  // act on the objects being rendered and not on copies.
  return [function = std::move(function)](Renderer& renderer, RenderLayer& layer, const PixelRect& area) {
    // The zone lives until the lambda ends, so it spans the whole Lua call.
    profiler::Zone zone("Lua render layer");
    callLua("Failed to render layer", function, &renderer, &layer, area);
  };
}

}  // namespace

// The usertypes `Renderer`, `RenderLayer`, `Material`, `DisplayMode`, `Mat3`, `Mat4` and the enums
// `RenderPassTypes`, `WindowFlags`, `UniformType`. `draw`, `drawTiled` and `submitLayer` are
// methods of the renderer a layer callback receives; the rest act on the running renderer.
void lua_expose_usertypes_Renderer(binding::StateView state) {
  // Scripts see just the names listed here, so a pass added to the C++ enum needs its own entry.
  // The numbers come from the enum and follow it if it is renumbered.
  state.enumeration("RenderPassTypes", {{"BG", RenderPassTypes::BG},
                                        {"Illum", RenderPassTypes::Illum},
                                        {"Main", RenderPassTypes::Main},
                                        {"UI", RenderPassTypes::UI},
                                        {"Final", RenderPassTypes::Final}});
  // These are SDL2's window flag values written as literals, to be combined bit by bit and given
  // to setDisplayMode: FULLSCREEN_DESKTOP with ALLOW_HIGHDPI is 0x1001 + 0x2000 = 0x3001.
  // FULLSCREEN_DESKTOP contains the FULLSCREEN bit, so a test for 0x1 matches both modes.
  // MOUSE_GRABBED and INPUT_GRABBED are two names for the same bit.
  state.enumeration("WindowFlags",
                    {{"FULLSCREEN", 0x1}, {"OPENGL", 0x2}, {"SHOWN", 0x4}, {"HIDDEN", 0x8}, {"BORDERLESS", 0x10},
                     {"RESIZABLE", 0x20}, {"MINIMIZED", 0x40}, {"MAXIMIZED", 0x80}, {"MOUSE_GRABBED", 0x100},
                     {"INPUT_GRABBED", 0x100}, {"INPUT_FOCUS", 0x200}, {"MOUSE_FOCUS", 0x400}, {"FOREIGN", 0x800},
                     {"FULLSCREEN_DESKTOP", 0x1001}, {"ALLOW_HIGHDPI", 0x2000}, {"MOUSE_CAPTURE", 0x4000},
                     {"ALWAYS_ON_TOP", 0x8000}, {"SKIP_TASKBAR", 0x10000}, {"UTILITY", 0x20000}, {"TOOLTIP", 0x40000},
                     {"POPUP_MENU", 0x80000}, {"KEYBOARD_GRABBED", 0x100000}, {"VULKAN", 0x10000000},
                     {"METAL", 0x20000000}});
  state.enumeration("UniformType", {{"Sampler", UniformType::Sampler},
                                    {"Vec4", UniformType::Vec4},
                                    {"Mat3", UniformType::Mat3},
                                    {"Mat4", UniformType::Mat4}});

  // The listed constructor takes no arguments, so a script makes a matrix first and then fills it
  // through `data` before passing it to setUniform.
  state.usertype<Mat3>("Mat3").constructors<Mat3()>().field("data", &Mat3::data);
  state.usertype<Mat4>("Mat4").constructors<Mat4()>().field("data", &Mat4::data);
  state.usertype<DisplayMode>("DisplayMode")
      .field("width", &DisplayMode::width)
      .field("height", &DisplayMode::height)
      .field("refreshRate", &DisplayMode::refreshRate);
  // Index and pass are read-only because addLayer and removeLayer address a layer by that pair; a
  // script may change only `active`.
  state.usertype<RenderLayer>("RenderLayer")
      .readonly("index", &RenderLayer::index)
      .readonly("pass", &RenderLayer::pass)
      .field("active", &RenderLayer::active);

  using M = Material;
  using Name = const HashedString&;
  // Shader setters and setUniform are overloaded, so each `resolve` spells out one signature to
  // take its address. The arguments select the overload: a name with two numbers reaches the
  // (Name, float, float) form, a name with a Mat3 the matrix form. A new C++ overload stays out of
  // reach of scripts until it is listed here.
  state.usertype<Material>("Material")
      .fn("setVertexShader", binding::resolve<void(std::string_view)>(&M::setVertexShader),
          binding::resolve<void(ResourceHandle)>(&M::setVertexShader))
      .fn("setFragmentShader", binding::resolve<void(std::string_view)>(&M::setFragmentShader),
          binding::resolve<void(ResourceHandle)>(&M::setFragmentShader))
      .fn("setUniform", binding::resolve<void(Name, const Color&)>(&M::setUniform),
          binding::resolve<void(Name, const Mat3&)>(&M::setUniform), binding::resolve<void(Name, const Mat4&)>(&M::setUniform),
          binding::resolve<void(Name, float)>(&M::setUniform), binding::resolve<void(Name, float, float)>(&M::setUniform),
          binding::resolve<void(Name, float, float, float)>(&M::setUniform),
          binding::resolve<void(Name, float, float, float, float)>(&M::setUniform))
      .fn("setSampler", &M::setSampler)
      .fn("setDefaultState", &M::setDefaultState)
      .fn("addUniform", &M::addUniform)
      .fn("addState", &M::addState);

  // The lambdas give each draw form a fixed argument list; shapes and plain sprites given without
  // a depth use 0, while SpriteUI requires one. Entity forms take no depth, as their layer comes
  // from the RenderComponent. From setVSync on, the functions have no renderer parameter, so
  // scripts call them with a dot; a colon would pass an extra first argument. getDisplayModes is
  // static and works without a running renderer. createMaterial returns an address so that the
  // script edits the stored material, and getMaterial gives null for an id out of range.
  state.usertype<Renderer>("Renderer")
      .fn("submitLayer", [](Renderer& renderer, RenderLayer& layer) { renderer.submitLayer(layer); })
      .fn("draw",
          [](Renderer& r, const TransformComponent& transform, const RenderComponent& render) { r.draw(transform, render); },
          [](Renderer& r, const TransformComponent& transform, const RenderComponent& render,
             const IlluminationComponent& illumination) { r.draw(transform, render, illumination); },
          [](Renderer& r, const Sprite& sprite) { r.draw(sprite, 0); },
          [](Renderer& r, const Sprite& sprite, uint8_t depth) { r.draw(sprite, depth); },
          [](Renderer& r, const Sprite& sprite, const Rect& source, uint8_t depth) { r.draw(sprite, source, depth); },
          [](Renderer& r, const SpriteUI& sprite, uint8_t depth) { r.draw(sprite, depth); },
          [](Renderer& r, const LineShape& line) { r.draw(line, 0); },
          [](Renderer& r, const LineShape& line, uint8_t depth) { r.draw(line, depth); },
          [](Renderer& r, const RectangleShape& shape) { r.draw(shape, 0); },
          [](Renderer& r, const RectangleShape& shape, uint8_t depth) { r.draw(shape, depth); },
          [](Renderer& r, const CircleShape& shape) { r.draw(shape, 0); },
          [](Renderer& r, const CircleShape& shape, uint8_t depth) { r.draw(shape, depth); },
          [](Renderer& r, const ConvexShape& shape) { r.draw(shape, 0); },
          [](Renderer& r, const ConvexShape& shape, uint8_t depth) { r.draw(shape, depth); },
          [](Renderer& r, const Text& text) { r.draw(text); },
          [](Renderer& r, const Text& text, const PixelVector& offset, uint8_t depth) { r.draw(text, offset, depth); })
      .fn("drawTiled", [](Renderer& r, Sprite& sprite, const std::vector<TileVector>& tiles,
                          const std::vector<uint16_t>& atlasIds, uint16_t decoration) {
        // Unlike in draw, the sprite arrives by non-const reference, so this call is free to
        // change the script's own object.
        r.drawTiled(sprite, tiles, atlasIds, decoration);
      })
      .fn("setVSync", [](bool vsync) { running().setVSync(vsync); })
      .fn("setDisplayMode", [](int mode, uint32_t flags) { running().setDisplayMode(mode, flags); })
      .fn("setCamera", [](const Rect& view, float zoom, const Rect& bounds) { running().setCamera(view, zoom, bounds); })
      .fn("removeLayer", [](RenderPassTypes pass, uint16_t index) { running().removeLayer(pass, index); })
      .fn("clearLayers", [](RenderPassTypes pass) { running().clearLayers(pass); })
      .fn("getWindowSize", [] { return running().getWindowSize(); })
      .fn("getWindowFullscreen", [] { return running().getWindowFullscreen(); })
      .fn("getViewport", [](RenderPassTypes pass) { return running().getViewport(pass); })
      .fn("getSize", [] { return running().getSize(); })
      .fn("getMaterial", [](uint16_t id) { return running().getMaterial(id); })
      .fn("getMaterialHandle", [](HashedString name) { return running().getMaterialHandle(name); })
      .fn("getDisplayModes", [] { return Renderer::getDisplayModes(); })
      .fn("createMaterial", [](HashedString name) { return &running().createMaterial(name); })
      .fn("addLayer",
          [](uint16_t index, RenderPassTypes pass, binding::ProtectedFunction function) {
            // Moving the function passes its ownership on to the callback. Without a region
            // argument, the choice is left to Renderer::addLayer.
            return running().addLayer(index, pass, scriptCallback(std::move(function)));
          },
          [](uint16_t index, RenderPassTypes pass, binding::ProtectedFunction function, uint16_t region) {
            // A fourth argument selects this form, which differs only in passing the region on.
            return running().addLayer(index, pass, scriptCallback(std::move(function)), region);
          });
}

}  // namespace torvo
