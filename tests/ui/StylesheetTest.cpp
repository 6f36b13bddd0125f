/*
 * Loads style tables written in Lua and checks which value an element's attribute ends up with.
 * The parameterised tests build one small element tree per case and compare a single colour; the
 * later tests use the plain fixture for state changes, repeated styling, refused values and type
 * conversion. Control runs the same way throughout: fill the sheet, link the elements, let
 * resolving gather candidates into the attribute, then let refresh() choose among them by the
 * current element states. The value is read after refresh(), whose result tells whether it
 * changed.
 */
#include "UiFixture.h"

#include "support/CaptureLog.h"

#include <vector>

namespace torvo::test {
namespace {

// An element answering the type name it is given, as the widget classes do.
class Typed : public Element {
public:
  // The type name is hashed once here, so getTypeName() can be compared directly with hashed
  // selector names.
  Typed(const std::string& id, const char* type) : Element(id), type_(HashString(type)) {}
  HashedString getTypeName() const override { return type_; }

private:
  HashedString type_;
};

const Color White(255, 255, 255);
const Color Red(255, 0, 0);
const Color Blue(0, 0, 255);
const Color Green(0, 255, 0);
const Color Grey(128, 128, 128);
// Doubles as the expected result of the cases where no selector applies, so it must differ from
// the colours used in the style tables.
const Color Unstyled(1, 2, 3);  // the attribute's construction value

// view "root" > dialog "dlg" > label "title", button "ok"; and under the view: label "other",
// label "hidden".
struct Tree {
  // Holds a strong reference to every element, so parents stay alive while a child is being
  // resolved.
  std::shared_ptr<Typed> root, dialog, title, ok, other, hidden;
};

// The cases fill this by position, so a reordered or inserted field shifts the meaning of every
// row below.
struct CascadeCase {
  const char* name;
  // The chunks go into one sheet, so a later table adds to an earlier one or replaces its values.
  std::vector<const char*> loads;  // style tables, loaded in order
  const char* target;
  uint8_t state = ElementState::Visible;
  // Null means setClass() is not called at all, while "" sets an empty class. The two differ: with
  // the selector 'label:' the first case stays white and the second turns red.
  const char* targetClass = nullptr;
  Color expected;
};

// Uses WithParamInterface rather than TestWithParam because UiTest already derives from
// testing::Test, which must not be inherited twice.
class Cascade : public UiTest, public testing::WithParamInterface<CascadeCase> {
protected:
  // Creates parents before children, since each child is linked to its parent as it is made. Ids
  // and types are kept distinct except where a case depends on both, so a result shows which of
  // the two matched.
  Tree build(const std::shared_ptr<Stylesheet>& sheet) {
    Tree tree;
    tree.root = element<Typed>("root", nullptr, sheet, "view");
    tree.dialog = element<Typed>("dlg", tree.root, sheet, "dialog");
    tree.title = element<Typed>("title", tree.dialog, sheet, "label");
    tree.ok = element<Typed>("ok", tree.dialog, sheet, "button");
    tree.other = element<Typed>("other", tree.root, sheet, "label");
    tree.hidden = element<Typed>("hidden", tree.root, sheet, "label");
    return tree;
  }

