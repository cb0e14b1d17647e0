-- Runs before any layer of the file is built.
order = (order or "") .. "first;"

function ScriptedHandler(message)
	order = order .. message:getPublisher() .. ":" .. message:getData() .. ";"
end
