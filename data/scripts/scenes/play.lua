local ____lualib = require("lualib_bundle")
local __TS__Class = ____lualib.__TS__Class
local __TS__New = ____lualib.__TS__New
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["7"] = 7,["8"] = 8,["9"] = 9,["10"] = 10,["11"] = 13,["12"] = 13,["13"] = 13,["14"] = 13,["15"] = 15,["16"] = 17,["17"] = 17,["18"] = 17,["20"] = 22,["21"] = 17,["22"] = 25,["23"] = 26,["24"] = 25,["25"] = 29,["26"] = 30,["27"] = 31,["29"] = 33,["30"] = 34,["31"] = 35,["32"] = 36,["34"] = 39,["35"] = 40,["36"] = 40,["37"] = 42,["38"] = 42,["39"] = 42,["40"] = 42,["41"] = 40,["42"] = 43,["43"] = 43,["44"] = 43,["45"] = 43,["46"] = 43,["47"] = 43,["48"] = 40,["49"] = 40,["50"] = 45,["51"] = 46,["53"] = 46,["55"] = 29,["56"] = 49,["57"] = 50,["59"] = 50,["61"] = 51,["63"] = 51,["65"] = 52,["66"] = 53,["67"] = 54,["68"] = 54,["70"] = 55,["71"] = 56,["72"] = 56,["74"] = 49,["75"] = 60,["76"] = 61,["77"] = 62,["78"] = 63,["79"] = 64,["80"] = 65,["81"] = 66,["82"] = 66,["83"] = 66,["84"] = 66,["85"] = 67,["86"] = 68,["89"] = 69,["90"] = 69,["91"] = 69,["92"] = 69,["93"] = 70,["94"] = 70,["95"] = 70,["96"] = 70,["97"] = 71,["98"] = 66,["99"] = 66,["100"] = 60,["101"] = 76,["102"] = 77,["103"] = 78,["106"] = 79,["107"] = 80,["108"] = 81,["109"] = 81,["113"] = 84,["114"] = 85,["117"] = 86,["118"] = 87,["119"] = 88,["122"] = 91,["123"] = 92,["124"] = 93,["125"] = 76,["126"] = 97,["127"] = 98,["128"] = 99,["129"] = 97,["130"] = 102,["131"] = 103,["132"] = 103,["133"] = 103,["135"] = 104,["136"] = 104,["137"] = 104,["138"] = 104,["139"] = 105,["140"] = 106,["141"] = 106,["143"] = 107,["144"] = 102,["145"] = 111,["146"] = 112,["147"] = 113,["148"] = 114,["149"] = 115,["151"] = 117,["152"] = 118,["155"] = 122,["158"] = 120,["164"] = 124,["165"] = 125,["166"] = 126,["167"] = 127,["169"] = 129,["170"] = 130,["171"] = 131,["172"] = 132,["173"] = 111,["174"] = 135,["175"] = 136,["176"] = 136,["178"] = 135,["179"] = 139,["180"] = 140,["181"] = 141,["184"] = 144,["185"] = 145,["186"] = 145,["188"] = 139,["189"] = 149});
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
        load = function()
            local ____loadGame_4 = loadGame
            scene.switchTo = ____loadGame_4
            return ____loadGame_4
        end,
        quit = function()
            local function ____temp_5()
                return SceneManager.load(StartMenuScene)
            end
            scene.switchTo = ____temp_5
            return ____temp_5
        end
    })
    self.ambience = audio.play("event:/AMB/AMB_WIND")
    local ____opt_6 = self.ambience
    if ____opt_6 ~= nil then
        ____opt_6:start()
    end
end
function PlayScene.prototype.deactivate(self)
    local ____opt_8 = self.ambience
    if ____opt_8 ~= nil then
        ____opt_8:stop(0)
    end
    local ____opt_10 = self.ambience
    if ____opt_10 ~= nil then
        ____opt_10:release()
    end
    players.unbind()
    menus.destroy()
    if self.layer then
        Renderer.removeLayer(RenderPassTypes.UI, ProgressLayer)
    end
    self.layer = nil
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
    local ____opt_12 = self.game
    if not (____opt_12 and ____opt_12.ready) then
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
    if self.switchTo then
        self.switchTo()
        return
    end
    self:advance()
    if self.game then
        games.update(self.game, time)
    end
end
____exports.scene = ____exports.PlayScene
return ____exports
