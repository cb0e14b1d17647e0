-- Messages of the first layer.
function MainLayerMessage(message)
end