  // Hides the element() helper of UiTest inside this class. It passes a type name to the
  // constructor and takes the sheet as given, without falling back to the parent's sheet.
  template <class E>
  std::shared_ptr<E> element(const std::string& id, const std::shared_ptr<Element>& parent,
                             const std::shared_ptr<Stylesheet>& sheet, const char* type) {
    auto made = std::make_shared<E>(id, type);
    made->setParent(parent);
    made->setStylesheet(sheet);
    return made;
  }
};

TEST_P(Cascade, PicksTheValueThatApplies) {
  const CascadeCase& c = GetParam();
  auto sheet = std::make_shared<Stylesheet>();
  for (const char* chunk : c.loads) {
    binding::CallResult result = luaState().run(chunk);
    // A chunk that fails to run stops the case here, before its missing result is indexed.
    ASSERT_TRUE(result.valid()) << result.error();
    sheet->load(binding::Object(result.lua(), result.index(0)));
  }
  Tree tree = build(sheet);
  std::shared_ptr<Element> target;
  // The target is looked up by id, not type, because three of the six elements are labels.
  for (const auto& e : {tree.root, tree.dialog, tree.title, tree.ok, tree.other, tree.hidden}) {
    if (e->getId() == HashString(c.target)) target = e;
  }
  // A misspelt target in the table fails here instead of dereferencing null below.
  ASSERT_TRUE(target);
  // Class and state are set before resolving, so the case holds whether a condition is tested
  // while candidates are gathered or at refresh.
  if (c.targetClass) target->setClass(std::string(c.targetClass));
  target->setState(c.state);
  ElementAttribute<Color> color(Unstyled);
  // The result is ignored on purpose: some cases expect no match, and the colour check below
  // covers both outcomes.
  target->resolveAttribute(HashString("fontColor"), color);
  color.refresh();
  EXPECT_EQ(color.get(), c.expected) << toString(color.get());
}

// These must stay constant expressions. Visible | Pressed is computed as int, and inside the
// braces of a case only a constant that fits may narrow to uint8_t.
constexpr uint8_t Visible = ElementState::Visible;
constexpr uint8_t Highlighted = ElementState::Highlighted;
constexpr uint8_t Pressed = ElementState::Pressed;
constexpr uint8_t Hidden = ElementState::Hidden;

// Each name becomes part of a test name, so it must be unique and made of letters and digits.
// LongerPathFirst and PlainValueBesideNested load the same two tables: "title" has a dialog above
// it and takes the nested red although white was loaded later, while "other" has none and takes
// the white. In NearerWins the label's own type beats the blue of the view two levels up; the
// button has no entry of its own, so that blue reaches it.
INSTANTIATE_TEST_SUITE_P(
    Selectors, Cascade,
    testing::Values(
        CascadeCase{"IdBeatsType", {"return {fontColor = {label = Color.new(255,255,255), title = Color.new(255,0,0)}}"}, "title", Visible, nullptr, Red},
        CascadeCase{"TypeForOthers", {"return {fontColor = {label = Color.new(255,255,255), title = Color.new(255,0,0)}}"}, "other", Visible, nullptr, White},
        CascadeCase{"NearerWins", {"return {fontColor = {view = Color.new(0,0,255), label = Color.new(255,255,255)}}"}, "title", Visible, nullptr, White},
        CascadeCase{"AncestorTypeForTheRest", {"return {fontColor = {view = Color.new(0,0,255), label = Color.new(255,255,255)}}"}, "ok", Visible, nullptr, Blue},
        CascadeCase{"StateSelectorOnlyWhilePressed", {"return {fontColor = {button = Color.new(255,255,255), ['button:pressed'] = Color.new(255,0,0)}}"}, "ok", Visible, nullptr, White},
        CascadeCase{"StateSelectorWhilePressed", {"return {fontColor = {button = Color.new(255,255,255), ['button:pressed'] = Color.new(255,0,0)}}"}, "ok", Visible | Pressed, nullptr, Red},
        CascadeCase{"PressedBeatsHighlighted", {"return {fontColor = {['button:highlighted'] = Color.new(0,255,0), ['button:pressed'] = Color.new(255,0,0)}}"}, "ok", Visible | Pressed | Highlighted, nullptr, Red},
        CascadeCase{"HighlightedAlone", {"return {fontColor = {['button:highlighted'] = Color.new(0,255,0), ['button:pressed'] = Color.new(255,0,0)}}"}, "ok", Visible | Highlighted, nullptr, Green},
        CascadeCase{"NestedNeedsTheAncestor", {"return {fontColor = {label = {dialog = Color.new(255,0,0)}}}"}, "title", Visible, nullptr, Red},
        CascadeCase{"NestedWithoutTheAncestor", {"return {fontColor = {label = {dialog = Color.new(255,0,0)}}}"}, "other", Visible, nullptr, Unstyled},
        CascadeCase{"LongerPathFirst", {"return {fontColor = {label = {dialog = Color.new(255,0,0)}}}", "return {fontColor = {label = Color.new(255,255,255)}}"}, "title", Visible, nullptr, Red},
        CascadeCase{"PlainValueBesideNested", {"return {fontColor = {label = {dialog = Color.new(255,0,0)}}}", "return {fontColor = {label = Color.new(255,255,255)}}"}, "other", Visible, nullptr, White},
        CascadeCase{"EmptyClassNeedsTheEmptyClass", {"return {fontColor = {label = Color.new(255,255,255), ['label:'] = Color.new(255,0,0)}}"}, "title", Visible, nullptr, White},
        CascadeCase{"EmptyClassMatchesIt", {"return {fontColor = {label = Color.new(255,255,255), ['label:'] = Color.new(255,0,0)}}"}, "title", Visible, "", Red},
        CascadeCase{"UnknownStateWordIsNoCondition", {"return {fontColor = {['button:big:shiny'] = Color.new(255,0,0)}}"}, "ok", Visible, "big", Red},
        CascadeCase{"ClassStillRequired", {"return {fontColor = {['button:big:shiny'] = Color.new(255,0,0)}}"}, "ok", Visible, nullptr, Unstyled},
        CascadeCase{"DefaultSelector", {"return {fontColor = {default = Color.new(128,128,128), label = Color.new(255,255,255)}}"}, "ok", Visible, nullptr, Grey},
        CascadeCase{"HiddenAloneIsAName", {"return {fontColor = {hidden = Color.new(255,0,0)}}"}, "hidden", Visible, nullptr, Red},
        CascadeCase{"HiddenNameIsNoState", {"return {fontColor = {hidden = Color.new(255,0,0)}}"}, "ok", Visible | Hidden, nullptr, Unstyled},
        CascadeCase{"HiddenStateWord", {"return {fontColor = {['button:hidden'] = Color.new(255,0,0)}}"}, "ok", Visible | Hidden, nullptr, Red},
        CascadeCase{"SecondLoadReplacesTheValue", {"return {fontColor = {label = Color.new(255,255,255)}}", "return {fontColor = {label = Color.new(255,0,0)}}"}, "other", Visible, nullptr, Red}),
    [](const testing::TestParamInfo<CascadeCase>& info) { return std::string(info.param.name); });

TEST_F(UiTest, AncestorStateDecidesAtRefresh) {
  // Plain elements answer the type "element"; the nested selector names the ancestor by its id.
  auto sheet = style("return {fontColor = {default = Color.new(255,255,255), element = {['dlg:pressed'] = Color.new(255,0,0)}}}");
  auto dialog = element("dlg", nullptr, sheet);
  // No sheet is passed, so the label takes over the dialog's.
  auto label = element("title", dialog);
  ElementAttribute<Color> color;
  EXPECT_TRUE(label->resolveAttribute(HashString("fontColor"), color));
  EXPECT_TRUE(label->isStyled());
  EXPECT_TRUE(color.refresh());
  EXPECT_EQ(color.get(), White);
  // The label itself is untouched and nothing is resolved again. The candidates gathered above are
  // enough for refresh() to see the ancestor's new state and switch from white to red.
  dialog->setState(ElementState::Visible | ElementState::Pressed);
  EXPECT_TRUE(color.refresh());
  EXPECT_EQ(color.get(), Red);
  // Same states as in the previous call, so the pick is the same and no change is reported.
  EXPECT_FALSE(color.refresh());
  dialog->setState(ElementState::Visible);
  EXPECT_TRUE(color.refresh());
  EXPECT_EQ(color.get(), White);
}

TEST_F(UiTest, HighlightSwitchesCandidatesOnce) {
  auto sheet = style("return {fontColor = {['x:highlighted'] = Color.new(0,255,0), x = Color.new(255,255,255)}}");
  auto e = element("x", nullptr, sheet);
  ElementAttribute<Color> color;
  e->resolveAttribute(HashString("fontColor"), color);
  // Both selectors stay as candidates although the highlighted one does not apply yet. That is
  // what lets the later switches work without another resolve.
  ASSERT_EQ(color.matches.size(), 2u);
  EXPECT_TRUE(color.refresh());
  EXPECT_EQ(color.get(), White);
  e->highlight();
  EXPECT_TRUE(color.refresh());
  EXPECT_EQ(color.get(), Green);
  EXPECT_FALSE(color.refresh());
  e->unhighlight();
  EXPECT_TRUE(color.refresh());
  EXPECT_EQ(color.get(), White);
}

// The three candidates are the id, the id while pressed, and the type nested under "root".
// Repeated styling must replace this set; if it appended, 101 rounds would leave 303 entries.
TEST_F(UiTest, RestylingKeepsOneSetOfCandidates) {
  auto sheet = style("return {cursorOffset = {x = PixelVector.new(1, 2), ['x:pressed'] = PixelVector.new(3, 4),"
                     " element = {root = PixelVector.new(5, 6)}}}");
  auto root = element("root", nullptr, sheet);
  auto e = element("x", root);
  e->applyStyles();
  const size_t first = e->cursorOffset.matches.size();
  EXPECT_EQ(first, 3u);
  for (int i = 0; i < 100; ++i) e->applyStyles();
  EXPECT_EQ(e->cursorOffset.matches.size(), first);
  e->refreshAttributes();
  // The element is not pressed, and its id outranks the nested type, so (1, 2) wins over (3, 4)
  // and (5, 6).
  EXPECT_EQ(e->cursorOffset.get(), PixelVector(1, 2));
}

TEST_F(UiTest, WrongStyleValuesAreRefusedOnce) {
  // Capturing starts before the sheet is loaded, because the complaint about "broken" is logged
  // during the load.
  CaptureLog log;
  auto sheet = style("return {fontColor = {x = 'red', default = 5}, broken = 7}");
  EXPECT_TRUE(log.mentions("\"broken\" must be a table"));
  auto e = element("x", nullptr, sheet);
  ElementAttribute<Color> color(Blue);
  // Three rounds meet the same bad value, yet the count below expects one message. Neither the
  // string nor the number becomes a candidate or replaces the blue default.
  for (int i = 0; i < 3; ++i) e->resolveAttribute(HashString("fontColor"), color);
  EXPECT_TRUE(color.matches.empty());
  EXPECT_EQ(color.defaultValue, Blue);
  EXPECT_EQ(log.count("Style value of \"fontColor\" for \"x\" has the wrong type; ignored"), 1u);
}

// Several start values differ on purpose from the expected results: true against false, Center
// against None. Otherwise refresh() would report no change and the loop below would fail.
TEST_F(UiTest, ValueReadersByType) {
  auto sheet = style("return {s = {x = 12}, n = {x = 2.5}, b = {x = false}, a = {x = 1.5}, f = {x = 0.25},"
                     " p = {x = Padding.new(1, 2, 3, 4)}}");
  auto e = element("x", nullptr, sheet);
  ElementAttribute<std::string> text("none");
  ElementAttribute<uint32_t> number;
  ElementAttribute<bool> flag(true);
  ElementAttribute<Alignment> alignment(Alignment::Center);
  ElementAttribute<float> fraction;
  ElementAttribute<Padding> padding;
  e->resolveAttribute(HashString("s"), text);
  e->resolveAttribute(HashString("n"), number);
  e->resolveAttribute(HashString("b"), flag);
  e->resolveAttribute(HashString("a"), alignment);
  e->resolveAttribute(HashString("f"), fraction);
  e->resolveAttribute(HashString("p"), padding);
  for (bool changed : {text.refresh(), number.refresh(), flag.refresh(), alignment.refresh(), fraction.refresh(), padding.refresh()}) {
    EXPECT_TRUE(changed);
  }
  EXPECT_EQ(text.get(), "12");
  EXPECT_EQ(number.get(), 3u);  // halves away from zero
  EXPECT_FALSE(flag.get());
  EXPECT_EQ(alignment.get(), Alignment::None);  // not a whole number
  EXPECT_EQ(fraction.get(), 0.25f);
  EXPECT_EQ(padding.get(), Padding(1, 2, 3, 4));
}

// The attribute starts at (1, 2) and the styled value is off by 1e-8 in both parts, too little to
// count as a change.
TEST_F(UiTest, VectorWithinEpsilonIsNoChange) {
  auto sheet = style("return {v = {x = Vector.new(1 + 1e-8, 2 + 1e-8)}}");
  auto e = element("x", nullptr, sheet);
  ElementAttribute<Vector> v(Vector(1, 2));
  e->resolveAttribute(HashString("v"), v);
  EXPECT_FALSE(v.refresh());
}

}  // namespace
}  // namespace torvo::test
