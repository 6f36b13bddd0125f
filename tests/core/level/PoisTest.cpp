/*
 * Drives level loading end to end: a test writes JSON or raw bytes into a data folder, has the
 * loader read it, then checks the list of worlds, the lookup of levels by uid, the queries from
 * C++ and Lua, and the log. The list of worlds, the uid lookup and the log are shared by the loads
 * of a test, so later checks see what earlier loads left behind. Loads started by pois::load or
 * resource::reloadChangedFile need file::waitAll before their outcome is read, while
 * resource::loadAndWait needs nothing more.
 */
#include "LevelFixture.h"

#include "../resource/ResourceFixture.h"
#include "core/resource/Resource.h"
#include "file/File.h"
#include "file/FileAsync.h"

#include <fstream>
#include <sstream>

namespace torvo::test {
namespace {

// Level files under a data folder of their own, loaded through the resource loader.
class PoisTest : public LevelTest {
protected:
  // The loader goes in last, once both fixtures are up, so that a load started by a test body
  // finds it installed.
  void SetUp() override {
    LevelTest::SetUp();
    resources.SetUp();
    pois::installLoader();
  }
  // Undoes SetUp in reverse: the resource side goes down while the level fixture beneath it still
  // stands.
  void TearDown() override {
    resources.TearDown();
    LevelTest::TearDown();
  }

  // ResourceFixture is a test fixture itself, so holding one as a member takes an empty TestBody
  // to make it a concrete class. The using lines make its set-up, tear-down and write callable
  // from PoisTest, which already has LevelTest as its base.
  struct Resources : ResourceFixture {
    void TestBody() override {}
    using ResourceFixture::SetUp;
    using ResourceFixture::TearDown;
    using ResourceFixture::write;
  } resources;

