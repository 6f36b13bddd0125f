local ____lualib = require("lualib_bundle")
local __TS__Class = ____lualib.__TS__Class
local __TS__New = ____lualib.__TS__New
local __TS__SourceMapTraceBack = ____lualib.__TS__SourceMapTraceBack
__TS__SourceMapTraceBack(debug.getinfo(1).short_src, {["7"] = 8,["8"] = 9,["9"] = 10,["10"] = 11,["11"] = 14,["12"] = 14,["13"] = 14,["14"] = 14,["15"] = 16,["16"] = 18,["17"] = 18,["18"] = 18,["20"] = 23,["21"] = 25,["22"] = 18,["23"] = 28,["24"] = 29,["25"] = 28,["26"] = 32,["27"] = 33,["28"] = 33,["30"] = 34,["31"] = 35,["33"] = 37,["34"] = 38,["35"] = 39,["36"] = 40,["38"] = 43,["39"] = 44,["40"] = 44,["41"] = 46,["42"] = 46,["43"] = 46,["44"] = 46,["45"] = 44,["46"] = 47,["47"] = 47,["48"] = 47,["49"] = 47,["50"] = 47,["51"] = 47,["52"] = 44,["53"] = 44,["54"] = 49,["55"] = 50,["57"] = 50,["59"] = 32,["60"] = 53,["61"] = 54,["63"] = 54,["65"] = 55,["67"] = 55,["69"] = 56,["70"] = 57,["71"] = 58,["72"] = 58,["74"] = 59,["75"] = 60,["76"] = 60,["78"] = 53,["79"] = 64,["80"] = 65,["81"] = 66,["82"] = 67,["83"] = 68,["84"] = 69,["85"] = 70,["86"] = 70,["87"] = 70,["88"] = 70,["89"] = 71,["90"] = 72,["93"] = 73,["94"] = 73,["95"] = 73,["96"] = 73,["97"] = 74,["98"] = 74,["99"] = 74,["100"] = 74,["101"] = 75,["102"] = 70,["103"] = 70,["104"] = 64,["105"] = 80,["106"] = 81,["107"] = 82,["110"] = 83,["111"] = 84,["112"] = 85,["113"] = 85,["117"] = 88,["118"] = 89,["121"] = 90,["122"] = 91,["123"] = 92,["126"] = 95,["127"] = 96,["128"] = 97,["129"] = 80,["130"] = 101,["131"] = 102,["132"] = 103,["133"] = 101,["134"] = 106,["135"] = 107,["136"] = 107,["137"] = 107,["139"] = 108,["140"] = 108,["141"] = 108,["142"] = 108,["143"] = 109,["144"] = 110,["145"] = 110,["147"] = 111,["148"] = 106,["149"] = 115,["150"] = 116,["151"] = 117,["152"] = 118,["153"] = 119,["155"] = 121,["156"] = 122,["159"] = 126,["162"] = 124,["168"] = 128,["169"] = 129,["170"] = 130,["171"] = 131,["173"] = 133,["174"] = 134,["175"] = 135,["176"] = 136,["177"] = 115,["178"] = 139,["179"] = 140,["180"] = 140,["182"] = 139,["183"] = 143,["184"] = 144,["185"] = 145,["186"] = 146,["189"] = 149,["190"] = 150,["191"] = 150,["193"] = 143,["194"] = 154,["195"] = 155,["198"] = 156,["199"] = 157,["200"] = 154,["201"] = 161});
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
    self.framesPlayed = 0
end
function PlayScene.create()
    return __TS__New(____exports.PlayScene)
end
function PlayScene.prototype.activate(self, start)
    if settings.hasEntry("QuitAfterFrames") then
        self.quitAfter = settings.getInt("QuitAfterFrames")
    end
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
    self.framesPlayed = self.framesPlayed + 1
    if self.switchTo then
        self.switchTo()
        return
    end
    self:advance()
    if self.game then
        games.update(self.game, time)
    end
end
function PlayScene.prototype.cleanup(self)
    if self.quitAfter == nil or self.framesPlayed < self.quitAfter then
        return
    end
    log.info(locale.format("play.ended", self.framesPlayed))
    isRunning = false
end
____exports.scene = ____exports.PlayScene
return ____exports
