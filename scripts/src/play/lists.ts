// A list the engine made (a Lua sequence counting from 1) as an array of the game's.
export function luaList<T>(this: void, list: any): T[] {
  const table = list as LuaTable<number, T>;
  const out: T[] = [];
  for (let i = 1; i <= table.length(); i++) out.push(table.get(i));
  return out;
}
