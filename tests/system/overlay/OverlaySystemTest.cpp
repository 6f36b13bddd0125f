/*
 * Builds machines by hand and checks which sprites an overlay system queues for them. SetUp puts a
 * spatial hash behind a script-side World, machine() files an entity in that hash and with the
 * system, update gathers the machines in view, and drawn() renders a frame and turns the queued
 * sprites back into region names. An update therefore has to come before drawn(), which works from
 * what the last update gathered. The script globals, the entity store and the prefabs outlive a
 * single step of a test, so SetUp and TearDown both clear up around them.
 */
#include "../render/RenderFixture.h"

#include "core/EntityManager.h"
#include "core/Prefab.h"
#include "core/SystemManager.h"
#include "core/machine/MachineComponents.h"
#include "core/overlay/OverlayComponents.h"
#include "core/render/RenderComponent.h"
#include "core/render/TransformComponent.h"
#include "core/world/SpatialHash.h"
#include "support/CaptureLog.h"
#include "system/overlay/OverlaySystem.h"

#include <string>
#include <vector>

namespace torvo::test {
namespace {

// The blink test counts these steps: 62 of them add up to 992000 and 63 to 1008000, which fits its
// first flip coming on update 63.
const FrameTime Step(16000u);
using Names = std::vector<std::string>;

// Machines in a stub world of the scripts (World:get(1):getLayer(3).spatialHash) drawn by an
// overlay system on the recording renderer. Every region the system may draw is a one-pixel cell
// of the test image at its own x, so a queued sprite's source tells which region it shows.
class OverlaySystems : public RenderFixture {
protected:
  // The regions have to be registered before the script text is built, because the number of the
  // icon region is pasted into the gear recipe.
  void SetUp() override {
    start(gpu::Backend::Recording);
    EntityManager& store = EntityManager::instance();
    store.reset();
    store.registerComponents();
    Prefab::clear();
    SystemManager::instance().clear();
    const uint16_t cells = loadCells();
    const ResourceHandle texture = atlases::getRegion(cells).textureHandle;
    for (size_t k = 0; k < std::size(RegionNames); ++k) {
      // All regions share the one texture and differ in x alone: "sign" is sixth in the list, so
      // its source starts at x = 5.
      atlases::registerRegion(HashString(RegionNames[k]), "", texture, PixelRect(static_cast<int32_t>(k), 0, 1, 1));
    }
    // Named as `loaded` names them; tests that count script calls leave the system's own layer out.
    OverlaySystem::indicatorRegions = {region("indicator-1"), region("indicator-2"), region("indicator-3"), region("indicator-4")};
    OverlaySystem::noPowerWindowRegion = region("gloamwick_window_no_power");
    // The script gets a pointer to the fixture's own hash, so a machine added from C++ is visible
    // to World at once.
    luaState().set("hash", &hash);
    // The three outcomes of a recipe lookup are covered: gear has a product with an icon, odd has
    // a product without one, and another name returns nil. The counter goes up before the name is
    // compared, so failed lookups count too.
    lua("recipeCalls = 0 "
        "World = {get = function(self, realm) return {getLayer = function(self, n) "
        "  if n == 3 then return {spatialHash = hash} end end} end} "
        "CraftManager = {recipes = {get = function(self, name) recipeCalls = recipeCalls + 1 "
        "  if name == 'gear' then return {product = {icon = " + std::to_string(region("icon")) + "}} end "
        "  if name == 'odd' then return {product = {}} end end}}");
  }
  // The script lets go of the hash before the fixture that owns it dies. The system goes before
  // the base class tears down, since dropping it takes its layer out of the renderer.
  void TearDown() override {
    lua("World = nil CraftManager = nil hash = nil recipeCalls = nil");
    system.reset();
    EntityManager::instance().reset();
    Prefab::clear();
    RenderFixture::TearDown();
  }
  static std::string lua(const std::string& code) { return runLua(luaState(), code); }
  static uint16_t region(const char* name) { return atlases::get(HashString(name)); }

  // A machine at (x, 30) with its origin 4 pixels down and its drawing centred at (x + 4, 26).
  Entity& machine(float x, uint8_t state) {
    // The entity belongs to the store. The returned reference holds until the entity is destroyed
    // and cleanup has run.
    Entity& entity = *EntityManager::instance().create(prototype(), 0, {}, true);
    auto& transform = entity.set(std::make_unique<TransformComponent>());
    transform.position = {x, 30};
    transform.origin = {0, 4};
    entity.set(std::make_unique<RenderComponent>()).center = {x + 4, 26};
    auto& overlay = entity.set(std::make_unique<OverlayComponent>());
    overlay.state = state;
    // There is no consumer on the entity yet, so the state passed in stands. A test that adds a
    // consumer has to call create again.
    overlay.create(entity);
    // For x = 8 this covers (8, 22) to (16, 30), whose middle is the drawing's centre (12, 26).
    hash.add(entity.id, Rect(x, 22, 8, 8));
    system->add(entity, overlay);
    return entity;
  }
  Entity& prototype() { return *Prefab::get(HashString("machine")); }

