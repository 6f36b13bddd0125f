/*
 * Exposes ScrollList to scripts. A script adds rows, reports the item count with changed() and
 * scrolls; the list calls back through onPopulateElement with a row's Lua object and an item
 * index.
 */
#include "binding/Binding.h"
#include "ui/widgets/ScrollList.h"

#include <memory>
#include <string>

namespace torvo {

void lua_expose_usertypes_ScrollList(binding::StateView state) {
  // scroll takes its delta as int32_t and widens it in a lambda. getItemElement is bound to
  // getItemElementObject(), so scripts receive the row's Lua object, or an empty one when the item
  // is not displayed. The two events are read-only members: a script can use them but not assign
  // another event in their place.
  state.usertype<ScrollList>("ScrollList")
      .bases<ElementGroup, Element>()
      .factory([](const std::string& name) { return std::make_shared<ScrollList>(name); },
               [](const std::string& name, PixelVector size) { return std::make_shared<ScrollList>(name, size); },
               [](const std::string& name, PixelVector size, const Padding& padding) {
                 return std::make_shared<ScrollList>(name, size, padding);
               })
      .fn("setCount", &ScrollList::setCount)
      .fn("changed", &ScrollList::changed)
      .fn("scrollToTop", &ScrollList::scrollToTop)
      .fn("scrollToBottom", &ScrollList::scrollToBottom)
      .fn("scroll", [](ScrollList& list, int32_t delta) { list.scroll(delta); })
      .fn("scrollTo", &ScrollList::scrollTo)
      .fn("canScrollDown", &ScrollList::canScrollDown)
      .fn("canScrollUp", &ScrollList::canScrollUp)
      .fn("getSize", &ScrollList::getSize)
      .fn("getTopItemIndex", &ScrollList::getTopItemIndex)
      .fn("getBottomItemIndex", &ScrollList::getBottomItemIndex)
      .fn("itemChanged", &ScrollList::itemChanged)
      .fn("isDisplayed", &ScrollList::isDisplayed)
      .fn("getItemElement", &ScrollList::getItemElementObject)
      .fn("getItemIndex", &ScrollList::getItemIndex)
      .readonly("onPopulateElement", &ScrollList::onPopulateElement)
      .readonly("onIndexChanged", &ScrollList::onIndexChanged);
}

}  // namespace torvo
