// The English texts. Every file in this folder is a language: it exports its Localization as
// `locale`, and the setting Game.LocaleCode picks the current one.
const english = Localization.new("English", "en");
english.add("splash.lanterns", "Splash: {} lanterns saved and loaded", "splash");
english.add("menu.title", "Gloamwick", "menu");
english.add("menu.welcome", "Welcome to Gloamwick", "menu");
english.add("menu.seed", "World seed", "menu");
english.add("menu.newWorld", "New world", "menu");
english.add("menu.loadGame", "Load game", "menu");
english.add("menu.quit", "Quit", "menu");

export const locale = english;
