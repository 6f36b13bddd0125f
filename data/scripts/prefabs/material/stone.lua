-- An item kind: stone, in stacks of 20.
Prefab.getCurrent():addItem({ stack = 20, categories = { "material" } })
