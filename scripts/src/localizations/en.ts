// The English texts. Every file in this folder is a language: it exports its Localization as
// `locale`, and the setting Game.LocaleCode picks the current one.
const english = Localization.new("English", "en");
english.add("splash.lanterns", "Splash: {} lanterns saved and loaded", "splash");
english.add("screens.welcome", "Welcome to Gloamwick", "screens");
english.add("screens.name", "Your name", "screens");
english.add("screens.ok", "OK", "screens");

export const locale = english;
