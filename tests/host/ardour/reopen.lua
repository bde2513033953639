-- Opens the saved session in a new process, compares each plug-in's values with those the
-- host set (EXPECT: "track n value label" per line), rolls, and removes an instance while
-- rolling. Environment: SCRIPTS, SESSION, PLUGIN, ROLL_S, EXPECT, LIMIT (Ardour's number of
-- automatable parameters per plug-in; unset keeps Ardour's own).
dofile (os.getenv ("SCRIPTS") .. "/common.lua")
local PLUGIN = os.getenv ("PLUGIN")
if os.getenv ("LIMIT") then ARDOUR.config ():set_limit_n_automatables (tonumber (os.getenv ("LIMIT"))) end
AudioEngine:set_backend ("None (Dummy)", "", "")
assert (load_session (os.getenv ("SESSION"), "host"), "load_session failed")
for line in io.lines (os.getenv ("EXPECT")) do
	local track, n, want, label = line:match ("^(%S+) (%d+) (%S+) (.*)$")
	local p = find_plugin (Session:route_by_name (track), PLUGIN)
	log ("REOPENED", track, n, want, tostring (p and pval (p:to_insert (), tonumber (n))), label)
end
roll_for (tonumber (os.getenv ("ROLL_S") or "4"))
local b = Session:route_by_name ("B")
log ("REMOVED", "B", b:remove_processor (find_plugin (b, PLUGIN), nil, true), "rolling=" .. tostring (Session:transport_rolling ()))
collectgarbage ()
roll_for (1)
stop_transport ()
close_session ()
log ("DONE")