  // Runs the system's draw inside a layer of its own and names the regions it queued.
  std::vector<std::string> drawn() {
    std::vector<std::string> names;
    auto probe = layer(200, RenderPassTypes::Main, [&](Renderer& r) {
      // Sprites queued earlier in the frame, such as those of the system's own layer after loaded,
      // lie below this mark and are left out of the names.
      const uint16_t before = r.spriteCount();
      system->draw(r);
      for (uint16_t i = before; i < r.spriteCount(); ++i) {
        // The source's first value is the x given in SetUp, and so the index of the name. A sprite
        // from anywhere further right shows up as "?" instead of reading past the list.
        const auto k = static_cast<size_t>(r.sprites()[i].source[0]);
        names.emplace_back(k < std::size(RegionNames) ? RegionNames[k] : "?");
      }
    });
    renderer->render();
    // The probe must go after its one frame: it refers to the local names, which is gone once this
    // function returns, and a later render would call it again.
    renderer->getPass(RenderPassTypes::Main).layers.erase(
        std::remove(renderer->getPass(RenderPassTypes::Main).layers.begin(),
                    renderer->getPass(RenderPassTypes::Main).layers.end(), probe),
        renderer->getPass(RenderPassTypes::Main).layers.end());
    return names;
  }

  // A name's position here is its region's x, so SetUp and drawn() have to go through the same
  // list.
  static constexpr const char* RegionNames[] = {"indicator-1", "indicator-2", "indicator-3", "indicator-4",
                                          "gloamwick_window_no_power", "sign", "icon"};
  SpatialHash hash{Vector(256, 256), 16};
  // This is built together with the fixture, before SetUp starts the renderer, so the constructor
  // has to manage without one.
  std::unique_ptr<OverlaySystem> system = std::make_unique<OverlaySystem>();
};

// A hundred updates are well past the 63 after which a loaded system flips its sign, so a blinkOn
// of 0 shows that blinking waits for loaded. Gathering the visible machines does not wait.
TEST_F(OverlaySystems, NothingBeforeLoaded) {
  machine(8, 0);
  for (int i = 0; i < 100; ++i) system->update(Step);
  EXPECT_EQ(system->blinkOn, 0);
  EXPECT_EQ(system->visibleEntities.size(), 1u);
  // The layer is not there yet: the frame shows nothing of the overlay.
  const auto& layers = renderer->getPass(RenderPassTypes::Main).layers;
  EXPECT_TRUE(std::none_of(layers.begin(), layers.end(), [](const RenderLayerPtr& l) { return l->index == 105; }));
}

// The state is a set of bits, and some outrank others: 8 shows indicator-3 with 1 set, but adding
// 4 to 8 gives indicator-4, and 16 hides the machine even when 2 is set.
TEST_F(OverlaySystems, IndicatorsFollowTheState) {
  system->loaded();
  struct Case {
    uint8_t state;
    Names expected;
  };
  const Case cases[] = {
      {0, {"indicator-1"}},
      {1, {"indicator-2"}},
      {1 | 8, {"indicator-3"}},
      {8 | 4, {"indicator-4"}},
      {2, {"indicator-4"}},  // blinkOn is 0: no sign yet
      {16 | 2, {}},
  };
  for (const Case& test : cases) {
    Entity& entity = machine(8, test.state);
    system->update(Step);
    EXPECT_EQ(drawn(), test.expected) << int(test.state);
    EntityManager::instance().destroy(entity.id);
    EntityManager::instance().cleanup();
    // The hash keeps ids of its own, so without this the next case would still find the destroyed
    // machine in it.
    hash.clear();
  }
}

TEST_F(OverlaySystems, TheNoPowerSignBlinksInStep) {
  system->loaded();
  Entity& dark = machine(8, 2);
  Entity& custom = machine(24, 2);
  custom.get<OverlayComponent>().noPowerIndicator = region("sign");
  int flips = 0;
  int first = 0;
  for (int update = 1; update <= 126; ++update) {
    const uint8_t before = system->blinkOn;
    system->update(Step);
    // The increment happens on a change alone, and first keeps the update of the first one. Flips
    // at 63 and by 126 make two, so a period that drifted or fired twice would show.
    if (system->blinkOn != before && ++flips == 1) first = update;
  }
  EXPECT_EQ(first, 63);
  EXPECT_EQ(flips, 2);
  // Set by hand, so that the drawing part does not depend on where the count above stopped.
  system->blinkOn = 1;
  const Names shown = drawn();
  // The sign sits centred on the drawing's centre.
  EXPECT_EQ(shown, (Names{"indicator-4", "gloamwick_window_no_power", "indicator-4", "sign"}));
  (void)dark;
}

TEST_F(OverlaySystems, RecipeIconsAreLookedUpUntilFound) {
  Entity& gear = machine(8, 0);
  gear.set(std::make_unique<FabricatorComponent>()).recipe = "gear";
  Entity& empty = machine(24, 0);
  empty.set(std::make_unique<FabricatorComponent>());
  Entity& odd = machine(40, 2);
  odd.set(std::make_unique<FabricatorComponent>()).recipe = "odd";
  system->update(Step);
  EXPECT_EQ(drawn(), (Names{"indicator-1", "indicator-1", "indicator-4"}));  // displayRecipe is off
  EXPECT_EQ(lua("return recipeCalls"), "0");

  // This flag belongs to a system that the script makes and drops. The one under test is reached
  // through sys, which is cleared again because the fixture owns that system.
  lua("OverlaySystem.new().displayRecipe = true");
  luaState().set("sys", system.get());
  lua("sys.displayRecipe = true sys = nil");
  ASSERT_TRUE(system->displayRecipe);
  EXPECT_EQ(drawn(), (Names{"indicator-1", "icon", "indicator-1", "indicator-4"}));
  // The found icon is stored in the component, which is why the next draw asks for odd alone: two
  // calls become three, not four.
  EXPECT_EQ(gear.get<FabricatorComponent>().recipeIcon, region("icon"));
  EXPECT_EQ(lua("return recipeCalls"), "2");  // gear and odd; the empty recipe asks nothing
  drawn();
  EXPECT_EQ(lua("return recipeCalls"), "3");  // only odd again
  // With the sign showing, the icon is not drawn on the same frame.
  system->blinkOn = 1;
  gear.get<OverlayComponent>().state = 2;
  EXPECT_EQ(drawn(), (Names{"indicator-4", "gloamwick_window_no_power", "indicator-1", "indicator-4",
                            "gloamwick_window_no_power"}));
  // This is the system's own reset, which puts its settings back; system.reset() elsewhere
  // destroys the object.
  system->reset();
  EXPECT_FALSE(system->displayRecipe);
}

TEST_F(OverlaySystems, LoadedTwiceDrawsOnce) {
  system->loaded();
  system->loaded();
  const auto& layers = renderer->getPass(RenderPassTypes::Main).layers;
  EXPECT_EQ(std::count_if(layers.begin(), layers.end(), [](const RenderLayerPtr& l) { return l->index == 105; }), 1);
  // Dropping the system takes its layer along.
  system.reset();
  EXPECT_TRUE(std::none_of(layers.begin(), layers.end(), [](const RenderLayerPtr& l) { return l->index == 105; }));
  system = std::make_unique<OverlaySystem>();
}

TEST_F(OverlaySystems, BrokenAndVanishedMachines) {
  system->loaded();
  Entity& broken = machine(8, 0);
  // Drawing this machine now throws on the missing transform. The system has to catch that for the
  // one machine, go on to the others and log it once, however many frames follow.
  broken.components.erase(TransformComponent::Cid);
  Entity& gone = machine(24, 0);
  machine(40, 8);
  system->update(Step);
  EntityManager::instance().destroy(gone.id);
  // The component is still readable here because cleanup has not run. No update follows before
  // drawing, so the system's list was gathered while this machine existed and has to cope with its
  // absence.
  system->remove(gone, gone.get<OverlayComponent>());
  EntityManager::instance().cleanup();
  CaptureLog log;
  EXPECT_EQ(drawn(), Names{"indicator-3"});
  EXPECT_EQ(drawn(), Names{"indicator-3"});
  EXPECT_EQ(log.count("Overlay of " + toString(broken) + " not drawn: phmap at(): lookup non-existent key"), 1u);

  // Without a world, nothing is on screen.
  lua("World = nil");
  system->update(Step);
  EXPECT_TRUE(system->visibleEntities.empty());
}

TEST_F(OverlaySystems, AMachineShowsItsConsumer) {
  system->loaded();
  Entity& made = machine(8, OverlayComponent::DefaultState);
  auto& consumer = made.set(std::make_unique<ConsumerComponent>());
  // The first create, inside machine(), ran before the consumer existed; this one ties the overlay
  // to it. From here a change of the consumer's state shows in the next draw without another
  // update.
  made.get<OverlayComponent>().create(made);
  system->update(Step);
  EXPECT_EQ(drawn(), Names{"indicator-4"});
  consumer.addState(ConsumerState::Powered);
  EXPECT_EQ(drawn(), Names{"indicator-3"});
  consumer.addState(ConsumerState::Running);
  EXPECT_EQ(drawn(), Names{"indicator-1"});
}

}  // namespace
}  // namespace torvo::test
