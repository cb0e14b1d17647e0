-- Writes one line to the file named by HM_E2E_NOTES.
function Note(text)
  local name = os.getenv("HM_E2E_NOTES")
  if name then
    local f = io.open(name, "a")
    f:write(text, "\n")
    f:close()
  end
end

function TestLayerMessage(message)
  Note("layer message")
end
