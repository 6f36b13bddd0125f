/*
 * Registers the container element with Lua, so that scripts can build groups, add and place
 * children, and look them up. C++ default arguments do not carry over to Lua, so the shorter forms
 * of a call have lambdas of their own. The Lua name layout covers two methods: with a target it
 * calls layoutRelative, without one layoutInContainer.
 */
#include "binding/Binding.h"
#include "ui/ElementGroup.h"

#include <memory>
#include <string>

namespace torvo {
namespace {
using Group = ElementGroup;
using Ptr = std::shared_ptr<Element>;
}  // namespace

void lua_expose_usertypes_ElementGroup(binding::StateView state) {
  // Groups are made with make_shared because associate and getElement call shared_from_this, which
  // needs a shared_ptr owner.
  state.usertype<ElementGroup>("ElementGroup")
      .bases<Element>()
      .factory([](const std::string& name) { return std::make_shared<ElementGroup>(name); },
               [](const std::string& name, PixelVector size) { return std::make_shared<ElementGroup>(name, size); },
               [](const std::string& name, PixelVector size, const Padding& padding) {
                 return std::make_shared<ElementGroup>(name, size, padding);
               })
      .fn("add", [](Group& g, const Ptr& e) { return g.add(e); },
          [](Group& g, const Ptr& e, Alignment a) { return g.add(e, a); },
          [](Group& g, const Ptr& e, Alignment a, const Padding& offset) { return g.add(e, a, offset); },
          [](Group& g, const Ptr& e, Alignment a, const Ptr& target) { return g.add(e, a, target); },
          [](Group& g, const Ptr& e, Alignment a, const Ptr& target, const Padding& offset) {
            // Without a container alignment the child lines up with the target on both axes.
            return g.add(e, a, target, offset);
          },
          [](Group& g, const Ptr& e, Alignment a, const Ptr& target, const Padding& offset, ContainerAlignment ca) {
            // With X or Y, ca takes that axis from the group instead of the target.
            return g.add(e, a, target, offset, ca);
          })
      .fn("addRelative", [](Group& g, const Ptr& e, Alignment a) { return g.addRelative(e, a); },
          [](Group& g, const Ptr& e, Alignment a, const Padding& offset) { return g.addRelative(e, a, offset); },
          [](Group& g, const Ptr& e, Alignment a, const Padding& offset, Alignment relative) {
            // For the first child added, a places it inside the group and relative is not used.
            // After that, relative replaces a unless it is None.
            return g.addRelative(e, a, offset, relative);
          },
          [](Group& g, const Ptr& e, Alignment a, const Padding& offset, Alignment relative, ContainerAlignment ca) {
            return g.addRelative(e, a, offset, relative, ca);
          })
      .fn("associate", [](Group& g, const Ptr& e) { return g.associate(e); })
      .fn("layout", [](Group& g, const Ptr& e, Alignment a) { g.layoutInContainer(e, a); },
          [](Group& g, const Ptr& e, Alignment a, const Padding& offset) { g.layoutInContainer(e, a, offset); },
          [](Group& g, const Ptr& e, Alignment a, const Ptr& target) { g.layoutRelative(e, a, target); },
          [](Group& g, const Ptr& e, Alignment a, const Ptr& target, const Padding& offset) {
            // Moves the child this once; the next relayout places it again from its remembered
            // alignment, if it has one.
            g.layoutRelative(e, a, target, offset);
          },
          [](Group& g, const Ptr& e, Alignment a, const Ptr& target, const Padding& offset, ContainerAlignment ca) {
            g.layoutRelative(e, a, target, offset, ca);
          })
      .fn("relayout", &Group::relayout)
      .fn("remove", [](Group& g, const Ptr& e) { g.remove(e); })
      .fn("clear", &Group::clear)
      .fn("hasElement", &Group::hasElement)
      .fn("getElement", [](Group& g, const std::string& id) { return g.getElement(HashString(id)); })
      .fn("getPadding", [](Group& g) { return g.getPadding(); })
      .fn("setPadding", &Group::setPadding)
      .fn("resizeInitial", &Group::resizeInitial)
      .fn("setTransparency", &Group::setTransparency);
}

}  // namespace torvo
