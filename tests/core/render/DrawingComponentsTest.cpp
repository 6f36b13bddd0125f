/*
 * Checks the drawing and physics components from two sides: Lua chunks whose results are compared
 * as text, and direct C++ calls. A table of chunks with their expected strings feeds a single
 * loop, so a new Lua case is just a new row. The C++ tests cover the binary records, written and
 * read back through a pair of streams, then the rules for pushing and waking a physics body, and
 * last the position an entity gets when it is created from a prefab. The chunks run in the
 * fixture's Lua state.
 */
#include "../EntityFixture.h"

#include "base/stream/DataStream.h"
#include "base/LuaState.h"
#include "core/image/Atlases.h"
#include "core/render/LightComponents.h"
#include "core/render/PhysicsComponent.h"
#include "core/render/RenderComponent.h"
#include "core/render/TransformComponent.h"
#include "support/LuaRun.h"

namespace torvo::test {
namespace {

// A chunk that raises an error also comes back as text, so the rows for rejected arguments need no
// separate path into Lua.
std::string lua(const std::string& code) { return runLua(luaState(), code); }

using DrawingComponents = EntityTest;

// Results are joined into one string, so a row can pin several values at once. Numbers too large
// for a byte come back wrapped: layer 260 reads as 4 and opacity 300 as 44, each 256 less.
struct Case {
  const char* name;
  // Physics flags are compared as one number. The defaults give 31. Asking for neither sleep nor
  // awake gives 29, so only one bit, worth 2, is cleared: a body that may not sleep stays awake.
  // Turning off bullet and enabled takes away 12 and leaves 19.
  const char* code;
  // Text that begins with "error: " names a fragment to look for. Anything else must match
  // exactly, down to the line breaks and uneven padding in the tostring rows.
  const char* expected;
};

// Readers, then the Lua fields and methods, one kind per group of rows.
const Case luaCases[] = {
    {"transform defaults", "local t = Entity.new(5):addTransform() return tostring(t.position)..tostring(t.scale)..t.angle",
     "Vector<0, 0>Vector<1, 1>0"},
    {"transform only angle",
     "local t = Entity.new(5):addTransform({angle = 30}) return tostring(t.position)..tostring(t.scale)..tostring(t.origin)..t.angle",
     "Vector<0, 0>Vector<1, 1>Vector<0, 0>30"},
    {"transform keys",
     "local t = Entity.new(5):addTransform({position = Vector.new(3, 4), origin = Vector.new(1, 2), scale = Vector.new(2, 2), "
     "angle = 'x'}) return tostring(t.position)..tostring(t.origin)..tostring(t.scale)..t.angle",
     "Vector<3, 4>Vector<1, 2>Vector<2, 2>0"},
    {"transform fields write", "local e = Entity.new(5) e:addTransform() e.transform.position.x = 7 e:getTransform().angle = 9 "
     "return e.transform.position.x + e:getTransform().angle", "16"},
    {"transform text", "local t = Entity.new(5):addTransform({angle = 1.5}) return tostring(t)",
     "Transform<\n    position=Vector<0, 0>\n    origin=Vector<0, 0>\n    scale=Vector<1, 1>\n    angle=1.5\n>"},
    {"render name only",
     "local r = Entity.new(5):addRender('props.barrel') return r.atlas == atlases.get('props.barrel') and r.material..' '..r.layer"
     "..' '..tostring(r.color)", "0 0 Color<255, 255, 255, 255>"},
    {"render table",
     "local r = Entity.new(5):addRender('props.barrel', {layer = 260, color = Color.new(1, 2, 3, 4), material = 'glow'}) "
     "return r.layer..' '..tostring(r.color)..' '..r.material", "4 Color<1, 2, 3, 4> 0"},
    {"render replaces", "local e = Entity.new(5) local a = e:addRender('a') a.layer = 3 local b = e:addRender('b') "
     "return e.render.layer", "0"},
    {"render text", "local r = Entity.new(5):addRender('props.barrel') r.bounds = Rect.new(1, 2, 3, 4) "
     "return tostring(r) == 'Render<\\n    atlas='..r.atlas..'\\n     bounds=Rect<1, 2, 3, 4>\\n    color=Color<255, 255, 255, 255>\\n>'",
     "true"},
    {"physics defaults", "local p = Entity.new(5):addPhysics({body = Rect.new(0, 0, 8, 8)}) return p.flags..' '..p.type..' '"
     "..p.filter..' '..p.collides..' '..tostring(p.terminalVelocity)..' '..p.friction", "31 1 2 255 Vector<15, 15> 1"},
    {"physics no sleep", "return Entity.new(5):addPhysics({body = Rect.new(0, 0, 8, 8), allowSleep = false, awake = false}).flags",
     "29"},
    {"physics keys", "local p = Entity.new(5):addPhysics({body = Rect.new(1, 2, 8, 8), type = 2, layer = PhysicsLayers.MONSTER, "
     "filter = 6, collides = 5, bullet = false, enabled = false, gravityScale = 0.5, damping = Vector.new(1, 1)}) "
     "return p.flags..' '..p.type..' '..p.layer..' '..p.filter..' '..p.collides..' '..p.gravityScale..' '..tostring(p.body)",
     "19 2 8 6 5 0.5 Rect<1, 2, 8, 8>"},
    {"physics needs a body", "return Entity.new(5):addPhysics({})", "error: addPhysics: \"body\" must be a Rect"},
    {"physics listener", "local hits = 0 local p = Entity.new(5):addPhysics({body = Rect.new(0, 0, 1, 1), "
     "onCollision = function() hits = hits + 1 return true end}) return p.onCollision:has(1)", "true"},
    {"physics methods", "local p = Entity.new(5):addPhysics({body = Rect.new(0, 0, 1, 1)}) p:setEnabled(false) "
     "p:setUseFriction(false) p.collision = 4 local g = p:isTouchingGround() p:stopTouchingGround() "
     "return tostring(p:isEnabled())..tostring(p:isUsingFriction())..tostring(g)..tostring(p:isTouchingGround())"
     "..tostring(p:isBullet())..tostring(p:isSleepingAllowed())..tostring(p:isAwake())", "falsefalsetruefalsetruetruetrue"},
    {"physics text", "local p = Entity.new(5):addPhysics({body = Rect.new(0, 0, 1, 1), enabled = false}) return tostring(p)",
     "Physics<\n    velocity= Vector<0, 0>\n     enabled=0\n    awake=1\n>"},
    {"occlusion", "local o = Entity.new(5):addOcclusion({area = TileRect.new(1, 2, 3, 4), opacity = 300}) "
     "return tostring(o.area)..' '..o.opacity..' '..tostring(o.obstructs)", "TileRect<1, 2, 3, 4> 44 true"},
    {"occlusion bad area", "return Entity.new(5):addOcclusion({area = 3})", "error: addOcclusion: \"area\" must be a TileRect"},
    {"occlusion text", "return tostring(Entity.new(5):addOcclusion({opacity = 7, obstructs = false}))",
     "Occlusion<\n    area= TileRect<0, 0, 0, 0>\n     opacity=7\n    obstructs=0\n>"},
    {"light", "local l = Entity.new(5):addLight({intensity = 9, brightness = 3, needsExploration = false}) "
     "return l.intensity..' '..l.brightness..' '..tostring(l.color)..' '..tostring(l.needsExploration)",
     "9 3 Color<255, 255, 255, 255> false"},
    {"light text", "return tostring(Entity.new(5):addLight({color = Color.new(1, 2, 3)}))",
     "Light<\n    intensity=0\n    brightness=0\n    color=Color<1, 2, 3, 255>\n>"},
    {"illumination", "local i = Entity.new(5):addIllumination(2.7) return tostring(i)..' '..string.format('%.1f', i.value)..' '..i:getType()",
     "Illumination<2> 2.7 illumination"},
    {"collision layers", "return PhysicsLayers.NONE..PhysicsLayers.PLAYER..PhysicsLayers.GROUND..PhysicsLayers.ITEM..PhysicsLayers.MONSTER",
     "01248"},
    {"center from physics", "local e = Entity.new(5) e:addRender('a').center = Vector.new(9, 9) "
     "e:addPhysics({body = Rect.new(10, 20, 4, 6)}) return tostring(e:getCenter())", "Vector<12, 23>"},
    {"center from render", "local e = Entity.new(5) e:addRender('a').center = Vector.new(9, 8) return tostring(e:getCenter())",
     "Vector<9, 8>"},
    {"center of neither", "return Entity.new(5):getCenter()", "error: phmap at(): lookup non-existent key"},
};

// The getCenter rows fix an order of preference. A physics body wins over the render component, so
// body (10, 20, 4, 6) gives 10 + 4/2 = 12 and 20 + 6/2 = 23 although the render center is (9, 9).
// Without a body the render center is used, and with neither the lookup raises an error.
TEST_F(DrawingComponents, LuaReadersFieldsAndMethods) {
  for (const Case& c : luaCases) {
    const std::string result = lua(c.code);
    // The seven characters of the prefix are cut off and the rest is searched for, so the reported
    // message may carry more text around it.
    if (std::string_view(c.expected).starts_with("error: ")) {
      EXPECT_NE(result.find(std::string_view(c.expected).substr(7)), std::string::npos) << c.name << ": " << result;
    } else {
      EXPECT_EQ(result, c.expected) << c.name;
    }
  }
}

// Records: exact sizes, and a round trip over a prototype's clone restores the saved fields while
// the fields left out keep the clone's values.
template <class Kind>
void roundTrip(Kind& saved, size_t size, Kind& loaded) {
  WriteStream out;
  saved.serialize(out);
  // The exact size guards the saved format: a field added to the record or dropped from it is
  // noticed even if the reading side was changed to match.
  EXPECT_EQ(out.size(), size) << saved.getType();
  ReadStream in(out.data(), out.size());
  loaded.deserialize(in);
  // Both checks are needed: this one catches a reader that wants more bytes than were written, the
  // next one a reader that takes fewer.
  EXPECT_FALSE(in.failed());
  EXPECT_EQ(in.remaining(), 0u);
}

TEST_F(DrawingComponents, RecordsHaveTheirSizesAndRoundTrip) {
  TransformComponent transform;
  transform.position = {1, 2};
  transform.scale = {3, 4};
  transform.origin = {5, 6};
  transform.angle = 7;
  transform.center = {8, 9};
  TransformComponent t2;
  // Differs from the saved {8, 9}, so the last check on t2 can tell a center that was kept from
  // one read out of the record.
  t2.center = {1, 1};
  // 28 bytes are seven four-byte numbers: two each for position, scale and origin, and one for the
  // angle.
  roundTrip(transform, 28, t2);
  EXPECT_EQ(t2.position, transform.position);
  EXPECT_EQ(t2.scale, transform.scale);
  EXPECT_EQ(t2.origin, transform.origin);
  EXPECT_EQ(t2.angle, 7);
  EXPECT_EQ(t2.center, (Vector{1, 1}));

  PhysicsComponent physics;
  physics.flags = 9;
  physics.collision = 4;
  physics.velocity = {1, 2};
  physics.damping = {3, 4};
  physics.friction = 5;
  physics.gravityScale = 6;
  physics.restitution = 7;
  physics.body = {1, 1, 1, 1};
  PhysicsComponent p2;
  // 30 bytes: one each for flags and collision, eight each for velocity and damping, and four each
  // for friction, gravity scale and restitution.
  roundTrip(physics, 30, p2);
  // The body is not in the record, so the source is set back to an empty one before it is compared
  // with p2.
  physics.body = {};
  EXPECT_TRUE(p2.equals(physics));

  OcclusionComponent occlusion;
  occlusion.area = {1, -2, 3, 4};
  occlusion.opacity = 9;
  OcclusionComponent o2;
  // Only the area is stored, four bytes per number, and the -2 shows that the sign survives. The
  // opacity of 9 stays behind.
  roundTrip(occlusion, 16, o2);
  EXPECT_EQ(o2.area, occlusion.area);
  EXPECT_EQ(o2.opacity, 0);

  // Without handle tables the atlas id reads as none; the stream maps it by key in a real load.
  RenderComponent render;
  render.color = {1, 2, 3, 4};
  render.layer = 5;
  RenderComponent r2;
  // 7 bytes: two for the atlas id, four for the color and one for the layer.
  roundTrip(render, 7, r2);
  EXPECT_EQ(r2.color, render.color);
  EXPECT_EQ(r2.layer, 5);
}

TEST_F(DrawingComponents, ImpulsesAndWaking) {
  struct Row {
    const char* name;
    uint8_t type;
    uint8_t flags;
    bool wake;
    Vector velocity;  // after applyImpulse({2, 3}) from velocity {1, 1}
    uint8_t flagsAfter;
  };
  using F = uint8_t;
  // Only a body that is not static and is awake by the time of the push takes the impulse. An
  // awake one adds it: {1, 1} + {2, 3} = {3, 4}. A sleeping one that gets woken ends at {2, 3},
  // because waking clears the old velocity before the impulse is added. Waking needs ALLOW_SLEEP
  // as well, so a body with no flags stays as it was even when wake is true.
  const Row rows[] = {
      {"static", 0, F(PhysicsFlags::AWAKE | PhysicsFlags::ALLOW_SLEEP), true, {1, 1}, F(PhysicsFlags::AWAKE | PhysicsFlags::ALLOW_SLEEP)},
      {"awake", 2, PhysicsFlags::AWAKE, false, {3, 4}, PhysicsFlags::AWAKE},
      {"asleep, not woken", 2, PhysicsFlags::ALLOW_SLEEP, false, {1, 1}, PhysicsFlags::ALLOW_SLEEP},
      {"asleep, may not sleep", 2, PhysicsFlags::NONE, true, {1, 1}, PhysicsFlags::NONE},
      {"asleep, woken", 2, PhysicsFlags::ALLOW_SLEEP, true, {2, 3}, F(PhysicsFlags::ALLOW_SLEEP | PhysicsFlags::AWAKE)},
  };
  for (const Row& row : rows) {
    PhysicsComponent p;
    p.type = row.type;
    p.flags = row.flags;
    p.velocity = {1, 1};
    p.sleepCounter = 5;
    p.applyImpulse({2, 3}, row.wake);
    EXPECT_EQ(p.velocity, row.velocity) << row.name;
    EXPECT_EQ(p.flags, row.flagsAfter) << row.name;
  }

  PhysicsComponent p;
  p.flags = PhysicsFlags::AWAKE;  // may not sleep
  // Refused, because going to sleep requires ALLOW_SLEEP.
  p.setAwake(false);
  EXPECT_TRUE(p.isAwake());
  p.flags = PhysicsFlags::AWAKE | PhysicsFlags::ALLOW_SLEEP;
  p.velocity = {4, 4};
  p.sleepCounter = 9;
  // With the flag present the body falls asleep, which also clears its velocity and counter, so no
  // old movement is left for when it wakes.
  p.setAwake(false);
  EXPECT_FALSE(p.isAwake());
  EXPECT_EQ(p.velocity, (Vector{0, 0}));
  EXPECT_EQ(p.sleepCounter, 0);

  PhysicsCollision contact;
  // Slopes 1 and 2 count as a contact while 4 and 8 do not, so a nonzero slope alone is not
  // enough. The first pair is spelled out because the list's element type is deduced from it.
  for (auto [slope, exists] : {std::pair{1, true}, {2, true}, {4, false}, {8, false}}) {
    contact.slope = static_cast<uint8_t>(slope);
    EXPECT_EQ(contact.exists(), exists) << slope;
  }
}

TEST_F(DrawingComponents, CreateMovesTheTransformUnlessThePositionIsZero) {
  Entity& proto = prefab("lamp");
  proto.set(std::make_unique<TransformComponent>()).position = {3, 4};
  // A position of {0, 0} reads as not given, so the prefab's own {3, 4} stays.
  EXPECT_EQ(manager().create(proto, 0, {}, true)->get<TransformComponent>().position, (Vector{3, 4}));
  // One nonzero coordinate is enough to count as a position, and then both are replaced: y becomes
  // 0 and does not keep the prefab's 4.
  EXPECT_EQ(manager().create(proto, 0, {5, 0}, true)->get<TransformComponent>().position, (Vector{5, 0}));
  EXPECT_EQ(lua("return tostring(EntityManager.create('lamp', Vector.new(0, 6)).transform.position)"), "Vector<0, 6>");
  // The prefab must come through unchanged, or one entity's position would leak into those created
  // after it.
  EXPECT_EQ(proto.get<TransformComponent>().position, (Vector{3, 4}));
}

}  // namespace
}  // namespace torvo::test