  // Takes JSON and dumps it, so what it writes is well formed. Tests that need broken text or raw
  // bytes call resources.write directly.
  void write(const std::string& path, const json& file) { resources.write(path, file.dump()); }
  // The level has no layers. Type 1 and impact 2 are the defaults, and the query test passes its
  // own values to tell its levels apart.
  static json level(int uid, const std::string& identifier, int type = 1, int impact = 2) {
    return levelJson(uid, identifier, levelFields(type, impact), json::array());
  }
  // The level identifiers of a list, joined.
  template <class List>
  static std::string names(const List& levels) {
    // The space goes in front of an identifier once there is text before it, so an empty list
    // gives "" and two levels give "A1 A2" with no trailing space.
    std::string text;
    for (const auto& level : levels) text += (text.empty() ? "" : " ") + level->identifier;
    return text;
  }
};

// Four files are written and two worlds come out: c.txt is passed over for its extension and
// deep/d.ldtk because subfolders are not searched.
TEST_F(PoisTest, LoadsEveryLevelFileOfTheFolder) {
  write("pois/a.ldtk", fileJson({level(1, "A1"), level(2, "A2")}));
  write("pois/b.ldtk", fileJson({level(3, "B1")}));
  write("pois/c.txt", fileJson({level(4, "C1")}));
  write("pois/deep/d.ldtk", fileJson({level(5, "D1")}));
  pois::load("pois/");
  // The files may still be loading when pois::load returns, so the list is not read before this
  // wait.
  file::waitAll();
  ASSERT_EQ(pois::worlds().size(), 2u);
  EXPECT_TRUE(log.contains("Loading LDtk: pois/a.ldtk"));
  EXPECT_TRUE(log.contains("Loading LDtk: pois/b.ldtk"));
  // A world's id is its index in the list, whichever file came first.
  for (uint32_t i = 0; i < 2; ++i) EXPECT_EQ(pois::worlds()[i].id, i);
  // The order of the two files is not fixed, so the expected text is picked by the path that
  // landed at index 0. Within a world the levels keep the order of their file.
  EXPECT_EQ(names(pois::getWorld(0)->levels) + "|" + names(pois::getWorld(1)->levels),
            pois::worlds()[0].path == "pois/a.ldtk" ? "A1 A2|B1" : "B1|A1 A2");
  EXPECT_EQ(pois::getPOI(3)->identifier, "B1");
  EXPECT_EQ(pois::getPOI(4), nullptr);
  // getLdtk turns a resource handle into an index into worlds(), which leads from a path to its
  // world without knowing the load order.
  const ResourceHandle handle = resource::find(HashString("pois/b.ldtk"));
  EXPECT_EQ(pois::worlds()[resource::getLdtk(handle)].path, "pois/b.ldtk");
}

// A reference taken early stays valid while the list grows, and a reload refills it in place.
TEST_F(PoisTest, ReloadReplacesTheLevelsOfTheSameWorld) {
  write("pois/a.ldtk", fileJson({level(1, "Old")}));
  resource::loadAndWait(resource::ResourceType::Ldtk, "pois/a.ldtk");
  LdtkWorld* first = pois::getWorld(0);
  ASSERT_NE(first, nullptr);
  // Forty more worlds give the list ample cause to grow. The pointer comparison after the loop
  // fails if growth moves world 0 to another address.
  for (int i = 0; i < 40; ++i) {
    write("pois/more" + std::to_string(i) + ".ldtk", fileJson({level(100 + i, "M")}));
    resource::loadAndWait(resource::ResourceType::Ldtk, "pois/more" + std::to_string(i) + ".ldtk");
  }
  ASSERT_EQ(pois::worlds().size(), 41u);
  EXPECT_EQ(pois::getWorld(0), first);

  // Both references go into Lua globals so that the script run after the reload uses the same
  // objects instead of fetching them again.
  ASSERT_EQ(runLua(luaState(), "keptWorld = pois.getWorld(0) keptLevel = keptWorld.levels[1] return keptLevel.uid"), "1");

  write("pois/a.ldtk", fileJson({level(2, "New1"), level(3, "New2")}));
  // The return value says that the reload was taken up, not that it is finished; the new levels
  // are there after the wait.
  ASSERT_TRUE(resource::reloadChangedFile("pois/a.ldtk"));
  file::waitAll();
  // Still 41: the reload filled the existing world instead of adding a second one for the same
  // path.
  EXPECT_EQ(pois::worlds().size(), 41u);
  EXPECT_EQ(names(first->levels), "New1 New2");
  // A script's references: the world shows the new levels, a level it kept stays readable.
  EXPECT_EQ(runLua(luaState(), "return keptWorld.levels[2].identifier .. ' ' .. keptLevel.identifier"), "New2 Old");
  // The Lua state is reached through a global function, so the test clears its globals rather than
  // leave references to its world and level there.
  luaState().run("keptWorld = nil keptLevel = nil");
  EXPECT_EQ(pois::getPOI(1)->identifier, "Old");  // uids stay until replaced
  // With 41 worlds the last index is 40, so 41 is the first one outside the list and gives null.
  EXPECT_EQ(pois::getWorld(41), nullptr);
}

// A broken file on reload is logged by the loader and the world keeps what it had.
TEST_F(PoisTest, FailedReloadKeepsThePreviousWorld) {
  write("pois/a.ldtk", fileJson({level(1, "Kept")}));
  resource::loadAndWait(resource::ResourceType::Ldtk, "pois/a.ldtk");
  // The two texts fail at different stages. The first is cut off and does not parse; the second is
  // valid JSON whose level has Impact but no Type, so it fails while the level is being read.
  // Neither may disturb the world already loaded.
  const std::string broken[] = {
      "{\"levels\": [",
      fileJson({levelJson(2, "NoType", {fieldJson("Impact", "Int", 1)}, json::array())}).dump(),
  };
  resources.write("pois/a.ldtk", broken[0]);
  // True even for a broken file, since the contents are judged later. The failure shows in the log
  // after the wait.
  ASSERT_TRUE(resource::reloadChangedFile("pois/a.ldtk"));
  file::waitAll();
  resources.write("pois/a.ldtk", broken[1]);
  ASSERT_TRUE(resource::reloadChangedFile("pois/a.ldtk"));
  file::waitAll();
  ASSERT_EQ(pois::worlds().size(), 1u);
  EXPECT_EQ(names(pois::worlds()[0].levels), "Kept");
  // The level of the refused file must not be left in the uid lookup either.
  EXPECT_EQ(pois::getPOI(2), nullptr);
  // The expected text stops at the name of the parser's error, so the JSON library's further
  // wording does not matter here.
  EXPECT_TRUE(log.mentions("Failed to load resource pois/a.ldtk: [json.exception.parse_error"));
  EXPECT_TRUE(log.mentions("Failed to load resource pois/a.ldtk: level \"NoType\": field \"Type\" must hold an integer"));
}

// The text is valid JSON, but its top level is a list instead of a project object. A handle comes
// back all the same, and getLdtk answers -1 for it because no world was made.
TEST_F(PoisTest, FailedFirstLoadAddsNoWorld) {
  resources.write("pois/bad.ldtk", "[1, 2]");
  const ResourceHandle handle = resource::loadAndWait(resource::ResourceType::Ldtk, "pois/bad.ldtk");
  EXPECT_TRUE(pois::worlds().empty());
  EXPECT_EQ(resource::getLdtk(handle), -1);
  EXPECT_TRUE(log.mentions("Failed to load resource pois/bad.ldtk"));
}

// Type 0 and impact 0 accept any value, while biome is a mask that must share a bit with the
// level's. The level has 8 | 16 = 24, so mask 8 matches and mask 2 | 4 = 6 does not; mask 0
// matches nothing. The group and the surface flag must be equal: an empty group is no wildcard,
// and "cam" does not match "camp" as a prefix.
TEST_F(PoisTest, QueryMatchesEveryCondition) {
  LdtkLevel level;
  level.type = 2;
  level.biomes = 8 | 16;
  level.impact = 3;
  level.groupID = "camp";
  level.onSurface = true;
  struct Case {
    POIQuery query;
    bool matches;
  };
  const Case cases[] = {
      {{0, 127, 0, "camp", true}, true},   {{2, 8, 3, "camp", true}, true},   {{1, 127, 0, "camp", true}, false},
      {{0, 2 | 4, 0, "camp", true}, false}, {{0, 0, 0, "camp", true}, false}, {{0, 127, 2, "camp", true}, false},
      {{0, 127, 0, "", true}, false},      {{0, 127, 0, "cam", true}, false}, {{0, 127, 0, "camp", false}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pois::matches(c.query, level), c.matches) << c.query.type << " " << c.query.biome << " " << c.query.impact
                                                         << " " << c.query.groupID << " " << c.query.onSurface;
  }
  level.biomes = 0;
  EXPECT_FALSE(pois::matches(POIQuery{}, level));
}

TEST_F(PoisTest, ScriptsQueryLevelsInWorldAndFileOrder) {
  json a = fileJson({level(1, "Mine", 1, 1), level(2, "Camp", 2, 2), level(3, "Ruin", 1, 3)});
  // Indices 3 and 7 rely on the order in which levelFields lists its fields. A field inserted
  // before them would make these edits hit the wrong one.
  a["levels"][1]["fieldInstances"][3]["__value"] = "village";  // GroupID
  for (json& l : a["levels"]) l["fieldInstances"][7]["__value"] = false;  // OnSurface
  write("pois/a.ldtk", a);
  // Lake keeps the fixture's OnSurface value, true, which sets it apart from the three levels of
  // the first file.
  write("pois/b.ldtk", fileJson({level(4, "Lake", 1, 1)}));
  // Loading one file after the other fixes the order: a.ldtk is world 0 and b.ldtk world 1. The
  // query results and the getWorld calls below depend on that.
  resource::loadAndWait(resource::ResourceType::Ldtk, "pois/a.ldtk");
  resource::loadAndWait(resource::ResourceType::Ldtk, "pois/b.ldtk");
  const auto run = [](const std::string& code) { return runLua(luaState(), code); };
  const std::string collect = R"(
    local function names(list)
      local out = {}
      for i = 1, #list do out[#out + 1] = list[i].identifier end
      return table.concat(out, " ")
    end
  )";
  // The default query takes any type, impact and biome bit, but wants an empty group and a level
  // not on the surface. Camp drops out for its group and Lake for its surface flag.
  EXPECT_EQ(run(collect + "return names(pois.queryPOIs(POIQuery.new()))"), "Mine Ruin");
  EXPECT_EQ(run(collect + "return names(pois.queryPOIs(POIQuery.new(1)))"), "Mine Ruin");
  // A single argument is told apart by its Lua type: a number sets the type, a string the group, a
  // boolean the surface flag. The other conditions keep their defaults.
  EXPECT_EQ(run(collect + "return names(pois.queryPOIs(POIQuery.new('village')))"), "Camp");
  // The full form takes type, biome mask, impact, group and surface flag. Mine and Lake both have
  // impact 1, and the surface flag leaves Mine.
  EXPECT_EQ(run(collect + "return names(pois.queryPOIs(POIQuery.new(0, 127, 1, '', false)))"), "Mine");
  EXPECT_EQ(run(collect + "return names(pois.queryPOIs(POIQuery.new(true)))"), "Lake");
  EXPECT_EQ(run(collect + "local q = POIQuery.new() q.biome = 0 return names(pois.queryPOIs(q))"), "");
  EXPECT_EQ(run("return pois.getPOI(2).identifier .. ' ' .. tostring(pois.getPOI(99))"), "Camp nil");
  // World indices start at 0 even in Lua, so getWorld(1) is the second world, while the lists
  // handed to scripts start at 1.
  EXPECT_EQ(run("local w = pois.getWorld(1) return w.id .. ' ' .. #w.levels .. ' ' .. w.worldGridWidth"), "1 1 16");
  EXPECT_EQ(run("return #pois.getWorlds() .. ' ' .. tostring(pois.getWorld(2))"), "2 nil");
  // The expected text is four values run together: the name "Village", the distance maximum 5, the
  // tag test true and the biome mask 10, which is 2 | 8.
  EXPECT_EQ(run("local l = pois.getPOI(1) return l.relationships[1].name .. l.relationships[1].distance.max .. "
                "tostring(l:hasTag('boss')) .. l.biomes"),
            "Village5true10");
}

// A world written through the schemas (with the field list) reads back as a ".pois" file; its
// levels are not entered by uid.
TEST_F(PoisTest, PoisFileRoundTripsThroughTheSchemas) {
  // The fields differ in shape on purpose: text, colour, list of points, tile rectangle, null and
  // a fraction. The comparison of value and values at the end covers how each of these is stored.
  const json entities = entitiesLayer({entityJson(
      "Chest", 2, 3,
      {fieldJson("GroupID", "String", "camp"), fieldJson("Color", "Color", "#102030"),
       fieldJson("Spots", "Array<Point>", {{{"cx", 1}, {"cy", 2}}}), fieldJson("Icon", "Tile", {{"x", 16}, {"y", 32}, {"w", 16}, {"h", 16}}),
       fieldJson("Note", "String", nullptr), fieldJson("Speed", "Float", 1.5)})});
  // The second tile sits at pixel 16, which must come back as tile position (1, 0) at 16 pixels
  // per tile.
  const json backwall = tilesLayer("Backwall", {gridTile(0, 0, 0), gridTile(2, 16, 0)}, 2, 1);
  json file = fileJson({levelJson(7, "Cave", levelFields(2, 3), {entities, backwall, intGridLayer("BackwallDensity", {1, 3}, 2, 1)})});
  write("pois/cave.ldtk", file);
  resource::loadAndWait(resource::ResourceType::Ldtk, "pois/cave.ldtk");
  ASSERT_EQ(pois::worlds().size(), 1u);
  // The script sets the uid to 70 before saving, so the copy can be told from the original. This
  // changes the level in memory and leaves the uid lookup, filled during the load, under 7.
  const std::string saved = runLua(luaState(), R"(
    local world = pois.getWorld(0)
    world.levels[1].uid = 70
    local out = WriteStream.new()
    out:serialize(world)
    return file.save("pois/cave.pois", out)
  )");
  ASSERT_EQ(saved, "0");
  // The ".pois" file is requested with the same resource type as the JSON file, so telling the two
  // formats apart is up to the loader.
  resource::loadAndWait(resource::ResourceType::Ldtk, "pois/cave.pois");
  ASSERT_EQ(pois::worlds().size(), 2u);
  const LdtkWorld& original = pois::worlds()[0];
  const LdtkWorld& copy = pois::worlds()[1];
  EXPECT_EQ(copy.path, "pois/cave.pois");
  EXPECT_EQ(copy.worldGridWidth, 16);
  EXPECT_EQ(copy.worldLayout, "Free");
  ASSERT_EQ(copy.levels.size(), 1u);
  const LdtkLevel& a = *original.levels[0];
  const LdtkLevel& b = *copy.levels[0];
  EXPECT_EQ(b.identifier, "Cave");
  EXPECT_EQ(b.uid, 70);
  EXPECT_EQ(b.size, a.size);
  EXPECT_EQ(b.type, 2);
  EXPECT_EQ(b.impact, 3);
  EXPECT_EQ(b.biomes, 10);
  EXPECT_EQ(b.quantity, IntRange(1, 3));
  ASSERT_EQ(b.relationships.size(), 1u);
  EXPECT_EQ(b.relationships[0].distance, IntRange(2, 5));
  EXPECT_TRUE(b.hasTag(HashString("boss")));
  // The sizes are asserted, not just expected, because the loop indexes both lists with the same i
  // and would run past the shorter one.
  ASSERT_EQ(b.fields.size(), a.fields.size());
  for (size_t i = 0; i < a.fields.size(); ++i) {
    EXPECT_EQ(b.fields[i].identifier, a.fields[i].identifier);
    EXPECT_EQ(b.fields[i].type, a.fields[i].type);
    EXPECT_EQ(b.fields[i].value, a.fields[i].value);
    EXPECT_EQ(b.fields[i].values, a.fields[i].values);
  }
  // Layers keep the order in which they were given: entities, backwall, then the density grid at
  // index 2.
  ASSERT_EQ(b.layers.size(), 3u);
  EXPECT_EQ(b.layers[2].grid, (std::vector<int32_t>{1, 3}));
  ASSERT_EQ(b.backwall.tiles.size(), 2u);
  EXPECT_EQ(b.backwall.tiles[1].id, moss);
  EXPECT_EQ(b.backwall.tiles[1].position, TileVector(1, 0));
  EXPECT_EQ(b.backwall.tiles[1].quantity, IntRange(1500, 2000));
  ASSERT_EQ(b.entities.entities.size(), 1u);
  const LdtkEntity& chest = b.entities.entities[0];
  const LdtkEntity& source = a.entities.entities[0];
  EXPECT_EQ(chest.identifier, "Chest");
  EXPECT_EQ(chest.position, TileVector(2, 3));
  // The GroupID field appears twice after loading: as the entity's own groupID and still as an
  // entry in its field list.
  EXPECT_EQ(chest.groupID, HashString("camp"));
  EXPECT_EQ(chest.tags, source.tags);
  ASSERT_EQ(chest.fields.size(), source.fields.size());
  for (size_t i = 0; i < source.fields.size(); ++i) {
    EXPECT_EQ(chest.fields[i].value, source.fields[i].value) << source.fields[i].identifier;
    EXPECT_EQ(chest.fields[i].values, source.fields[i].values) << source.fields[i].identifier;
  }
  EXPECT_EQ(pois::getPOI(70), nullptr);
  // Found under 7 although the original level's uid is 70 by now, since the lookup keeps the key
  // it was given at load.
  EXPECT_EQ(pois::getPOI(7)->identifier, "Cave");
}

// The save payload's bounds apply to ".pois" files: an implausible raw size is refused before
// anything is allocated, and no world appears.
TEST_F(PoisTest, DamagedPoisPayloadIsRefused) {
  std::string bytes = "VROT";
  // As a little-endian 32-bit number these bytes are 0x7FFFFFF0, about two billion, in a file that
  // goes on for just 33 more bytes.
  bytes += std::string("\xF0\xFF\xFF\x7F", 4);
  bytes += '\x01';
  bytes += std::string(32, '\x11');
  resources.write("pois/bad.pois", bytes);
  resource::loadAndWait(resource::ResourceType::Ldtk, "pois/bad.pois");
  EXPECT_TRUE(pois::worlds().empty());
  EXPECT_TRUE(log.mentions("pois/bad.pois"));

  // The explicit length 5 is needed because the text contains zero bytes; without it the string
  // would end after the first byte. This file lacks the leading "VROT" and is refused with a
  // different message.
  resources.write("pois/short.pois", std::string("\x05\x00\x00\x00\x01", 5));
  resource::loadAndWait(resource::ResourceType::Ldtk, "pois/short.pois");
  EXPECT_TRUE(pois::worlds().empty());
  EXPECT_TRUE(log.mentions("Failed to load resource pois/short.pois: the world data is damaged"));
}

// A file that cannot be opened gives an empty string, not an error, so callers assert that the
// text is not empty before they use it. Binary mode keeps the bytes as they are on disk.
std::string fixture(const std::string& name) {
  std::ifstream in(sourceDirectory() / "tests/fixtures/ldtk" / name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The editor's own sample projects lack the game's required fields: each fails as a whole, cleanly.
// With the fields added in the editor's form, every level loads with what the JSON says.
TEST_F(PoisTest, EditorSampleFilesLoadAsTheRulesSay) {
  for (const char* name : {"Typical_2D_platformer_example.ldtk", "WorldMap_Free_layout.ldtk"}) {
    SCOPED_TRACE(name);
    const std::string text = fixture(name);
    ASSERT_FALSE(text.empty());
    resources.write(std::string("pois/") + name, text);
    resource::loadAndWait(resource::ResourceType::Ldtk, std::string("pois/") + name);
    EXPECT_TRUE(pois::worlds().empty());
    // The text ends at the opening quote of the level's name, as the level that fails first
    // differs between the samples.
    EXPECT_TRUE(log.mentions(std::string("Failed to load resource pois/") + name + ": level \""));

    json file = json::parse(text);
    size_t entityCount = 0;
    for (json& level : file["levels"]) {
      level["fieldInstances"].push_back(fieldJson("Type", "Int", 1));
      level["fieldInstances"].push_back(fieldJson("Impact", "Int", 2));
      level["fieldInstances"].push_back(fieldJson("Biomes", "Array<Int>", {4}));
      // In this format a layer that holds no entities still has an entityInstances list, an empty
      // one, so the loop needs no check of the layer's type.
      for (json& layer : level["layerInstances"]) {
        for (json& entity : layer["entityInstances"]) {
          entity["fieldInstances"].push_back(fieldJson("GroupID", "String", ""));
          ++entityCount;
        }
      }
    }
    // The completed project goes straight to readLdtk, which returns a world and adds none to the
    // list. The check that worlds() is empty therefore still holds for the second sample.
    const LdtkWorld world = readLdtk(file.dump(), name);
    ASSERT_EQ(world.levels.size(), file["levels"].size());
    // The file gives pixels and the world holds tiles of 16 pixels, so a width of 256 would read
    // as 16. Level sizes are converted the same way.
    EXPECT_EQ(world.worldGridWidth, file["worldGridWidth"].get<int>() / 16);
    EXPECT_EQ(world.worldLayout, file["worldLayout"].get<std::string>());
    size_t entitiesRead = 0;
    for (size_t i = 0; i < world.levels.size(); ++i) {
      const json& source = file["levels"][i];
      const LdtkLevel& level = *world.levels[i];
      EXPECT_EQ(level.identifier, source["identifier"].get<std::string>());
      EXPECT_EQ(level.uid, source["uid"].get<int>());
      EXPECT_EQ(level.size, TileVector(source["pxWid"].get<int>() / 16, source["pxHei"].get<int>() / 16));
      ASSERT_EQ(level.layers.size(), source["layerInstances"].size());
      for (size_t j = 0; j < level.layers.size(); ++j) {
        const json& layer = source["layerInstances"][j];
        EXPECT_EQ(level.layers[j].identifier, layer["__identifier"].get<std::string>());
        if (layer["__type"] == "IntGrid") {
          EXPECT_EQ(level.layers[j].grid.size(), layer["intGridCsv"].size());
        }
      }
      // Entities from a level's layers are gathered in one list, so the sum over the levels is
      // compared with the number counted in the JSON.
      entitiesRead += level.entities.entities.size();
    }
    EXPECT_EQ(entitiesRead, entityCount);
    // Keeps the comparison above from passing as 0 == 0 if the samples held no entities.
    EXPECT_GT(entityCount, 0u);
  }
}

// A project saved with separate level files has null for each level's layers and the level's file
// beside it; those files are not read, so the project is refused, even with every field the game
// needs, rather than loaded as a world of empty levels.
TEST_F(PoisTest, ProjectWithSeparateLevelFilesIsRefused) {
  const std::string text = fixture("SeparateLevelFiles.ldtk");
  ASSERT_FALSE(text.empty());
  json withFields = json::parse(text);
  // Type and Impact are added so that the refusal of this variant cannot be put down to missing
  // fields.
  for (json& level : withFields["levels"]) {
    level["fieldInstances"].push_back(fieldJson("Type", "Int", 1));
    level["fieldInstances"].push_back(fieldJson("Impact", "Int", 2));
  }
  const std::string files[][2] = {{"pois/SeparateLevelFiles.ldtk", text}, {"pois/WithFields.ldtk", withFields.dump()}};
  for (const auto& [path, content] : files) {
    SCOPED_TRACE(path);
    // Cleared for each file, because the check below counts the log lines of this load alone.
    log.lines.clear();
    resources.write(path, content);
    const ResourceHandle handle = resource::loadAndWait(resource::ResourceType::Ldtk, path);
    EXPECT_EQ(resource::getLdtk(handle), -1);
    EXPECT_TRUE(pois::worlds().empty());
    EXPECT_EQ(pois::getPOI(0), nullptr);
    // Exactly one line: the project is refused once as a whole, with no further message per level.
    // Asserting the count also guards the access to lines[0].
    ASSERT_EQ(log.lines.size(), 1u) << testing::PrintToString(log.texts());
    EXPECT_EQ(log.lines[0].text, "Failed to load resource " + path +
                                     ": its levels are saved in separate level files, which are not read (the first is "
                                     "\"SeparateLevelFiles/World_Level_0.ldtkl\"); save the project with its levels inside it");
  }
}

}  // namespace
}  // namespace torvo::test
