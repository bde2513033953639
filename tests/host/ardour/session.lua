-- A new session on the Dummy backend: the plug-in as the instrument of one MIDI track and
-- inserted by name before another track's synth; values set by the host and read back from
-- the plug-in, rolling, the session saved, then each instance removed while rolling.
-- Environment: SCRIPTS (this folder), SESSION (a folder that does not exist yet), PLUGIN, ROLL_S,
-- VALUES ("track|label|value" separated by ";"), EXPECT (a file the set values are written to).
dofile (os.getenv ("SCRIPTS") .. "/common.lua")
local PLUGIN = os.getenv ("PLUGIN")
local ROLL_S = tonumber (os.getenv ("ROLL_S") or "4")
local midi1 = ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1)
local audio2 = ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2)

AudioEngine:set_backend ("None (Dummy)", "", "")
assert (create_session (os.getenv ("SESSION"), "host", 48000), "create_session failed")
local info = ARDOUR.LuaAPI.new_plugin_info (PLUGIN, ARDOUR.PluginType.VST3)
assert (not info:isnil (), "plug-in not found by name: " .. PLUGIN)

local tracks = {}
tracks.A = Session:new_midi_track (midi1, audio2, true, info, nil, nil, 1, "A",
	ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false):front ()
local synth = ARDOUR.LuaAPI.new_plugin_info ("ACE Reasonable Synth", ARDOUR.PluginType.LV2)
tracks.B = Session:new_midi_track (midi1, audio2, false, synth, nil, nil, 1, "B",
	ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false):front ()
local inserted = ARDOUR.LuaAPI.new_plugin (Session, PLUGIN, ARDOUR.PluginType.VST3, "")
assert (not inserted:isnil (), "new_plugin returned nil")
assert (tracks.B:add_processor_by_index (inserted, 0, nil, true) == 0, "insert failed")

local expect = io.open (os.getenv ("EXPECT"), "w")
for item in string.gmatch (os.getenv ("VALUES"), "[^;]+") do
	local track, label, value = item:match ("^(%w+)|(.+)|(%S+)$")
	local pi = find_plugin (tracks[track], PLUGIN):to_insert ()
	local n = param_by_label (pi:plugin (0), label)
	assert (n, "no parameter " .. label)
	local ok = ARDOUR.LuaAPI.set_plugin_insert_param (pi, n, tonumber (value))
	log ("SET", track, n, label, value, "ok=" .. tostring (ok), "read back=" .. tostring (pval (pi, n)))
	expect:write (string.format ("%s %d %s %s\n", track, n, value, label))
end
expect:close ()

roll_for (ROLL_S)
stop_transport ()
log ("SAVED", Session:save_state ("", false, false, false, false, false))

Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
for _, name in ipairs ({ "B", "A" }) do
	sleep_s (1)
	local p = find_plugin (tracks[name], PLUGIN)
	log ("REMOVED", name, tracks[name]:remove_processor (p, nil, true), "rolling=" .. tostring (Session:transport_rolling ()))
	p = nil
	collectgarbage ()
end
roll_for (1)
stop_transport ()
close_session ()
log ("DONE")
