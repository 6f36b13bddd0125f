-- The English texts. Every "*.lua" in this folder is a language: it returns its Localization
-- under `locale`, and the setting Game.LocaleCode picks the current one.
local english = Localization.new("English", "en")
english:add("splash.lanterns", "Splash: {} lanterns saved and loaded", "splash")
english:add("screens.welcome", "Welcome to Gloamwick", "screens")
english:add("screens.name", "Your name", "screens")
english:add("screens.ok", "OK", "screens")
return { locale = english }
