order = (order or "") .. "second;"
