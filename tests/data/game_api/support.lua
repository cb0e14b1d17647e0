-- Checks shared by the script API suites. The test program adds Calls()
-- (the calls the stand-ins recorded since the last look, one per line),
-- TakeLog() (the log written since the last look) and Fixture(...).

function check(condition, what)
    if not condition then
        error(what, 2)
    end
end

function same(actual, expected, what)
    if actual ~= expected then
        error((what or "value") .. ": expected [" .. tostring(expected) .. "] but got [" .. tostring(actual) .. "]", 2)
    end
end

-- The calls recorded since the last look, exactly (lines given as a list).
function calls(...)
    local expected = table.concat({...}, "\n")
    if expected ~= "" then
        expected = expected .. "\n"
    end
    local actual = Calls()
    if actual ~= expected then
        error("calls: expected\n" .. expected .. "but got\n" .. actual, 2)
    end
end

-- Whether the log written since the last look holds each text.
function logged(...)
    local text = TakeLog()
    for _, part in ipairs({...}) do
        if not string.find(text, part, 1, true) then
            error("log lacks [" .. part .. "] in:\n" .. text, 2)
        end
    end
end

-- How often a plain text occurs in the log written since the last look.
function count_in_log(part)
    local text = TakeLog()
    local n, from = 0, 1
    while true do
        local s, e = string.find(text, part, from, true)
        if not s then
            return n
        end
        n, from = n + 1, e + 1
    end
end

-- The call must fail with a script error mentioning `part`.
function fails(part, f, ...)
    local ok, message = pcall(f, ...)
    if ok then
        error("expected a script error", 2)
    end
    if part and not string.find(tostring(message), part, 1, true) then
        error("error [" .. tostring(message) .. "] lacks [" .. part .. "]", 2)
    end
end
