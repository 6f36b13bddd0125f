local ____lualib = require("lualib_bundle")
local __TS__Class = ____lualib.__TS__Class
local __TS__New = ____lualib.__TS__New
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["7"] = 7,["8"] = 8,["9"] = 9,["10"] = 10,["11"] = 13,["12"] = 13,["13"] = 13,["14"] = 13,["15"] = 15,["16"] = 17,["17"] = 17,["18"] = 17,["20"] = 22,["21"] = 17,["22"] = 24,["23"] = 25,["24"] = 24,["25"] = 28,["26"] = 29,["27"] = 30,["29"] = 32,["30"] = 33,["31"] = 34,["32"] = 35,["34"] = 37,["35"] = 38,["36"] = 38,["37"] = 38,["38"] = 38,["39"] = 38,["40"] = 43,["41"] = 44,["43"] = 44,["45"] = 28,["46"] = 47,["47"] = 48,["49"] = 48,["51"] = 49,["53"] = 49,["55"] = 50,["56"] = 51,["57"] = 52,["58"] = 52,["60"] = 53,["61"] = 53,["63"] = 47,["64"] = 57,["65"] = 58,["66"] = 59,["67"] = 60,["68"] = 61,["69"] = 62,["70"] = 63,["71"] = 63,["72"] = 63,["73"] = 63,["74"] = 64,["75"] = 65,["78"] = 66,["79"] = 66,["80"] = 66,["81"] = 66,["82"] = 67,["83"] = 67,["84"] = 67,["85"] = 67,["86"] = 68,["87"] = 63,["88"] = 63,["89"] = 57,["90"] = 73,["91"] = 74,["92"] = 75,["95"] = 76,["96"] = 77,["97"] = 78,["98"] = 78,["102"] = 81,["103"] = 82,["106"] = 83,["107"] = 84,["108"] = 85,["111"] = 88,["112"] = 89,["113"] = 90,["114"] = 73,["115"] = 94,["116"] = 95,["117"] = 96,["118"] = 94,["119"] = 99,["120"] = 100,["121"] = 100,["122"] = 100,["124"] = 101,["125"] = 101,["126"] = 101,["127"] = 101,["128"] = 102,["129"] = 103,["130"] = 103,["132"] = 104,["133"] = 99,["134"] = 108,["135"] = 109,["136"] = 110,["137"] = 111,["138"] = 112,["140"] = 114,["141"] = 115,["144"] = 119,["147"] = 117,["153"] = 121,["154"] = 122,["155"] = 123,["156"] = 124,["158"] = 126,["159"] = 127,["160"] = 128,["161"] = 129,["162"] = 108,["163"] = 132,["164"] = 133,["165"] = 133,["167"] = 132,["168"] = 136,["169"] = 137,["170"] = 138,["171"] = 138,["173"] = 136,["174"] = 142});
local ____exports = {}
local games = require("play.game")
local menus = require("play.menu")
local players = require("play.player")
local terrains = require("play.terrain")
local ____session = require("play.session")
local loadGame = ____session.loadGame
local SaveFile = ____session.SaveFile
local StartMenuScene = ____session.StartMenuScene
local ProgressLayer = 20
____exports.PlayScene = __TS__Class()
local PlayScene = ____exports.PlayScene
PlayScene.name = "PlayScene"
function PlayScene.prototype.____constructor(self)
    self.failed = false
end
function PlayScene.create()
    return __TS__New(____exports.PlayScene)
end
function PlayScene.prototype.activate(self, start)
    if start and start.load then
        self:load()
    else
        local seed = start and start.seed or 1234
        log.info(locale.format("play.generating", seed))
        self.game = games.create(seed)
        self.layer = self:addProgressLayer()
    end
    local scene = self
    self.menu = menus.create({
        save = function() return scene:save() end,
        load = function() return loadGame() end,
        quit = function() return SceneManager.load(StartMenuScene) end
    })
    self.ambience = audio.play("event:/AMB/AMB_WIND")
    local ____opt_4 = self.ambience
    if ____opt_4 ~= nil then
        ____opt_4:start()
    end
end
function PlayScene.prototype.deactivate(self)
    local ____opt_6 = self.ambience
    if ____opt_6 ~= nil then
        ____opt_6:stop(0)
    end
    local ____opt_8 = self.ambience
    if ____opt_8 ~= nil then
        ____opt_8:release()
    end
    players.unbind()
    menus.destroy()
    if self.layer then
        Renderer.removeLayer(self.layer)
    end
    if self.game then
        games.stop(self.game)
    end
end
function PlayScene.prototype.addProgressLayer(self)
    local text = Text.new()
    text.handle = resource.load(ResourceType.Font, "fonts/DejaVuSans.ttf")
    text.size = 24
    text.color = Color.new(240, 230, 250, 255)
    local scene = self
    return Renderer.addLayer(
        ProgressLayer,
        RenderPassTypes.UI,
        function(renderer, _layer, area)
            local game = scene.game
            if not game or game.ready then
                return
            end
            text.value = locale.format(
                "play.progress",
                math.floor(terrains.progress(game.terrain) * 100)
            )
            text.position = PixelVector.new(
                math.floor(area.x + 24),
                math.floor(area.y + 24)
            )
            renderer:draw(text)
        end
    )
end
function PlayScene.prototype.advance(self)
    local game = self.game
    if not game or game.ready or self.failed then
        return
    end
    local terrain = game.terrain
    if not terrain.generator then
        if terrains.canGenerate() then
            terrains.generate(terrain)
        end
        return
    end
    local status = terrains.advance(terrain)
    if status == "generating" then
        return
    end
    if status ~= "done" then
        self.failed = true
        log.fail(locale.format("play.generationFailed", status))
        return
    end
    games.build(game)
    self:started()
    log.info(locale.format("play.built", terrain.seed, terrain.campAt.x, terrain.campAt.y))
end
function PlayScene.prototype.started(self)
    players.bind(self.game.player)
    players.aim(self.game.player)
end
function PlayScene.prototype.save(self)
    local ____opt_10 = self.game
    if not (____opt_10 and ____opt_10.ready) then
        return false
    end
    local saved = file.save(
        SaveFile,
        games.save(self.game)
    ) ~= false
    log.info(locale.get(saved and "play.saved" or "play.saveFailed"))
    if self.menu then
        menus.setOpen(self.menu, false)
    end
    return saved
end
function PlayScene.prototype.load(self)
    if not file.exists(SaveFile) then
        log.fail(locale.format("play.loadFailed", "there is none"))
        self.failed = true
        return false
    end
    local game
    local fault
    do
        local function ____catch(e)
            fault = tostring(e)
        end
        local ____try, ____hasReturned = pcall(function()
            game, fault = games.load(file.load(SaveFile))
        end)
        if not ____try then
            ____catch(____hasReturned)
        end
    end
    if not game then
        log.fail(locale.format("play.loadFailed", fault))
        self.failed = true
        return false
    end
    self.game = game
    self:started()
    log.info(locale.format("play.loaded", game.terrain.seed))
    return true
end
function PlayScene.prototype.updateFixed(self, time)
    if self.game then
        games.updateFixed(self.game, time)
    end
end
function PlayScene.prototype.update(self, time)
    self:advance()
    if self.game then
        games.update(self.game, time)
    end
end
____exports.scene = ____exports.PlayScene
return ____exports
