-- Start-up test content: every script notes its name in the file named by
-- HM_E2E_NOTES, so the test sees which ran and in what order.
function Note(text)
  local name = os.getenv("HM_E2E_NOTES")
  if name then
    local f = io.open(name, "a")
    if f then
      f:write(text, "\n")
      f:close()
    end
  end
end

-- Closes the game after the delay given by HM_E2E_CLOSE_MS (300 ms when not
-- given), noting the top layer first.
function CloseSoon()
  local delay = tonumber(os.getenv("HM_E2E_CLOSE_MS") or "300")
  timeMachine:doString("Note('top ' .. Screen:getMainLayerName()); CloseApplication()", delay)
end

Note("gui.lua")
